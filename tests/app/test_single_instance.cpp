// One instance per user: what a later start hands over, to whom, and what
// the running instance takes.

#include "app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QWidget>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Place {
    QTemporaryDir dir; // made 0700, as a runtime folder is
    QString socket() const { return dir.filePath(QStringLiteral("velmora.socket")); }
    QString lock() const { return dir.filePath(QStringLiteral("velmora.lock")); }
};

} // namespace

TEST(AppInstance, ASecondStartBringsTheMinimisedFirstWindowToTheFront) {
    Place place;
    SingleInstance first(place.socket(), place.lock());
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
    QWidget window;
    window.resize(200, 100);
    first.setWindow(&window);
    window.show();
    window.showMinimized();
    ASSERT_TRUE(window.windowState() & Qt::WindowMinimized);

    SingleInstance second(place.socket(), place.lock());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitFor([&] { return !(window.windowState() & Qt::WindowMinimized); }, 1500));
    EXPECT_TRUE(window.isVisible());
}

TEST(AppInstance, ASecondStartHandsItsFileToTheFirst) {
    Place place;
    SingleInstance first(place.socket(), place.lock());
    ASSERT_TRUE(first.claim());
    QStringList opened;
    first.setOpenHandler([&](const QString& path) { opened << path; });
    const QString file = place.dir.filePath(QStringLiteral("春の予定.tda"));
    SingleInstance second(place.socket(), place.lock());
    EXPECT_FALSE(second.claim(file));
    EXPECT_TRUE(waitFor([&] { return !opened.isEmpty(); }, 1500));
    EXPECT_EQ(opened, QStringList{file});
}

// A start while the first instance is still on its splash: the file waits
// for the window instead of being dropped.
TEST(AppInstance, FilesHandedOverBeforeTheWindowIsUpWaitForIt) {
    Place place;
    SingleInstance first(place.socket(), place.lock());
    ASSERT_TRUE(first.claim());
    const QStringList files = {place.dir.filePath(QStringLiteral("a.tda")),
                               place.dir.filePath(QStringLiteral("b.tda"))};
    for (const QString& f : files) {
        SingleInstance later(place.socket(), place.lock());
        EXPECT_FALSE(later.claim(f));
    }
    QApplication::processEvents();
    QStringList opened;
    first.setOpenHandler([&](const QString& path) { opened << path; });
    EXPECT_TRUE(waitFor([&] { return opened.size() == 2; }, 1500));
    EXPECT_EQ(opened, files);
}

// A lock or a socket that cannot be set up costs only the one-instance
// check: the program starts (claim is true) and knows why, so it can say so.
TEST(AppInstance, WhatCannotBeSetUpStillStartsAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lock-is-a-folder")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("shared"))).constData(), 01777), 0);
    const struct {
        const char* what;
        QString socketPath, lockPath;
        bool lockError;
    } cases[] = {
        {"a folder where the lock goes", dir.filePath(QStringLiteral("s1")),
         dir.filePath(QStringLiteral("lock-is-a-folder")), true},
        {"a runtime folder that is gone", dir.filePath(QStringLiteral("gone/s")),
         dir.filePath(QStringLiteral("gone/velmora.lock")), true},
        {"a folder others may use", dir.filePath(QStringLiteral("shared/s")),
         dir.filePath(QStringLiteral("shared/velmora.lock")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance instance(c.socketPath, c.lockPath);
        EXPECT_TRUE(instance.claim());
        EXPECT_FALSE(instance.problem().isEmpty());
        if (c.lockError) {
            EXPECT_NE(instance.lockError(), QLockFile::NoError);
            EXPECT_NE(instance.lockError(), QLockFile::LockFailedError);
        }
        EXPECT_FALSE(QFileInfo::exists(c.socketPath)) << "listens where others can take the name";
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("lock-is-a-folder"))).isDir());
    }
}

// Somebody else made the socket first in a folder open to everybody (the
// shared temporary folder): a later start must not hand it the file.
TEST(AppInstance, NothingIsHandedToASocketInASharedFolder) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString socketPath = dir.filePath(QStringLiteral("velmora.socket"));
    const QString lockPath = dir.filePath(QStringLiteral("velmora.lock"));
    QLocalServer squatter;
    ASSERT_TRUE(squatter.listen(socketPath));
    QLockFile held(lockPath); // as if an instance ran
    ASSERT_TRUE(held.tryLock(0));

    SingleInstance later(socketPath, lockPath);
    EXPECT_TRUE(later.claim(dir.filePath(QStringLiteral("secret.tda"))));
    EXPECT_FALSE(later.problem().isEmpty());
    QApplication::processEvents();
    EXPECT_FALSE(squatter.hasPendingConnections());
}

// The socket file is ours and lies in our private folder, but the process
// listening behind it runs as another user: nothing is handed over. Needs
// root to become another user.
TEST(AppInstance, NothingIsHandedToAProcessOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    Place place;
    QLockFile held(place.lock());
    ASSERT_TRUE(held.tryLock(0));
    const QByteArray path = QFile::encodeName(place.socket());
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bound as us (the file is ours), listening as nobody: the peer's
        // credentials are the listener's.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        char ready = 'r';
        (void)!::write(report[1], &ready, 1);
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        ssize_t got = 0;
        if (peer >= 0) {
            ssize_t n;
            while ((n = ::read(peer, buffer + got, sizeof buffer - size_t(got))) > 0) got += n;
        }
        (void)!::write(report[1], buffer, size_t(got));
        ::_exit(0);
    }
    ::close(report[1]);
    char ready = 0;
    ASSERT_EQ(::read(report[0], &ready, 1), 1);

    SingleInstance later(place.socket(), place.lock());
    EXPECT_TRUE(later.claim(place.dir.filePath(QStringLiteral("secret.tda"))));
    QByteArray received;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(received, QByteArray()) << "handed to another user: " << received.constData();
}

// What the running instance takes from a peer: one request line of a
// bounded length, naming an absolute path; anything else ends the
// connection and opens nothing.
TEST(AppInstance, TheRunningInstanceTakesOnlyShortRequestsForAbsolutePaths) {
    Place place;
    SingleInstance first(place.socket(), place.lock());
    ASSERT_TRUE(first.claim());
    QStringList opened;
    first.setOpenHandler([&](const QString& path) { opened << path; });
    const struct {
        const char* what;
        QByteArray request;
    } refused[] = {
        {"a relative path", "open ../other.tda\n"},
        {"an unknown request", "print /tmp/x.tda\n"},
        {"a line without end", "open /" + QByteArray(SingleInstance::kMaxRequestBytes + 10, 'a')},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        QLocalSocket peer;
        peer.connectToServer(place.socket());
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(c.request);
        EXPECT_TRUE(waitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
        QApplication::processEvents();
        EXPECT_TRUE(opened.isEmpty());
    }
    // And a good request still goes through after them.
    QLocalSocket peer;
    peer.connectToServer(place.socket());
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write("open /tmp/ok.tda\n");
    EXPECT_TRUE(waitFor([&] { return peer.canReadLine(); }));
    EXPECT_EQ(peer.readLine().trimmed(), QByteArray("ok"));
    EXPECT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/ok.tda")});
}
