// Velmora: start-up. One instance at a time, the splash, then the window.

#include "app/MainWindow.h"
#include "art/Artwork.h"
#include "art/Icons.h"
#include "objects/HolidayList.h"
#include "platform/AppFolder.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <QDir>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QTranslator>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

namespace {

// The name the running instance listens under, per user.
QString instanceName() {
    return QStringLiteral("velmora-") + QString::number(qulonglong(getuid()));
}

// Asks a running instance to come to the front. True when one answered.
bool raiseRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(instanceName());
    if (!socket.waitForConnected(500)) return false;
    socket.write("raise\n");
    socket.waitForBytesWritten(500);
    return true;
}

void showSplash() {
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splash.setFixedSize(450, 226);
    QPalette pal;
    pal.setBrush(QPalette::Window, art::splash());
    splash.setPalette(pal);
    splash.setAutoFillBackground(true);
    if (QScreen* s = QGuiApplication::primaryScreen())
        splash.move(s->geometry().center() - QPoint(225, 113));
    splash.show();
    // About five seconds, keeping the window alive meanwhile.
    for (int i = 0; i < 101; ++i) {
        QThread::msleep(50);
        QApplication::processEvents();
        splash.repaint();
    }
}

// --bench-startup=wizard|page: answers the start dialogs by itself and
// ends the process the moment the wizard, or the first page after it, has
// been painted; the start-up benchmark times whole runs of it.
class StartupProbe : public QObject {
public:
    explicit StartupProbe(bool untilPage) : untilPage_(untilPage) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        const bool wizard = w->inherits("TCarendarSelectDlg");
        if (e->type() == QEvent::Show && w->isWindow() && qobject_cast<QDialog*>(w)) {
            QTimer::singleShot(0, w, [this, w, wizard] {
                if (!wizard) {
                    for (QPushButton* b : w->findChildren<QPushButton*>())
                        if (b->isDefault()) return b->click();
                } else if (untilPage_) {
                    static_cast<QDialog*>(w)->accept();
                }
            });
        }
        if (e->type() == QEvent::Paint && ((wizard && !untilPage_) || (untilPage_ && w->inherits("TPriPaint"))))
            QTimer::singleShot(0, [] {
                std::fflush(stdout);
                std::_Exit(0);
            });
        return false;
    }

private:
    bool untilPage_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vm_carendar"));
    QApplication::setWindowIcon(art::appIcon());
    if (QScreen* s = QGuiApplication::primaryScreen())
        setScreenDpi(qRound(s->logicalDotsPerInch()));
    const QStringList args = QApplication::arguments();
    // Qt's own dialogs and buttons (Yes/No, file and colour dialogs) in
    // Japanese, like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // One instance: a lock file, and a local socket the running instance
    // listens on so a second start can bring it to the front.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(runtime);
    QLockFile lock(runtime + QStringLiteral("/velmora.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // Another instance holds the lock: bring it forward. Any other
        // failure (a folder where the lock file goes, a read-only runtime
        // folder) only costs the one-instance check; say so and go on.
        if (lock.error() == QLockFile::LockFailedError && raiseRunningInstance()) return 0;
        if (lock.error() != QLockFile::LockFailedError)
            QMessageBox::warning(nullptr, QStringLiteral("Velmora"),
                                 QStringLiteral("起動中の確認に使うファイル %1 を作れません。"
                                                "二重起動の確認をせずに起動します。")
                                     .arg(QDir::toNativeSeparators(runtime +
                                                                   QStringLiteral("/velmora.lock"))));
    }
    QLocalServer::removeServer(instanceName());
    QLocalServer server;
    server.listen(instanceName());

    if (!args.contains(QStringLiteral("--no-splash"))) showSplash();
    std::unique_ptr<StartupProbe> probe;
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("--bench-startup"))) {
            probe = std::make_unique<StartupProbe>(!a.endsWith(QStringLiteral("=wizard")));
            app.installEventFilter(probe.get());
        }

    // A damaged holiday list is said once; calendars go on without the bad
    // lines.
    THolidayList::SetWarningHandler([](const QString& text) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Velmora"), text);
    });

    TPrintMainForm window;
    QObject::connect(&server, &QLocalServer::newConnection, &window, [&] {
        while (QLocalSocket* s = server.nextPendingConnection()) {
            s->deleteLater();
            window.showNormal();
            window.raise();
            window.activateWindow();
        }
    });
    if (!window.Start()) return 0;
    window.show();
    return app.exec();
}
