#pragma once

// A private CUPS scheduler for a test suite (cups-fixture.sh) and a queue of
// each test's own on it, named after the test, so a test may stop or remove
// its queue and the others run in any order. Everything of libcups in the
// process talks to the private scheduler.
//
//   class MyCups : public CupsTest {};
//   TEST_F(MyCups, Something) { ... queue() ... waitForOutput() ... output() ... }

#include "printing/QzPrinters.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

inline QByteArray runCommand(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

class CupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        skip_.clear();
        dir_ = new QTemporaryDir;
        int status = 0;
        const QByteArray out = runCommand(fixture(), {"start", dir_->path()}, &status);
        if (status == 77) {
            skip_ = QString::fromUtf8(out).trimmed();
            return;
        }
        ASSERT_EQ(status, 0) << out.toStdString();
        // Child processes read the variable; libcups in this process keeps
        // the server it first used, so it is told directly as well (a second
        // suite of the same binary has a scheduler of its own).
        const QByteArray socket = (dir_->path() + "/cups.sock").toLocal8Bit();
        qputenv("CUPS_SERVER", socket);
        cupsSetServer(socket.constData());
    }
    static void TearDownTestSuite() {
        runCommand(fixture(), {"stop", dir_->path()});
        setQzPrinterSource(nullptr);
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!skip_.isEmpty()) GTEST_SKIP() << skip_.toStdString();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        queue_ = QStringLiteral("vt-%1-%2")
                     .arg(QString::fromLatin1(info->test_suite_name()),
                          QString::fromLatin1(info->name()))
                     .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")),
                              QStringLiteral("-"))
                     .left(120);
        int status = 0;
        const QByteArray out = runCommand(fixture(), {"queue", dir_->path(), queue_}, &status);
        ASSERT_EQ(status, 0) << out.toStdString();
        output_ = QString::fromLocal8Bit(out).trimmed();
        // The process kit reads the queues afresh, this test's one among them.
        setQzPrinterSource(nullptr);
    }
    void TearDown() override {
        if (queue_.isEmpty()) return;
        setQzPrinterSource(nullptr);
        runCommand(QStringLiteral("lpadmin"), {"-x", queue_}); // gone already when the test removed it
    }

    static QString server() { return dir_->path() + "/cups.sock"; }
    static QString folder() { return dir_->path(); }
    // This test's queue and the file it writes its jobs into.
    const QString& queue() const { return queue_; }
    const QString& output() const { return output_; }
    // Waits until the queue has written its job out and holds none; false
    // when that has not happened within a generous time.
    bool waitForOutput() const {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (QFile(output_).size() > 0 && runCommand("lpstat", {"-o", queue_}).trimmed().isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    static QString fixture() {
        return QStringLiteral(VELMORA_SOURCE_DIR "/tests/printing/cups-fixture.sh");
    }
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString skip_;
    QString queue_, output_;
};
