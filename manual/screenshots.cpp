// Pictures for the user's guide, taken from the program itself: the real
// wizard, main window, dialogs and preview, shown off screen on the
// shipped templates and saved as PNG files. The build runs it, so the
// guide always shows the program as it is.
//
//   velmora-screenshots OUTPUT_FOLDER

#include "app/CarendarSelectDlg.h"
#include "app/MainWindow.h"
#include "canvas/PriPaint.h"
#include "platform/AppFolder.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>

namespace {

QString g_out;
int g_failures = 0;

void fail(const QString& why) {
    std::fprintf(stderr, "velmora-screenshots: %s\n", qPrintable(why));
    ++g_failures;
}

void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

void save(QWidget* w, const QString& name) {
    settle();
    const QString path = g_out + QLatin1Char('/') + name;
    if (!w->grab().save(path)) fail(QStringLiteral("cannot write %1").arg(path));
}

// What to do with the next modal dialog: the title it must have, the
// picture to take of it (none when empty) and whether to go on with it
// (its default button) or to cancel it.
struct Step {
    QString title;
    QString picture;
    bool accept = false;
};

// Answers the modal dialogs the program opens, from inside their own event
// loops, step by step; a dialog nobody expected is cancelled and counted
// as a failure, so a changed program cannot hang the build.
class Answers : public QObject {
public:
    void expect(std::deque<Step> steps) { steps_ = std::move(steps); }
    bool done() const { return steps_.empty(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* dialog = qobject_cast<QDialog*>(o);
        if (!dialog || e->type() != QEvent::Show || !dialog->isWindow()) return false;
        QTimer::singleShot(300, dialog, [this, dialog] { answer(dialog); });
        return false;
    }

private:
    void answer(QDialog* dialog) {
        if (!dialog->isVisible()) return;
        if (steps_.empty() || steps_.front().title != dialog->windowTitle()) {
            fail(QStringLiteral("unexpected dialog \"%1\" (%2)")
                     .arg(dialog->windowTitle(),
                          QString::fromLatin1(dialog->metaObject()->className())));
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) fail(box->text());
            dialog->reject();
            return;
        }
        const Step step = steps_.front();
        steps_.pop_front();
        if (!step.picture.isEmpty()) save(dialog, step.picture);
        if (!step.accept) return dialog->reject();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isDefault()) return b->click();
        dialog->accept();
    }

    std::deque<Step> steps_;
};

// A folder of our own that looks like the build's application folder: the
// shipped data linked, the folders the program writes to fresh, so taking
// pictures changes nothing of the build's own settings or documents.
bool makeApplicationFolder(const QString& from, const QString& to) {
    const QStringList own = {QStringLiteral("settings"), QStringLiteral("UserData"),
                             QStringLiteral("temp"), QStringLiteral("manual")};
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (own.contains(entry.fileName())) continue;
        if (!QFile::link(entry.absoluteFilePath(), to + entry.fileName())) return false;
    }
    QDir().mkpath(to + QStringLiteral("settings"));
    for (const QFileInfo& file :
         QDir(from + QStringLiteral("settings")).entryInfoList(QDir::Files)) {
        // The history and the user's settings start empty; the shipped
        // files (messages, card papers, fonts) are the build's.
        const QString name = file.fileName();
        if (name.startsWith(QStringLiteral("history")) || name == QStringLiteral("settings.ini") ||
            name == QStringLiteral("printer.dat"))
            continue;
        QFile::copy(file.absoluteFilePath(), to + QStringLiteral("settings/") + name);
    }
    return true;
}

void wizardOn(int tab, const QString& name, const QString& picture) {
    TCarendarSelectDlg wizard;
    if (!wizard.Prepare()) return fail(QStringLiteral("the wizard finds no templates"));
    wizard.SelectTab(tab);
    const auto& list = wizard.Templates(tab);
    int index = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (TCarendarSelectDlg::NameWithoutExtension(list[i].Path) == name) index = int(i);
    if (index < 0) return fail(QStringLiteral("no template %1 in tab %2").arg(name).arg(tab));
    wizard.SelectTemplate(index);
    wizard.SetYear(2027);
    wizard.SetMonth(1);
    wizard.UpdatePreviewNow();
    wizard.show();
    save(&wizard, picture);
}

