#include "platform/OutputFile.h"

#include "platform/Interrupt.h"

#include <QFileInfo>

// What writers see: every write goes on to the file, and one that does not
// arrive whole is remembered. A short write (the file size limit, a disk
// that fills up mid-write) sets no error on the file, and a later write
// clears the error of an earlier one; writers such as the PDF writer ignore
// what write() returns, so without this the loss would go unnoticed.
class OutputFile::Checked : public QIODevice {
public:
    explicit Checked(QIODevice* target) : target_(target) { open(QIODevice::WriteOnly); }
    bool failed() const { return failed_; }
    QString reason() const { return reason_; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (failed_) return -1;
        const qint64 n = target_->write(data, len);
        if (n != len) {
            failed_ = true;
            reason_ = n < 0 ? target_->errorString()
                            : QStringLiteral("only part of the data could be written");
            return -1;
        }
        return n;
    }

private:
    QIODevice* target_;
    bool failed_ = false;
    QString reason_;
};

OutputFile::OutputFile(const QString& fileName) : name_(fileName) {}

OutputFile::~OutputFile() {
    cancel();
}

QString OutputFile::why(const QFileDevice& f) const {
    return QStringLiteral("cannot write %1: %2").arg(name_, f.errorString());
}

bool OutputFile::open(QString* error) {
    const QFileInfo info(name_);
    if (info.exists() && info.isDir()) {
        if (error) *error = QStringLiteral("cannot write %1: it is a folder").arg(name_);
        return false;
    }
    if (info.exists() && !info.isFile()) {
        // Follows links: a link to a device is a device.
        direct_ = std::make_unique<QFile>(name_);
        if (!direct_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (error) *error = why(*direct_);
            direct_.reset();
            return false;
        }
        return true;
    }
    save_ = std::make_unique<QSaveFile>(name_);
    if (!save_->open(QIODevice::WriteOnly)) {
        if (error) *error = why(*save_);
        save_.reset();
        return false;
    }
    return true;
}

QIODevice* OutputFile::device() {
    QIODevice* target = save_ ? static_cast<QIODevice*>(save_.get()) : direct_.get();
    if (!target) return nullptr;
    if (!checked_) checked_ = std::make_unique<Checked>(target);
    return checked_.get();
}

bool OutputFile::commit(QString* error) {
    QFileDevice* f = save_ ? static_cast<QFileDevice*>(save_.get()) : direct_.get();
    if (!f) {
        if (error) *error = QStringLiteral("cannot write %1: the file is not open").arg(name_);
        return false;
    }
    // A process asked to stop never completes an output: whatever it holds
    // may be only part of what was meant, and the old file stays.
    if (interrupt::requested() != 0) {
        if (error) *error = QStringLiteral("cannot write %1: stopped by a signal").arg(name_);
        cancel();
        return false;
    }
    // QSaveFile::commit() does not look at an error of its final flush, and
    // a full disk is often first noticed there.
    bool ok = !(checked_ && checked_->failed()) && f->flush() && f->error() == QFileDevice::NoError;
    if (ok && save_) ok = save_->commit();
    if (ok && direct_) {
        direct_->close();
        ok = direct_->error() == QFileDevice::NoError;
    }
    if (!ok && error) {
        *error = why(*f);
        // The file's own error may have been cleared by a later write.
        if (checked_ && checked_->failed() && !checked_->reason().isEmpty() &&
            f->error() == QFileDevice::NoError)
            *error = QStringLiteral("cannot write %1: %2").arg(name_, checked_->reason());
    }
    if (!ok) cancel();
    checked_.reset();
    save_.reset();
    direct_.reset();
    return ok;
}

void OutputFile::cancel() {
    checked_.reset();
    if (save_) save_->cancelWriting();
    save_.reset();
    direct_.reset();
}

bool writeOutputFile(const QString& fileName, const QByteArray& data, QString* error) {
    OutputFile out(fileName);
    if (!out.open(error)) return false;
    // A short write is remembered by the device and fails the commit.
    out.device()->write(data);
    return out.commit(error);
}
