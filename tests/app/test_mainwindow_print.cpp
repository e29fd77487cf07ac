// Print and preview from the main window to the built-in PDF printer, every
// dialog on the way answered like a user, the PDF read back with poppler.

#include "AppFixture.h"
#include "TestGuards.h"

#include "app/MainWindow.h"
#include "app/PriRuler.h"
#include "app/ViewControls.h"
#include "canvas/PriPaint.h"
#include "objects/PriShape.h"
#include "platform/Cp932.h"
#include "printing/CardPaperList.h"
#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>
#include <QWheelEvent>
#include <deque>
#include <gtest/gtest.h>

namespace {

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
                  QString::fromUtf8(kPdfPrinterName));
        click(w, "OKBtn");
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
        path = inst.addTemplate("Template/A4", "wall");
    }
    ~PrintRig() { setQzPrinterSource(nullptr); }
    QString built;
    Installation inst;
    PdfMarginGuard margin{50};
    QString path;
    QTemporaryDir out;
};

// The A4 template opened without questions, its calendars from January 2027.
TPrintMainForm::StartOptions templateStart(const PrintRig& rig) {
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = rig.path;
    o.year = 2027;
    o.month = 1;
    return o;
}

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
    // The file name is given where the window's save dialog would ask for
    // it; the dialog itself is driven in DecliningTheFileNamePrintsNothing.
    const QString file = rig.out.filePath("wall.pdf");
    const PdfFileAnswer answer(file);
    ProgressCounter progress;
    ModalScript script({printDialogOk()});
    w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
    EXPECT_TRUE(script.done()) << script.seen();
    EXPECT_EQ(answer.asked(), 1);
    EXPECT_EQ(progress.shown, 1);
    expectA4CalendarPdf(file);
    // The PDF carries the document's name as its title, and who made it.
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+wall\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Velmora\\n"))) << info.toStdString();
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
    // The window asks for the file in a save dialog proposing a name after
    // the document; the user cancels it.
    ModalScript script({printDialogOk(), [](QWidget* w) {
                            auto* dialog = qobject_cast<QFileDialog*>(w);
                            ASSERT_NE(dialog, nullptr) << w->objectName().toStdString();
                            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("PDFファイルに印刷"));
                            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            ASSERT_NE(name, nullptr);
                            EXPECT_EQ(name->text(), QStringLiteral("calendar.pdf"));
                            dialog->reject();
                        }});
    w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
    EXPECT_TRUE(script.done()) << script.seen();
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
    const PdfFileAnswer answer(file);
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
         printDialogOk()});
    EXPECT_TRUE(w.Canvas()->PreviewDocument());
    EXPECT_TRUE(script.done()) << script.seen();
    EXPECT_EQ(answer.asked(), 1);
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
        const PdfFileAnswer answer(file);
        ModalScript script({[](QWidget* form) {
                                EXPECT_EQ(form->objectName(), QStringLiteral("TPrintPaperSetDlg"));
                                EXPECT_EQ(form->windowTitle(), QStringLiteral("印刷用紙選択"));
                                auto* makers = form->findChild<QComboBox*>("ComboBox_Maker");
                                ASSERT_EQ(makers->count(), 2);
                                makers->setCurrentIndex(1);
                                QMetaObject::invokeMethod(makers, "activated", Q_ARG(int, 1));
                                auto* list = form->findChild<QListWidget*>("PaperBox");
                                list->setCurrentRow(1);
                                // Long sheet names do not squeeze a sideways
                                // scroll bar under the list.
                                EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
                                click(form, "OKBtn");
                            },
                            printDialogOk()});
        w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
        EXPECT_TRUE(script.done()) << script.seen();
    }
    // The document now has the label sheet, turned for its upright sheet.
    const TPriPaper& paper = w.Canvas()->Core().PrintPaper();
    EXPECT_EQ(paper.XCount(), 2);
    EXPECT_EQ(paper.YCount(), 6);
    EXPECT_EQ(paper.XObjSize(), 864);
    EXPECT_EQ(paper.LeftSpace(), 186);
    EXPECT_EQ(paper.TopSpace(), 216);
    // The sheet chosen is kept with the document: a step the user can take
    // back, and a change the window asks about before closing.
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(w.Canvas()->Core().UndoText(), undotext::Paper());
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
        EXPECT_TRUE(script.done()) << command << script.seen();
    }
    EXPECT_TRUE(QDir(rig.out.path()).isEmpty());
    qunsetenv("VELMORA_GLABELS_TEMPLATES");
}

} // namespace

