#include "platform/OutputFile.h"

#include "platform/Interrupt.h"

#include <QFileInfo>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel follows a link in a folder that everyone may write to but only
// owners may delete from (sticky and world-writable, as /tmp) only when the
// link belongs to the one following it or to the folder's owner; another
// user's link planted there is not followed. QSaveFile reads a link itself
// and writes where it points, so that rule never gets asked: it is asked
// here, for every link of the chain the name starts. A reason when a link
// breaks it, else empty.
QString sharedFolderLinkProblem(const QString& name) {
    QByteArray path = QFile::encodeName(QFileInfo(name).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray("/");
        struct stat dir {};
        if (::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
            (dir.st_mode & S_IWOTH) && link.st_uid != dir.st_uid && link.st_uid != ::geteuid())
            return QStringLiteral("cannot write %1: %2 is a link that another user made in the "
                                  "shared folder %3")
                .arg(name, QFile::decodeName(path), QFile::decodeName(folder));
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n <= 0) return {};
        const QByteArray to(target, n);
        path = to.startsWith('/') ? to : folder + '/' + to;
    }
    // A loop of links: opening the file says so.
    return {};
}

} // namespace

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
    if (const QString problem = sharedFolderLinkProblem(name_); !problem.isEmpty()) {
        if (error) *error = problem;
        return false;
    }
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
    // A link planted between the look above and the open: QSaveFile may
    // have followed it. One planted after the open is harmless, as the
    // finished file is renamed over the link itself.
    if (const QString problem = sharedFolderLinkProblem(name_); !problem.isEmpty()) {
        if (error) *error = problem;
        cancel();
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
