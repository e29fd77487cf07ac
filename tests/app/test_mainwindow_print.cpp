// Print and preview from the main window to the built-in PDF printer, every
// dialog on the way answered like a user, the PDF read back with poppler.

#include "AppFixture.h"

#include "app/MainWindow.h"
#include "objects/PriShape.h"
#include "canvas/PriPaint.h"
#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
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

// A business card document: 2 x 5 cards of 91 x 55 mm on an upright A4
// sheet, with a box on the card.
QString addCardTemplate(Installation& inst) {
    QDir().mkpath(inst.root() + "Template/Meishi");
    DocumentCore doc;
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetScreenVec(0);
    p.SetXSize(2100);
    p.SetYSize(2970);
    p.SetLeftSpace(140);
    p.SetTopSpace(110);
    p.SetXCount(2);
    p.SetYCount(5);
    p.SetXObjSize(910);
    p.SetYObjSize(550);
    auto box = std::make_unique<TPriShape>();
    box->SetShape(RectAngle);
    box->SetMmLeft(100);
    box->SetMmTop(100);
    box->SetMmWidth(300);
    box->SetMmHeight(200);
    doc.AppendObject(std::move(box));
    const QString path = inst.root() + "Template/Meishi/cards.tda";
    doc.SaveTempLateFile(path, 0);
    // Two makers: A with one sheet, B with a 10-up card sheet and a label
    // sheet of 2 x 6, in the list's landscape form.
    QFile list(inst.root() + "settings/carddata.cdd");
    list.open(QIODevice::WriteOnly);
    list.write("A,a1,1,0,1,2100,2970,110,140,110,140,0,0,5,2,550,910\r\n"
               "B,b1,1,0,1,2100,2970,110,140,110,140,0,0,5,2,550,910\r\n"
               "B,b2,4,0,1,2100,2970,216,186,216,186,0,0,6,2,423,864\r\n");
    return path;
}

TEST(AppPrint, ACardSheetPrintsOnlyOnTheCardPaperChosenAndTheChoiceIsRemembered) {
    PrintRig rig;
    // The machine's gLabels catalogue, if any, stays out of the choice.
    qputenv("VELMORA_GLABELS_TEMPLATES", "/nonexistent");
    const QString cards = addCardTemplate(rig.inst);
    TPrintMainForm w;
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = cards;
    ASSERT_TRUE(w.Start(o));
    const QString file = rig.out.filePath("labels.pdf");
    {
        ModalScript script({[](QWidget* form) {
                                EXPECT_EQ(form->objectName(), QStringLiteral("TPrintPaperSetDlg"));
                                EXPECT_EQ(form->windowTitle(), QStringLiteral("印刷用紙選択"));
                                auto* makers = form->findChild<QComboBox*>("ComboBox_Maker");
                                ASSERT_EQ(makers->count(), 2);
                                makers->setCurrentIndex(1);
                                QMetaObject::invokeMethod(makers, "activated", Q_ARG(int, 1));
                                form->findChild<QListWidget*>("PaperBox")->setCurrentRow(1);
                                click(form, "OKBtn");
                            },
                            printDialogOk(), saveAs(file)});
        w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
        EXPECT_TRUE(script.done()) << script.seen().join(", ").toStdString();
    }
    // The document now has the label sheet, turned for its upright sheet.
    const TPriPaper& paper = w.Canvas()->Core().PrintPaper();
    EXPECT_EQ(paper.XCount(), 2);
    EXPECT_EQ(paper.YCount(), 6);
    EXPECT_EQ(paper.XObjSize(), 864);
    EXPECT_EQ(paper.LeftSpace(), 186);
    EXPECT_EQ(paper.TopSpace(), 216);
    ASSERT_TRUE(QFile::exists(file));
    const QSizeF size = pdfPageSize(file);
    EXPECT_NEAR(size.width() / 72 * 25.4, 210.0, 0.01);
    EXPECT_NEAR(size.height() / 72 * 25.4, 297.0, 0.01);
    QFile::remove(file);
    // The dialog reopens at the last choice; cancelling it prints nothing,
    // for print and preview alike.
    for (const char* command : {"Action_Print", "Action_Preview"}) {
        ModalScript script({[](QWidget* form) {
            EXPECT_EQ(form->objectName(), QStringLiteral("TPrintPaperSetDlg"));
            EXPECT_EQ(form->findChild<QComboBox*>("ComboBox_Maker")->currentIndex(), 1);
            EXPECT_EQ(form->findChild<QListWidget*>("PaperBox")->currentRow(), 1);
            click(form, "CancelBtn");
        }});
        w.findChild<QAction*>(QString::fromLatin1(command))->trigger();
        EXPECT_TRUE(script.done()) << command << script.seen().join(", ").toStdString();
        EXPECT_EQ(script.seen().size(), 1) << command << script.seen().join(", ").toStdString();
    }
    EXPECT_TRUE(QDir(rig.out.path()).isEmpty());
    qunsetenv("VELMORA_GLABELS_TEMPLATES");
}

} // namespace