namespace {

struct Word {
    QString text;
    QRectF box; // points
};

// Every word of a PDF with its box, as pdftotext reports it.
std::vector<Word> words(const QString& pdf) {
    std::vector<Word> out;
    const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    auto it = re.globalMatch(run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

} // namespace

// The print mode and the record files are the document's: setting them is
// one step, undone as one, and the window knows the document changed.
TEST(AppPrint, RecordSettingsAreOneStepOfTheDocument) {
    PrintRig rig;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(rig)));
    DocumentCore& doc = w.Canvas()->Core();
    const TDocumentSettings before = doc.Settings();
    ASSERT_FALSE(w.IsModified());
    // A file that is not there: no question about its first line.
    w.ApplyRecordSettings(2, QStringLiteral("名簿.csv"), QStringLiteral("明細.csv"));
    EXPECT_EQ(doc.PrintMode(), 2);
    EXPECT_EQ(doc.RecordMainFile(), QStringLiteral("名簿.csv"));
    EXPECT_EQ(doc.RecordMeisaiFile(), QStringLiteral("明細.csv"));
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(doc.UndoText(), undotext::Print());
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Settings() == before);
    EXPECT_FALSE(w.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.RecordMainFile(), QStringLiteral("名簿.csv"));
    // The same settings again change nothing.
    const int steps = doc.UndoStack().index();
    w.ApplyRecordSettings(2, QStringLiteral("名簿.csv"), QStringLiteral("明細.csv"));
    EXPECT_EQ(doc.UndoStack().index(), steps);
    ASSERT_TRUE(doc.Undo());
}

// Zooming and scrolling change only what the window shows: the preview
// after them prints the same page as printing at 100 % does.
TEST(AppPrint, PreviewAfterZoomingAndScrollingPrintsTheSamePage) {
    PrintRig rig;
    TPrintMainForm w;
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = rig.path;
    o.year = 2027;
    o.month = 1;
    ASSERT_TRUE(w.Start(o));
    w.show();
    w.resize(1000, 600);
    QApplication::processEvents();

    const QString plain = rig.out.filePath("plain.pdf");
    {
        const PdfFileAnswer answer(plain);
        ModalScript script({printDialogOk()});
        w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
        EXPECT_TRUE(script.done()) << script.seen();
    }
    expectA4CalendarPdf(plain);

    const QSize base = w.Canvas()->size();
    w.SetZoom(bs200);
    QApplication::processEvents();
    QWheelEvent down(QPointF(500, 300), QPointF(500, 300), QPoint(), QPoint(0, -360), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &down);
    ASSERT_GT(w.WorkArea()->vScroll(), 0);

    const QString zoomed = rig.out.filePath("zoomed.pdf");
    const PdfFileAnswer answer(zoomed);
    ModalScript script({[](QWidget* preview) { click(preview, "PrintButton"); }, printDialogOk()});
    w.findChild<QAction*>(QStringLiteral("Action_Preview"))->trigger();
    EXPECT_TRUE(script.done()) << script.seen();
    EXPECT_EQ(answer.asked(), 1);
    expectA4CalendarPdf(zoomed);
    // The same words at the same places on paper. Text positions go through
    // the display's rounding, so they may move by a fraction of a point.
    const std::vector<Word> a = words(plain), b = words(zoomed);
    ASSERT_GT(a.size(), 30u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text) << i;
        EXPECT_NEAR(a[i].box.left(), b[i].box.left(), 0.5) << a[i].text.toStdString();
        EXPECT_NEAR(a[i].box.top(), b[i].box.top(), 0.5) << a[i].text.toStdString();
        EXPECT_NEAR(a[i].box.width(), b[i].box.width(), 0.5) << a[i].text.toStdString();
    }
    // The window is still at 200 %.
    EXPECT_EQ(w.Canvas()->size(), base * 2);
}

