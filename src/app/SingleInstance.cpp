#include "app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// How long a later start waits for the running instance to take its
// request. The running instance answers from its event loop, which its
// splash, its dialogs and its print progress all keep turning.
constexpr int kAnswerWaitMs = 10000;

} // namespace

namespace singleinstance {

QString folderProblem(const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return QStringLiteral("フォルダー %1 がありません").arg(shown);
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 はフォルダーではありません").arg(shown);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("フォルダー %1 は別のユーザーのものです").arg(shown);
    if (st.st_mode & 077)
        return QStringLiteral("フォルダー %1 は別のユーザーも使えます").arg(shown);
    return {};
}

long long peerUid(const QLocalSocket& socket) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred)
        return -1;
    return cred.uid;
}

} // namespace singleinstance

SingleInstance::SingleInstance(const QString& socketPath, const QString& lockPath)
    : socketPath_(socketPath), lockPath_(lockPath), lock_(lockPath) {
    // Only a lock whose process is gone is stale, however old it is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const QString& file) {
    const QString folder = QFileInfo(socketPath_).absolutePath();
    const QString folderWhy = singleinstance::folderProblem(folder);
    bool held = lock_.tryLock(0);
    if (!held) {
        lockError_ = lock_.error();
        // A folder (or a device) where the lock file goes reads to the lock
        // as a lock another process holds; it is one that can never be made.
        const QFileInfo where(lockPath_);
        if (lockError_ == QLockFile::LockFailedError && where.exists() && !where.isFile())
            lockError_ = QLockFile::PermissionError;
        if (lockError_ == QLockFile::LockFailedError) {
            if (folderWhy.isEmpty() && handOver(file)) return false;
            // Taken, yet nobody answers: the holder is stuck or starting;
            // going on beats refusing to start. Its socket stays its own.
            if (folderWhy.isEmpty())
                problem_ = QStringLiteral("起動中の Velmora が応答しません");
        } else {
            problem_ = QStringLiteral("起動中の確認に使うファイル %1 を作れません")
                           .arg(QDir::toNativeSeparators(lockPath_));
        }
    }
    if (!folderWhy.isEmpty()) {
        problem_ = folderWhy;
        return true;
    }
    if (held) listen();
    return true;
}

bool SingleInstance::handOver(const QString& file) {
    // Only a socket that this user made, and a process of this user behind
    // it, is handed anything.
    struct stat st {};
    if (::lstat(QFile::encodeName(socketPath_).constData(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(1000)) return false;
    if (singleinstance::peerUid(socket) != static_cast<long long>(::geteuid())) {
        socket.abort();
        return false;
    }
    socket.write(file.isEmpty() ? QByteArray("raise\n") : "open " + file.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(1000)) return false;
    // Done only when the running instance says it has the request: a file
    // sent into the void would never open. Waited for in an event loop of
    // its own, so an instance in this very process can answer too.
    if (!socket.canReadLine()) {
        QEventLoop wait;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(&socket, &QLocalSocket::readyRead, &wait, [&] {
            if (socket.canReadLine()) wait.quit();
        });
        connect(&socket, &QLocalSocket::disconnected, &wait, &QEventLoop::quit);
        timeout.start(kAnswerWaitMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!socket.canReadLine()) return false;
    const bool taken = socket.readLine(64).trimmed() == "ok";
    socket.disconnectFromServer();
    return taken;
}

void SingleInstance::listen() {
    // We hold the lock, so a socket file here was left by an instance that
    // crashed; it would block listen().
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) serve(s);
    });
    if (!server_->listen(socketPath_)) {
        problem_ = QStringLiteral("起動の受け付けに使う %1 を開けません (%2)")
                       .arg(QDir::toNativeSeparators(socketPath_), server_->errorString());
        server_.reset();
    }
}

void SingleInstance::serve(QLocalSocket* s) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (singleinstance::peerUid(*s) != static_cast<long long>(::geteuid())) {
        s->abort();
        s->deleteLater();
        return;
    }
    // The socket buffers no more than one request line; a peer that fills
    // it without a line break is cut off rather than fed memory.
    s->setReadBufferSize(kMaxRequestBytes);
    auto readLines = [this, s] {
        while (s->canReadLine()) {
            const QByteArray line = s->readLine(kMaxRequestBytes).trimmed();
            bool ok = line == "raise";
            if (line.startsWith("open ")) {
                const QString path = QString::fromUtf8(line.mid(5));
                ok = QDir::isAbsolutePath(path) && !path.contains(QChar(0));
                if (ok) pending_ << path;
            }
            if (!ok) {
                s->abort();
                s->deleteLater();
                return;
            }
            s->write("ok\n");
            s->flush();
            bringToFront(window_);
            deliver();
        }
        if (s->bytesAvailable() >= kMaxRequestBytes) {
            s->abort();
            s->deleteLater();
        }
    };
    // A second start's line can be here already or still on its way.
    connect(s, &QLocalSocket::readyRead, this, readLines);
    readLines();
}

void SingleInstance::setOpenHandler(std::function<void(const QString&)> open) {
    open_ = std::move(open);
    deliver();
}

void SingleInstance::deliver() {
    if (!open_) return;
    // Opening asks questions, so it runs after the handler that got the
    // request, when the socket may be gone.
    for (const QString& path : std::exchange(pending_, {}))
        QTimer::singleShot(0, this, [this, path] {
            if (open_) open_(path);
        });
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
