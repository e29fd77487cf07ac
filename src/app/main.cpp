// Velmora: start-up. One instance at a time, the splash, then the window.

#include "app/DialogPolish.h"
#include "platform/Allocator.h"
#include "app/MainWindow.h"
#include "app/ProgramOptions.h"
#include "app/SingleInstance.h"
#include "art/Artwork.h"
#include "art/Icons.h"
#include "objects/HolidayList.h"
#include "platform/Allocator.h"
#include "platform/AppFolder.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QByteArrayList>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// --help: what the program is, its options and where its files are, the
// paths as this program works them out (the build folder's or the
// installed ones).
QByteArray helpText() {
    QString text =
        QStringLiteral("usage: velmora [FILE.tda]\n"
                       "\n"
                       "Designs and prints photo calendars, cards and labels. With FILE the\n"
                       "document opens at once; while Velmora runs already, that window comes\n"
                       "to the front and opens FILE.\n"
                       "\n"
                       "options:\n");
    text += options::helpList(programoptions::kOptions, {});
    const QByteArray history = paths::historyDatabase().toUtf8();
    const QByteArray papers = paths::cardPaperFile().toUtf8();
    const QByteArray documents = paths::documentsFolder().toUtf8();
    const std::array<options::Entry, 3> files{{
        {history.constData(), "", "the history of saved documents"},
        {papers.constData(), "", "the list of card and label papers"},
        {documents.constData(), "", "where documents are saved"},
    }};
    text += QStringLiteral("\nfiles:\n") + options::helpList(files, {});
    return text.toUtf8();
}

// --help-man and --help-markdown: the generated parts of man/velmora.1 and
// the README, which scripts/update-docs puts in place and a test compares
// with the files.
QByteArray generatedDocs(bool markdown) {
    if (markdown)
        return options::block(QStringLiteral("velmora-options"),
                              options::markdownList(programoptions::kOptions, {}), true)
            .toUtf8();
    return options::block(QStringLiteral("options"),
                          QStringLiteral(".SH OPTIONS\n") +
                              options::roffList(programoptions::kOptions, {}),
                          false)
        .toUtf8();
}

void put(const QByteArray& text, FILE* to) {
    std::fwrite(text.constData(), 1, size_t(text.size()), to);
}

// The options QApplication takes for itself (with one dash or two), so
// that e.g. `-platform offscreen` or `-style=fusion` still work: the number
// of following arguments the option takes as its value, or -1 for no option
// of Qt's.
int qtOptionValues(const char* a) {
    static const QByteArrayList withValue =
        QByteArray("platform platformpluginpath platformtheme plugin qwindowgeometry geometry "
                   "qwindowtitle title qwindowicon icon display name style stylesheet session "
                   "visual ncols cmap")
            .split(' ');
    static const QByteArrayList plain =
        QByteArray("reverse widgetcount nograb dograb sync qmljsdebugger testability").split(' ');
    const QByteArray option(a + (a[1] == '-' ? 2 : 1));
    const qsizetype equals = option.indexOf('=');
    const QByteArray name = equals < 0 ? option : option.left(equals);
    if (withValue.contains(name)) return equals < 0 ? 1 : 0;
    if (plain.contains(name)) return 0;
    return -1;
}