TEST(AppPrint, TheRecordSettingIsInTheFileMenuAndTheDialogSaysWhatPrints) {
    PrintRig rig;
    QDir().mkpath(rig.inst.root() + "recordfile");
    {
        QFile f(rig.inst.root() + "recordfile/名簿.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(QStringLiteral("1,山田\r\n2,佐藤\r\n3,鈴木\r\n")));
    }
    TPrintMainForm w;
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = rig.path;
    o.year = 2027;
    o.month = 1;
    ASSERT_TRUE(w.Start(o));
    QAction* command = w.findChild<QAction*>(QStringLiteral("RecordSetting"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isVisible());
    bool inFileMenu = false;
    for (QMenu* menu : w.menuBar()->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("ファイル(&F)"))
            inFileMenu = menu->actions().contains(command);
    EXPECT_TRUE(inFileMenu);

    // After the file is chosen: whether its first line names the columns.
    // The box shows the line and the setting as it is (for a new file a
    // guess: a first line with a number is a record), and is answered.
    auto header = [](bool preset, bool tick) {
        return [preset, tick](QWidget* form) {
            auto* box = qobject_cast<QMessageBox*>(form);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->text().contains(QStringLiteral("1, 山田")));
            auto* check = form->findChild<QCheckBox*>(QStringLiteral("RecordHeaderCheck"));
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->isChecked(), preset);
            check->setChecked(tick);
            box->button(QMessageBox::Ok)->click();
        };
    };
    {
        ModalScript setting({[](QWidget* form) {
            auto* mode = form->findChild<QRadioButton*>(QStringLiteral("Radio_Mode3"));
            auto* main = form->findChild<QLineEdit*>(QStringLiteral("Edt_MainFile"));
            ASSERT_TRUE(mode && main);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("印刷レコード設定"));
            mode->click();
            main->setFocus();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("名簿.csv"));
            QApplication::sendEvent(main, &commit);
            for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("OK")) b->click();
        },
                             header(false, false)});
        command->trigger();
        EXPECT_TRUE(setting.done()) << setting.seen();
    }
    DocumentCore& doc = w.findChild<TPriPaint*>()->Core();
    EXPECT_EQ(doc.PrintMode(), 3);
    EXPECT_EQ(doc.RecordMainFile(), QStringLiteral("名簿.csv"));
    EXPECT_FALSE(doc.RecordHeader());
    const QString note = QStringLiteral("印刷モード3：名簿.csv 3件");
    EXPECT_EQ(w.statusText(), note);
    {
        // Ticked on a second visit, the first line is no record any more.
        const auto ok = [](QWidget* form) {
            for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("OK")) b->click();
        };
        {
            ModalScript again({ok, header(false, true)});
            command->trigger();
            EXPECT_TRUE(again.done()) << again.seen();
        }
        EXPECT_TRUE(doc.RecordHeader());
        EXPECT_EQ(w.statusText(), QStringLiteral("印刷モード3：名簿.csv 2件"));
        ModalScript off({ok, header(true, false)});
        command->trigger();
        EXPECT_TRUE(off.done()) << off.seen();
    }
    EXPECT_FALSE(doc.RecordHeader());

    // The print dialog says the same; cancelling it prints nothing.
    ModalScript print({[&](QWidget* form) {
        auto* label = form->findChild<QLabel*>(QStringLiteral("RecordNote"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), note);
        EXPECT_TRUE(label->isVisible());
        click(form, "CancelBtn");
    }});
    w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
    EXPECT_TRUE(print.done()) << print.seen();
    EXPECT_TRUE(QDir(rig.out.path()).isEmpty());
}

namespace {

// The record settings form: the main file typed as given, then OK.
std::function<void(QWidget*)> typeMainFile(const QString& text) {
    return [text](QWidget* form) {
        auto* main = form->findChild<QLineEdit*>(QStringLiteral("Edt_MainFile"));
        ASSERT_TRUE(main);
        form->findChild<QRadioButton*>(QStringLiteral("Radio_Mode3"))->click();
        main->setFocus();
        main->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(main, &commit);
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
    };
}

std::function<void(QWidget*)> answer(QMessageBox::StandardButton button, QString* text = nullptr) {
    return [button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr) << w->objectName().toStdString();
        if (text) *text = box->text();
        box->button(button)->click();
    };
}