void trigger(TPrintMainForm& w, const char* action);

// The main window on a shipped template, with the pictures of what the
// steps after it show.
void window(Answers& answers, const QString& kind, const QString& name, const QString& prefix,
            const std::function<void(TPrintMainForm&)>& before,
            const std::function<void(TPrintMainForm&)>& more) {
    TPrintMainForm w;
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = paths::templateFolder(kind) + QLatin1Char('/') + name + QStringLiteral(".tda");
    o.year = 2027;
    o.month = 1;
    if (!w.Start(o)) return fail(QStringLiteral("the window does not open %1").arg(o.file));
    w.resize(1180, 820);
    w.show();
    settle();
    before(w);
    save(&w, prefix + QStringLiteral("-window.png"));
    more(w);
    if (!answers.done()) fail(QStringLiteral("not every expected dialog of %1 opened").arg(name));
    w.hide(); // not close(): that would ask to save
}

void trigger(TPrintMainForm& w, const char* action) {
    if (auto* a = w.findChild<QAction*>(QString::fromLatin1(action)))
        a->trigger();
    else
        fail(QStringLiteral("no action %1").arg(QString::fromLatin1(action)));
}

void zoomToFit(TPrintMainForm& w) {
    trigger(w, "ZoomFit");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: velmora-screenshots OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    // Settings, history and documents of a home of our own.
    QTemporaryDir home;
    for (const char* v :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(v, home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    setScreenDpi(96);
    g_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_out);
    // Only this run's pictures: one the guide no longer shows would be
    // installed with it.
    for (const QFileInfo& old : QDir(g_out).entryInfoList({QStringLiteral("*.png")}, QDir::Files))
        QFile::remove(old.absoluteFilePath());
    const QString folder = home.path() + QStringLiteral("/app/");
    QDir().mkpath(folder);
    if (!makeApplicationFolder(applicationFolder(), folder)) {
        fail(QStringLiteral("cannot make the application folder %1").arg(folder));
        return 1;
    }
    setApplicationFolder(folder);

    Answers answers;
    app.installEventFilter(&answers);

    wizardOn(0, QStringLiteral("壁掛け_写真"), QStringLiteral("wizard.png"));
    wizardOn(4, QStringLiteral("名簿_バーコード"), QStringLiteral("wizard-cards.png"));
    wizardOn(2, QStringLiteral("縦書き_ありがとう"), QStringLiteral("wizard-hagaki.png"));

    window(answers, QStringLiteral("A4"), QStringLiteral("壁掛け_写真"), QStringLiteral("calendar"),
           zoomToFit, [&](TPrintMainForm& w) {
               answers.expect({{QStringLiteral("印刷"), QStringLiteral("calendar-print.png")}});
               trigger(w, "Action_Print");
               answers.expect(
                   {{QStringLiteral("印刷プレビュー"), QStringLiteral("calendar-preview.png")}});
               w.Canvas()->PreviewDocument();
           });
    window(
        answers, QStringLiteral("Meishi"), QStringLiteral("名簿_バーコード"),
        QStringLiteral("cards"),
        [](TPrintMainForm& w) {
            // At twice the size, with the first person of the list on
            // the card, as the record browser shows it.
            trigger(w, "Zoom200");
            if (auto* next = w.findChild<QAbstractButton*>(QStringLiteral("NextRecord")))
                next->click();
            else
                fail(QStringLiteral("no record browser"));
        },
        [&](TPrintMainForm& w) {
            answers.expect(
                {{QStringLiteral("印刷レコード設定"), QStringLiteral("cards-records.png")}});
            trigger(w, "RecordSetting");
            answers.expect(
                {{QStringLiteral("印刷プレビュー"), QStringLiteral("cards-preview.png")}});
            w.Canvas()->PreviewDocument();
            answers.expect(
                {{QStringLiteral("印刷用紙選択"), QStringLiteral("cards-paper.png"), true},
                 {QStringLiteral("印刷"), QStringLiteral("cards-print.png")}});
            trigger(w, "Action_Print");
        });
    window(answers, QStringLiteral("Hagaki"), QStringLiteral("縦書き_ありがとう"),
           QStringLiteral("hagaki"), zoomToFit, [](TPrintMainForm&) {});
    return g_failures == 0 ? 0 : 1;
}
