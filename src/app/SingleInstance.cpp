#include "app/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

SingleInstance::SingleInstance(const QString& name, const QString& lockPath)
    : name_(name), lockPath_(lockPath), lock_(lockPath) {
    // Only a lock whose process is gone is stale, however old it is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const QString& file) {
    if (!lock_.tryLock(0)) {
        lockError_ = lock_.error();
        // A folder (or a device) where the lock file goes reads to the lock
        // as a lock another process holds; it is one that can never be made.
        const QFileInfo where(lockPath_);
        if (lockError_ == QLockFile::LockFailedError && where.exists() && !where.isFile())
            lockError_ = QLockFile::PermissionError;
        if (lockError_ == QLockFile::LockFailedError) {
            QLocalSocket socket;
            socket.connectToServer(name_);
            if (socket.waitForConnected(500)) {
                socket.write(file.isEmpty() ? QByteArray("raise\n")
                                            : "open " + file.toUtf8() + '\n');
                socket.waitForBytesWritten(500);
                socket.disconnectFromServer();
                return false;
            }
            // Taken, yet nobody answers: the holder is stuck or starting;
            // going on beats refusing to start.
        }
    }
    // A socket left behind by an instance that crashed would block listen.
    QLocalServer::removeServer(name_);
    server_ = std::make_unique<QLocalServer>();
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            // A second start may hand over a file; its line can be here
            // already or still on its way. Opening asks questions, so it
            // runs after this handler, when the socket may be gone.
            auto readLines = [this, s] {
                while (s->canReadLine()) {
                    const QByteArray line = s->readLine().trimmed();
                    if (!line.startsWith("open ") || !open_) continue;
                    const QString path = QString::fromUtf8(line.mid(5));
                    QTimer::singleShot(0, this, [this, path] {
                        if (open_) open_(path);
                    });
                }
            };
            connect(s, &QLocalSocket::readyRead, this, readLines);
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            bringToFront(window_);
            readLines();
        }
    });
    server_->listen(name_);
    return true;
}

void SingleInstance::bringToFront(QWidget* window) {
    // Before the window is up (the start choice, the wizard) the dialog on
    // screen is what the user is looking for.
    if (window && window->isVisible()) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->raise();
        modal->activateWindow();
    }
}