std::function<void(QWidget*)> cancelForm() {
    return [](QWidget* form) {
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("キャンセル")) b->click();
    };
}

} // namespace

// A file chosen from anywhere: kept by its whole path once the user allows
// reading it; refused, the form comes back; a path the document file
// cannot hold is refused with a message and never cut.
TEST(AppPrint, ARecordFileFromAnywhereIsAskedForAndKeptWhole) {
    PrintRig rig;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(rig)));
    DocumentCore& doc = w.findChild<TPriPaint*>()->Core();
    ASSERT_TRUE(QDir(rig.out.path()).mkpath("elsewhere"));
    const QString outside =
        QDir(rig.out.path()).canonicalPath() + QStringLiteral("/elsewhere/名簿.csv");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(QStringLiteral("1,山田\r\n2,佐藤\r\n")));
    }
    QAction* command = w.findChild<QAction*>(QStringLiteral("RecordSetting"));
    {
        // Not allowed: back to the form, which is then cancelled.
        QString question;
        ModalScript script(
            {typeMainFile(outside), answer(QMessageBox::No, &question), cancelForm()});
        command->trigger();
        EXPECT_TRUE(script.done()) << script.seen();
        EXPECT_TRUE(question.contains(QStringLiteral("名簿.csv"))) << question.toStdString();
        EXPECT_TRUE(doc.RecordMainFile().isEmpty());
        EXPECT_FALSE(doc.MayReadNamed(outside));
    }
    {
        // A character the document's file has no code for.
        QString warning;
        ModalScript script({typeMainFile(QStringLiteral("/tmp/주소록.csv")),
                            answer(QMessageBox::Ok, &warning), cancelForm()});
        command->trigger();
        EXPECT_TRUE(script.done()) << script.seen();
        EXPECT_TRUE(warning.contains(QStringLiteral("주소록"))) << warning.toStdString();
        EXPECT_TRUE(doc.RecordMainFile().isEmpty());
    }
    {
        // Allowed; then whether its first line names the columns.
        ModalScript script({typeMainFile(outside), answer(QMessageBox::Yes),
                            answer(QMessageBox::Ok)});
        command->trigger();
        EXPECT_TRUE(script.done()) << script.seen();
    }
    EXPECT_EQ(doc.PrintMode(), 3);
    EXPECT_EQ(doc.RecordMainFile(), outside);
    EXPECT_TRUE(doc.MayReadNamed(outside));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(w.statusText(), QStringLiteral("印刷モード3：%1 2件").arg(outside));
}

// A record file dropped on the window is offered as the main file; other
// files are not taken.
TEST(AppPrint, ADroppedRecordFileIsOfferedAsTheMainFile) {
    PrintRig rig;
    QDir().mkpath(rig.inst.root() + "recordfile");
    const QString file = rig.inst.root() + "recordfile/住所録.csv";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(QStringLiteral("1,山田\r\n")));
    }
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(rig)));
    DocumentCore& doc = w.findChild<TPriPaint*>()->Core();
    ASSERT_EQ(doc.PrintMode(), 0);
    auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
        return true;
    };
    EXPECT_FALSE(drop(rig.path)); // a document is not a record file
    {
        ModalScript script({answer(QMessageBox::No)});
        EXPECT_TRUE(drop(file));
        EXPECT_TRUE(script.done()) << script.seen();
        EXPECT_TRUE(doc.RecordMainFile().isEmpty());
    }
    QString question;
    {
        ModalScript script({answer(QMessageBox::Yes, &question), answer(QMessageBox::Ok)});
        EXPECT_TRUE(drop(file));
        EXPECT_TRUE(script.done()) << script.seen();
    }
    EXPECT_TRUE(question.contains(QStringLiteral("住所録.csv"))) << question.toStdString();
    // A document that printed without records now prints one a cell.
    EXPECT_TRUE(question.contains(QStringLiteral("３"))) << question.toStdString();
    EXPECT_EQ(doc.PrintMode(), 3);
    EXPECT_EQ(doc.RecordMainFile(), QStringLiteral("住所録.csv"));
    EXPECT_EQ(w.statusText(), QStringLiteral("印刷モード3：住所録.csv 1件"));
}

