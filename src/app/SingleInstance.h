#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalSocket;
class QWidget;

// One running instance per user: the first start holds a lock file and
// listens on a local socket; a later start finds the lock taken, asks the
// running instance through the socket to come to the front (and to open the
// file it was given), and ends.
//
// Both live in the user's private runtime folder. A socket is only as safe
// as the folder it is in: in a shared one another user could take the name
// first and be handed every path a later start meant for us. So the folder
// must be ours and closed to others, the socket is named by its full path,
// and each side checks that the process at the other end runs as this user.
class SingleInstance : public QObject {
public:
    // `socketPath` and `lockPath` are full paths, normally in the user's
    // runtime folder.
    SingleInstance(const QString& socketPath, const QString& lockPath);
    ~SingleInstance() override;

    // True when this process goes on as the instance. False when the
    // running instance took the request: it has been asked to come to the
    // front and to open `file` when one is given. A lock or a socket that
    // cannot be set up only costs the one-instance check: claim() is then
    // true and problem() says why, once, for the caller to tell the user.
    bool claim(const QString& file = QString());
    QLockFile::LockError lockError() const { return lockError_; }
    // Empty when the lock and the socket were both set up.
    QString problem() const { return problem_; }
    // The window a later start brings to the front.
    void setWindow(QWidget* window) { window_ = window; }
    // Called with each file a later start hands over. Files that arrive
    // before there is a handler (the first instance is still on its splash
    // or in the start questions) wait and are handed over, in order, as
    // soon as one is set.
    void setOpenHandler(std::function<void(const QString&)> open);

    // Brings a window to the front: out of the minimised state, shown,
    // raised and activated, with a dialog open over it raised on top.
    static void bringToFront(QWidget* window);

    // The longest request line taken; a peer that sends more without a
    // line break is cut off (a path is at most a few kilobytes).
    static constexpr qint64 kMaxRequestBytes = 64 * 1024;

private:
    bool handOver(const QString& file);
    void listen();
    void serve(QLocalSocket* socket);
    void deliver();

    QString socketPath_;
    QString lockPath_;
    QLockFile lock_;
    QLockFile::LockError lockError_ = QLockFile::NoError;
    QString problem_;
    std::unique_ptr<QLocalServer> server_;
    QPointer<QWidget> window_;
    std::function<void(const QString&)> open_;
    QStringList pending_;
};

namespace singleinstance {
// Why `folder` is not fit to hold the instance's socket and lock (it must
// be a folder of this user that no one else may enter); empty when it is.
QString folderProblem(const QString& folder);
// The user id of the process at the other end of a connected local socket,
// or -1 when the system cannot say.
long long peerUid(const QLocalSocket& socket);
} // namespace singleinstance
