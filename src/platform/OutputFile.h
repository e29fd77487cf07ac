#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

// A file the user named as the output. A regular file (or a new one) is
// replaced only once the new content is complete on disk; a device or a
// pipe (/dev/null, /dev/stdout, a FIFO) is written to directly, because
// renaming a finished file over it would replace the device itself; a
// folder is refused, and so is a link that another user made in a shared
// sticky folder such as /tmp (the rule the kernel keeps for such links).
// Every write error, including the ones only a final flush sees, makes
// commit() fail and keeps the old file, and so does a request to stop by
// signal (platform/Interrupt.h).
class OutputFile {
public:
    explicit OutputFile(const QString& fileName);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(QString* error);
    QIODevice* device();
    bool commit(QString* error);
    void cancel();
    const QString& fileName() const { return name_; }

private:
    class Checked;
    QString why(const QFileDevice& f) const;
    QString name_;
    std::unique_ptr<QSaveFile> save_;
    std::unique_ptr<QFile> direct_;
    std::unique_ptr<Checked> checked_;
};

// The whole of `data` into fileName as above. False with a reason (naming
// the file) when anything failed.
bool writeOutputFile(const QString& fileName, const QByteArray& data, QString* error);