// The portal tool is offered like every other kind: on the tool bar and in
// the insert menu, and picking it arms the canvas for a portal.
TEST(AppPrint, ThePortalToolIsOnTheToolBarAndInTheInsertMenu) {
    PrintRig rig;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(rig)));
    QAction* portal = w.findChild<QAction*>(QStringLiteral("Action_AddPortal"));
    ASSERT_NE(portal, nullptr);
    EXPECT_TRUE(portal->isVisible());
    auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(portal));
    auto* insert = w.findChild<QMenu*>(QStringLiteral("InsertMenu"));
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->title(), QStringLiteral("挿入(&I)"));
    EXPECT_TRUE(insert->actions().contains(portal));
    EXPECT_TRUE(
        insert->actions().contains(w.findChild<QAction*>(QStringLiteral("Action_AddField"))));
    portal->trigger();
    EXPECT_EQ(w.findChild<TPriPaint*>()->Core().ObjectMode, omPortal);
}

// An opened document that names a record file outside its own folder: the
// preview first says which file it would read and reads it only when the
// user allows it, once for that document.
TEST(AppPrint, ARecordFileOutsideTheDocumentsFolderIsReadOnlyWhenAllowed) {
    PrintRig rig;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(rig)));
    ASSERT_TRUE(QDir(rig.out.path()).mkpath("elsewhere"));
    const QString outside = rig.out.filePath("elsewhere/名簿.csv");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,山田\n2,佐藤\n");
    }
    DocumentCore& doc = w.Canvas()->Core();
    doc.SetTempLatePath(rig.out.filePath("mine/letter.tda")); // as if opened from there
    doc.SetRecordMainFile(outside);
    doc.SetPrintMode(3);
    doc.MarkSaved(); // as it was read
    EXPECT_TRUE(w.Canvas()->RecordNote().contains(QStringLiteral("確認"))) << w.Canvas()->RecordNote().toStdString();

    QString asked;
    auto answer = [&asked](QMessageBox::StandardButton button) {
        return [&asked, button](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            ASSERT_NE(box, nullptr);
            asked = box->text();
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            box->button(button)->click();
        };
    };
    {
        ModalScript script({answer(QMessageBox::No)});
        EXPECT_FALSE(w.Canvas()->PreviewDocument());
        EXPECT_TRUE(script.done()) << script.seen();
        EXPECT_TRUE(asked.contains(QDir::toNativeSeparators(outside))) << asked.toStdString();
    }
    {
        ModalScript script({answer(QMessageBox::Yes), [](QWidget* preview) {
                                EXPECT_EQ(preview->windowTitle(), QStringLiteral("印刷プレビュー"));
                                preview->close();
                            }});
        w.Canvas()->PreviewDocument();
        EXPECT_TRUE(script.done()) << script.seen();
    }
    // Allowed once: the next preview asks no more, and the count shows.
    {
        ModalScript script({[](QWidget* preview) {
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("印刷プレビュー"));
            preview->close();
        }});
        w.Canvas()->PreviewDocument();
        EXPECT_TRUE(script.done()) << script.seen();
    }
    EXPECT_TRUE(w.Canvas()->RecordNote().contains(QStringLiteral("2件"))) << w.Canvas()->RecordNote().toStdString();
}

