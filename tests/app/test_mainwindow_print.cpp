// Print and preview from the main window to the built-in PDF printer, every
// dialog on the way answered like a user, the PDF read back with poppler.

#include "AppFixture.h"

#include "app/MainWindow.h"
#include "canvas/PriPaint.h"
#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers the modal dialogs that open, one handler each, in order.
class ModalScript {
public:
    explicit ModalScript(std::deque<std::function<void(QWidget*)>> steps)
        : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    bool done() const { return steps_.empty(); }
    QStringList seen() const { return seen_; }

private:
    void tick() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last_) return;
        last_ = w;
        seen_ << w->objectName() + QLatin1Char('/') + w->windowTitle();
        if (steps_.empty()) {
            w->close(); // something unexpected: end it so the test fails, not hangs
            return;
        }
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step(w);
    }
    std::deque<std::function<void(QWidget*)>> steps_;
    QStringList seen_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

// The PDF printer alone, as on a machine without print queues.
class PdfOnly : public TPrinterSource {
public:
    std::vector<std::shared_ptr<TPrinterDevice>> enumerate() override { return {pdfPrinter()}; }
};

// Counts the progress window's appearances: one per composition.
class ProgressCounter : public QObject {
public:
    ProgressCounter() { qApp->installEventFilter(this); }
    ~ProgressCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("TPrintProgressDlg"))
            ++shown;
        return false;
    }
};

void click(QWidget* form, const char* name) {
    auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

std::function<void(QWidget*)> printDialogOk() {
    return [](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TPrintDlgSX"));
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Lbl_PrinterName"))->text(),
                  QString::fromLatin1(kPdfPrinterName));
        click(w, "OKBtn");
    };
}

std::function<void(QWidget*)> saveAs(const QString& file) {
    return [file](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("PDFファイルに印刷"));
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page size pdfinfo reports, in points.
QSizeF pdfPageSize(const QString& file) {
    const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = re.match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

struct PrintRig {
    PrintRig() : built(applicationFolder()) {
        QFile::link(built + "libprtpack.so", inst.root() + "libprtpack.so");
        setQzPrinterSource(std::make_unique<PdfOnly>());
        setPdfMargin(50);
        path = inst.addTemplate("Template/A4", "wall");
    }
    ~PrintRig() {
        setPdfMargin(0);
        setQzPrinterSource(nullptr);
    }
    QString built;
    Installation inst;
    QString path;
    QTemporaryDir out;
};

void expectA4CalendarPdf(const QString& file) {
    ASSERT_TRUE(QFile::exists(file));
    const QSizeF size = pdfPageSize(file);
    EXPECT_NEAR(size.width(), 595.3, 1.0);
    EXPECT_NEAR(size.height(), 841.9, 1.0);
    EXPECT_TRUE(
        run(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression("Pages:\\s+1\\n")));
    // The year field and the calendar's days come out as text.
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("2027"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("31"))) << text.toStdString();
}

TEST(AppPrint, PrintToThePdfPrinterAsksForTheFileAndWritesTheA4Page) {
    PrintRig rig;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start([&] {
        TPrintMainForm::StartOptions o;
        o.interactive = false;
        o.choice = 1;
        o.file = rig.path;
        o.year = 2027;
        o.month = 1;
        return o;
    }()));
    const QString file = rig.out.filePath("wall.pdf");
    ProgressCounter progress;
    ModalScript script({printDialogOk(), saveAs(file)});
    w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
    EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    EXPECT_EQ(progress.shown, 1);
    expectA4CalendarPdf(file);
}

TEST(AppPrint, DecliningTheFileNamePrintsNothing) {
    PrintRig rig;
    TPrintMainForm w;
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = rig.path;
    o.year = 2027;
    o.month = 1;
    ASSERT_TRUE(w.Start(o));
    ModalScript script({printDialogOk(), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
    EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    EXPECT_TRUE(QDir(rig.out.path()).isEmpty());
    EXPECT_FALSE(QzPrinter().Printing());
}

TEST(AppPrint, PrintFromThePreviewUsesThePagesAlreadyComposed) {
    PrintRig rig;
    TPrintMainForm w;
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = rig.path;
    o.year = 2027;
    o.month = 1;
    ASSERT_TRUE(w.Start(o));
    const QString file = rig.out.filePath("preview.pdf");
    ProgressCounter progress;
    QImage shown;
    ModalScript script(
        {[&](QWidget* preview) {
             EXPECT_EQ(preview->windowTitle(), QStringLiteral("印刷プレビュー"));
             EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                       QStringLiteral("ページ数 1 / 1"));
             shown = preview->findChild<QWidget*>(QStringLiteral("PaintBox1"))->grab().toImage();
             click(preview, "PrintButton");
         },
         printDialogOk(), saveAs(file)});
    EXPECT_TRUE(w.Canvas()->PreviewDocument());
    EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    EXPECT_EQ(progress.shown, 1); // composed for the preview only
    expectA4CalendarPdf(file);
    // The preview showed the A4 page at screen size with the calendar on it.
    ASSERT_FALSE(shown.isNull());
    EXPECT_NEAR(double(shown.height()) / shown.width(), 297.0 / 210.0, 0.01);
    int ink = 0;
    for (int y = 0; y < shown.height(); y += 3)
        for (int x = 0; x < shown.width(); x += 3)
            ink += qGray(shown.pixel(x, y)) < 100;
    EXPECT_GT(ink, 20);
}

} // namespace
