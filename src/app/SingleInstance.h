#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// One running instance per user: the first start holds a lock file and
// listens on a local socket; a later start finds the lock taken, asks the
// running instance through the socket to come to the front (and to open the
// file it was given), and ends.
class SingleInstance : public QObject {
public:
    // `name` is the socket's name, `lockPath` the lock file.
    SingleInstance(const QString& name, const QString& lockPath);
    ~SingleInstance() override;

    // True when this process goes on as the instance. False when a running
    // instance answered: it has been asked to come to the front and to open
    // `file` when one is given. A lock that cannot be made at all (a folder
    // where the lock file goes, a read-only runtime folder) only costs the
    // one-instance check: claim() is then true and lockError() says why.
    bool claim(const QString& file = QString());
    QLockFile::LockError lockError() const { return lockError_; }
    // The window a later start brings to the front.
    void setWindow(QWidget* window) { window_ = window; }
    // Called with each file a later start hands over, after the window has
    // come to the front.
    void setOpenHandler(std::function<void(const QString&)> open) { open_ = std::move(open); }

    // Brings a window to the front: out of the minimised state, shown,
    // raised and activated, with a dialog open over it raised on top.
    static void bringToFront(QWidget* window);

private:
    QString name_;
    QString lockPath_;
    QLockFile lock_;
    QLockFile::LockError lockError_ = QLockFile::NoError;
    std::unique_ptr<QLocalServer> server_;
    QPointer<QWidget> window_;
    std::function<void(const QString&)> open_;
};