// 用紙設定: the layout the wizard hands back is the window's at once, as
// opening the document again would show it.
TEST(AppPaper, TheLayoutWizardsLayoutIsTheWindowsAtOnce) {
    PrintRig rig;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(rig)));
    w.resize(1200, 800);
    const QSize before = w.Canvas()->size();
    // Two by two cards of 90 x 130 mm from 10 mm in, 5 mm apart.
    {
        ModalScript script({[](QWidget* form) {
            EXPECT_EQ(form->objectName(), QStringLiteral("TNewTempLateDlg"));
            form->findChild<QSpinBox*>(QStringLiteral("SpinEdit2_LongCount"))->setValue(2);
            form->findChild<QSpinBox*>(QStringLiteral("SpinEdit2_SideCount"))->setValue(2);
            const std::pair<const char*, const char*> boxes[] = {
                {"Edit2_ObjLongSize", "130"}, {"Edit2_ObjSideSize", "90"},
                {"Edit2_ObjLongSpace", "5"},  {"Edit2_ObjSideSpace", "5"},
                {"Edit2_TopSpace", "10"},     {"Edit2_LeftSpace", "10"}};
            for (const auto& [name, text] : boxes)
                form->findChild<QLineEdit*>(QString::fromLatin1(name))
                    ->setText(QString::fromLatin1(text));
            click(form, "Btn_Next");
            click(form, "Btn_Next");
        }});
        w.findChild<QAction*>(QStringLiteral("PaperSetting"))->trigger();
        EXPECT_TRUE(script.done()) << script.seen();
    }
    const TPriPaper& paper = w.Canvas()->Core().PrintPaper();
    ASSERT_EQ(paper.XCount(), 2);
    ASSERT_EQ(paper.YObjSize(), 1300);
    EXPECT_TRUE(w.Canvas()->Core().IsModified());
    EXPECT_NE(w.Canvas()->size(), before);

    // The same document saved and opened in a second window of that size.
    DocumentCore copy;
    copy.PrintPaper().Assign(paper);
    const QString path = rig.inst.root() + "Template/A4/cards.tda";
    ASSERT_TRUE(copy.SaveTempLateFile(path, 0));
    TPrintMainForm again;
    TPrintMainForm::StartOptions o = templateStart(rig);
    o.file = path;
    ASSERT_TRUE(again.Start(o));
    again.resize(1200, 800);
    EXPECT_EQ(w.Canvas()->Core().PagePixelSize(), again.Canvas()->Core().PagePixelSize());
    EXPECT_EQ(w.Canvas()->size(), again.Canvas()->size());
    EXPECT_EQ(w.Canvas()->pos(), again.Canvas()->pos());
    for (auto ruler : {&TPrintMainForm::RulerSide, &TPrintMainForm::RulerLong}) {
        EXPECT_EQ(((&w)->*ruler)()->BltmmSize(), ((&again)->*ruler)()->BltmmSize());
        EXPECT_EQ(((&w)->*ruler)()->BackSize(), ((&again)->*ruler)()->BackSize());
    }
    EXPECT_EQ(w.RulerSide()->BltmmSize(), 900);
    EXPECT_EQ(w.RulerLong()->BltmmSize(), 1300);

    // Printing offers the layout in the paper choice, chosen already,
    // after the ready-made papers.
    QFile::copy(rig.built + "settings/carddata.cdd", rig.inst.root() + "settings/carddata.cdd");
    const QString name = cardpaper::layoutName(paper);
    ModalScript choice({[&](QWidget* form) {
        EXPECT_EQ(form->objectName(), QStringLiteral("TPrintPaperSetDlg"));
        auto* makers = form->findChild<QComboBox*>(QStringLiteral("ComboBox_Maker"));
        auto* papers = form->findChild<QListWidget*>(QStringLiteral("PaperBox"));
        EXPECT_EQ(makers->currentText(), QStringLiteral("ユーザー定義"));
        EXPECT_GT(makers->currentIndex(), 0);
        ASSERT_NE(papers->currentItem(), nullptr);
        EXPECT_EQ(papers->currentItem()->text(), name);
        click(form, "CancelBtn");
    }});
    w.findChild<QAction*>(QStringLiteral("Action_Print"))->trigger();
    EXPECT_TRUE(choice.done()) << choice.seen();
    EXPECT_EQ(name, QStringLiteral("2×2面 90.0×130.0mm (用紙 210.0×297.0mm)"));

    // The layout is one step: undone, the page and rulers are the A4
    // page's again and the document is as it was opened.
    const QSize cardPage = w.Canvas()->Core().PagePixelSize();
    ASSERT_EQ(w.Canvas()->Core().UndoText(), undotext::Paper());
    ASSERT_TRUE(w.Canvas()->Core().Undo());
    EXPECT_EQ(w.Canvas()->Core().PrintPaper().XCount(), 1);
    EXPECT_NE(w.Canvas()->Core().PagePixelSize(), cardPage);
    EXPECT_EQ(w.RulerLong()->BltmmSize(), 2970);
    EXPECT_EQ(w.Canvas()->size(), before);
    EXPECT_FALSE(w.IsModified());
}