// Answers every dialog and message box with its default button, for runs
// without anybody in front of the screen (--save-and-quit).
class DefaultAnswers : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* dialog = qobject_cast<QDialog*>(o);
        if (dialog && e->type() == QEvent::Show)
            QTimer::singleShot(0, dialog, [dialog] {
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->isDefault()) return b->click();
                dialog->accept();
            });
        return false;
    }
};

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
            QTimer::singleShot(0, [page = untilPage_] {
                // Said on the way out, so a run that ended any other way (a
                // second instance handing over, a failure) is not counted.
                std::fputs(page ? "reached page\n" : "reached wizard\n", stdout);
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
    platform::tuneAllocator();
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            put(helpText(), stdout);
            return 0;
        }
        const bool markdown = std::strcmp(argv[i], "--help-markdown") == 0;
        if (markdown || std::strcmp(argv[i], "--help-man") == 0) {
            put(generatedDocs(markdown), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmora %s\n", VELMORA_VERSION);
            return 0;
        }
    }
    // A mistyped option must not open the window as if nothing were asked.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' || a[1] == '\0') continue;
        if (const int values = qtOptionValues(a); values >= 0) {
            i += values;
            continue;
        }
        if (!programoptions::isOption(a)) {
            std::fprintf(stderr, "velmora: unknown option %s\n", a);
            put(helpText(), stderr);
            return 2;
        }
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Also the title of any window that has none of its own.
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(art::appIcon());
    // Dates and sizes in the dialogs read as the rest of the program does.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    if (QScreen* s = QGuiApplication::primaryScreen())
        setScreenDpi(qRound(s->logicalDotsPerInch()));
    const QStringList args = QApplication::arguments();
    // The document to open: the first argument that is no option, made
    // absolute here, since a running instance may have another folder.
    QString file;
    QString saveAndQuit;
    for (const QString& a : args.mid(1)) {
        if (a.startsWith(QStringLiteral("--save-and-quit=")))
            saveAndQuit = a.section(QLatin1Char('='), 1);
        else if (!a.startsWith(QStringLiteral("--")) && file.isEmpty())
            file = QFileInfo(a).absoluteFilePath();
    }
    if (!file.isEmpty() && !QFileInfo(file).isFile()) {
        std::fprintf(stderr, "velmora: %s: no such file\n", qPrintable(file));
        return 1;
    }
    // Qt's own dialogs and buttons (Yes/No, file and colour dialogs) in
    // Japanese, like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    DialogPolish::install();

    // One instance: a lock file, and a local socket the running instance
    // listens on so a second start can bring it to the front; both in the
    // user's private runtime folder (Qt makes it, mode 0700, when the
    // session has none).
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && !QFileInfo::exists(runtime))
        ::mkdir(QFile::encodeName(runtime).constData(), 0700);
    SingleInstance instance(runtime + QStringLiteral("/velmora.socket"),
                            runtime + QStringLiteral("/velmora.lock"));
    if (!instance.claim(file)) return 0;
    if (!instance.problem().isEmpty())
        QMessageBox::warning(nullptr, QStringLiteral("Velmora"),
                             QStringLiteral("%1。二重起動の確認をせずに起動します。")
                                 .arg(instance.problem()));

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
    instance.setWindow(&window);
    // A file on the command line opens as a saved document, without the
    // start choice.
    TPrintMainForm::StartOptions options;
    if (!file.isEmpty()) {
        options.interactive = false;
        options.choice = 2;
        options.file = file;
    }
    // --save-and-quit=NAME: saves the document as NAME in the documents
    // folder and ends, answering every question with its default; the
    // installation test runs the installed program this way.
    DefaultAnswers answers;
    int status = 0;
    if (!saveAndQuit.isEmpty()) app.installEventFilter(&answers);
    if (!window.Start(options)) return saveAndQuit.isEmpty() ? 0 : 1;
    // A command-line document that could not be read leaves the window
    // without one: nothing to save.
    if (!saveAndQuit.isEmpty() && window.Canvas() && window.Canvas()->TempLatePath().isEmpty())
        return 1;
    window.show();
    // Files a later start handed over meanwhile (during the splash and the
    // start questions) open now that there is a page to open them in.
    instance.setOpenHandler([&window](const QString& path) { window.OpenHandedFile(path); });
    if (!saveAndQuit.isEmpty())
        QTimer::singleShot(0, &window, [&] {
            if (!window.SaveAsName(saveAndQuit)) status = 1;
            window.close();
        });
    const int result = app.exec();
    return status != 0 ? status : result;
}
