// The print, progress and printer setup dialogs driven like a user: keys
// typed into the boxes, buttons clicked, the printer's settings read back.

#include "FormDriver.h"
#include "PrintFakes.h"
#include "document/DocumentCore.h"
#include "objects/PriShape.h"
#include "printing/PrintService.h"
#include "printing/ui/PrintDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The process kit on fake printers for one test.
struct FakeKit {
    explicit FakeKit(std::vector<FakePrinterSpec> specs = {FakePrinterSpec{}}) {
        auto src = std::make_unique<FakeSource>();
        for (auto& s : specs)
            src->printers.push_back(fakePrinter(s, &out));
        setQzPrinterSource(std::move(src));
    }
    ~FakeKit() { setQzPrinterSource(nullptr); }
    FakeOutput out;
};

template <typename T> T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void key(QWidget* w, int k, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Selects what the box shows and types over it, key by key, as a user
// does; nothing typed deletes it.
void typeInto(QSpinBox* box, const QString& text) {
    box->selectAll();
    if (text.isEmpty()) key(box, Qt::Key_Backspace);
    for (QChar c : text)
        key(box, c == QLatin1Char('-') ? Qt::Key_Minus : Qt::Key(c.toUpper().unicode()),
            QString(c));
}

TEST(PrintDialog, OkWritesCopiesAndQualityIntoThePrinterSettings) {
    struct Case {
        const char* copies;
        const char* quality;
        bool copiesField;
        int16_t wantCopies;
        int16_t wantQuality;
    } cases[] = {
        {"7", "Quality_Fine", true, 7, TDevMode::kQualityHigh},
        {"999", "Quality_Normal", true, 999, TDevMode::kQualityMedium},
        {"1200", "Quality_Normal", true, 999, TDevMode::kQualityMedium},
        {"0", "Quality_Fine", true, 1, TDevMode::kQualityHigh},
        // Without the copies field the box has no effect on the printer.
        {"3", "Quality_Fine", false, 1, TDevMode::kQualityHigh},
    };
    for (const Case& c : cases) {
        FakePrinterSpec spec;
        spec.MaxCopies = c.copiesField ? 999 : 5;
        if (!c.copiesField) spec.Fields &= ~TDevMode::dmCopies;
        FakeKit kit({spec});
        TPrintDlgSX dlg;
        auto* copies = child<QSpinBox>(dlg, "SpinEdit_PrintCount");
        EXPECT_EQ(copies->maximum(), c.copiesField ? 999 : 5);
        typeInto(copies, QString::fromLatin1(c.copies));
        child<QRadioButton>(dlg, c.quality)->click();
        child<QAbstractButton>(dlg, "OKBtn")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        const TDevMode& m = QzPrinter().DevMode();
        EXPECT_EQ(m.Copies, c.wantCopies) << c.copies;
        EXPECT_EQ(m.PrintQuality, c.wantQuality) << c.copies;
        EXPECT_TRUE(m.has(TDevMode::dmPrintQuality));
    }
}

TEST(PrintDialog, CancelLeavesThePrinterSettingsAlone) {
    FakeKit kit;
    const TDevMode before = QzPrinter().DevMode();
    TPrintDlgSX dlg;
    typeInto(child<QSpinBox>(dlg, "SpinEdit_PrintCount"), QStringLiteral("5"));
    child<QRadioButton>(dlg, "Quality_Fine")->click();
    child<QAbstractButton>(dlg, "CancelBtn")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(QzPrinter().DevMode(), before);
}

TEST(PrintDialog, ShiftBoxesKeepToTheirLimitsAsTheUserTypes) {
    FakeKit kit;
    struct Case {
        const char* typed;
        QString shown;
        int value;
    } cases[] = {
        {"1200", "999", 999}, {"-1200", "0", 0}, {"-35", "-35", -35},
        {"12", "12", 12},     {"", "0", 0},      {"ab", "4", 4}, // letters are dropped
    };
    for (const Case& c : cases) {
        TPrintDlgSX dlg;
        dlg.SetOffsets(4, 4);
        for (const char* name : {"SpinEdit_MarginRight", "SpinEdit_MarginBottom"}) {
            auto* box = child<QSpinBox>(dlg, name);
            typeInto(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text(), c.shown) << name << " " << c.typed;
        }
        child<QAbstractButton>(dlg, "OKBtn")->click();
        EXPECT_EQ(dlg.RightOffset(), c.value) << c.typed;
        EXPECT_EQ(dlg.DownOffset(), c.value) << c.typed;
    }
}

TEST(PrintDialog, TheCalibrationSheetIsOfferedOnlyWhenSetAndPrintsWithTheShiftTyped) {
    FakeKit kit;
    TPrintDlgSX plain;
    EXPECT_TRUE(child<QAbstractButton>(plain, "Btn_Calibration")->isHidden());
    TPrintDlgSX dlg;
    std::vector<std::pair<int, int>> printed;
    dlg.SetCalibration([&](int right, int down) { printed.emplace_back(right, down); });
    dlg.SetOffsets(1, 0);
    typeInto(child<QSpinBox>(dlg, "SpinEdit_MarginBottom"), QStringLiteral("-3"));
    auto* command = child<QAbstractButton>(dlg, "Btn_Calibration");
    EXPECT_FALSE(command->isHidden());
    command->click();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], std::make_pair(1, -3));
    EXPECT_TRUE(dlg.isVisible() || !dlg.result()); // the dialog stays for OK or another try
}

TEST(PrintDialog, PageRangeIsTakenOnlyWhenChosen) {
    FakeKit kit;
    {
        TPrintDlgSX dlg;
        auto* first = child<QSpinBox>(dlg, "Edt_PageFirst");
        auto* last = child<QSpinBox>(dlg, "Edt_PageLast");
        EXPECT_TRUE(child<QRadioButton>(dlg, "RadioButton_PrintAll")->isChecked());
        EXPECT_FALSE(first->isEnabled());
        EXPECT_FALSE(last->isEnabled());
        child<QRadioButton>(dlg, "RadioButton_PageSet")->click();
        EXPECT_TRUE(first->isEnabled());
        EXPECT_TRUE(last->isEnabled());
        typeInto(first, QStringLiteral("2"));
        typeInto(last, QStringLiteral("7"));
        typeInto(last, QStringLiteral("abc"));
        EXPECT_EQ(last->text(), QStringLiteral("7")); // letters are dropped
        typeInto(last, QString());
        EXPECT_EQ(last->text(), QStringLiteral("1")); // an empty edit is page 1
        typeInto(last, QStringLiteral("5"));
        child<QAbstractButton>(dlg, "OKBtn")->click();
        EXPECT_FALSE(dlg.PageAllCheck());
        EXPECT_EQ(dlg.FirstPage(), 2);
        EXPECT_EQ(dlg.LastPage(), 5);
    }
    {
        // Numbers typed before going back to "すべて" are not used.
        TPrintDlgSX dlg;
        child<QRadioButton>(dlg, "RadioButton_PageSet")->click();
        typeInto(child<QSpinBox>(dlg, "Edt_PageFirst"), QStringLiteral("3"));
        child<QRadioButton>(dlg, "RadioButton_PrintAll")->click();
        child<QAbstractButton>(dlg, "OKBtn")->click();
        EXPECT_TRUE(dlg.PageAllCheck());
        EXPECT_EQ(dlg.FirstPage(), 1);
    }
}

TEST(PrintDialog, ARunOfMonthsIsTakenOnlyWhenTicked) {
    FakeKit kit;
    const struct {
        int given;
        bool tick;
        const char* typed;
        int months;
    } cases[] = {{0, false, nullptr, 0}, {0, true, "12", 12}, {6, false, nullptr, 6},
                 {6, false, "7", 7}, {6, true, nullptr, 0}};
    for (const auto& c : cases) {
        TPrintDlgSX dlg;
        dlg.SetMonths(c.given);
        auto* check = child<QCheckBox>(dlg, "Check_Months");
        auto* box = child<QSpinBox>(dlg, "Edt_Months");
        EXPECT_EQ(check->text(), QStringLiteral("連続する月を印刷"));
        EXPECT_EQ(check->isChecked(), c.given > 0);
        EXPECT_EQ(box->isEnabled(), c.given > 0);
        if (c.tick) check->click();
        if (c.typed) typeInto(box, QString::fromLatin1(c.typed));
        child<QAbstractButton>(dlg, "OKBtn")->click();
        EXPECT_EQ(dlg.Months(), c.months) << c.given << " " << c.tick;
    }
    TPrintDlgSX library(true);
    EXPECT_FALSE(child<QCheckBox>(library, "Check_Months")->isVisibleTo(&library));
}

TEST(PrintDialog, StartPositionIsHiddenForSinglePrintsAndBoundedBySheetCells) {
    FakeKit kit;
    {
        TPrintDlgSX dlg;
        dlg.SetSeatRange(0, 0);
        EXPECT_FALSE(child<QGroupBox>(dlg, "SeatGroup")->isVisibleTo(&dlg));
        child<QAbstractButton>(dlg, "OKBtn")->click();
        EXPECT_EQ(dlg.StartSeatPosX(), 1);
        EXPECT_EQ(dlg.StartSeatPosY(), 1);
    }
    {
        TPrintDlgSX dlg;
        dlg.SetSeatRange(3, 4);
        EXPECT_TRUE(child<QGroupBox>(dlg, "SeatGroup")->isVisibleTo(&dlg));
        auto* x = child<QSpinBox>(dlg, "SpinEdt_SeatX");
        auto* y = child<QSpinBox>(dlg, "SpinEdt_SeatY");
        typeInto(x, QStringLiteral("9"));
        typeInto(y, QStringLiteral("2"));
        EXPECT_EQ(x->text(), QStringLiteral("3"));
        child<QAbstractButton>(dlg, "OKBtn")->click();
        EXPECT_EQ(dlg.StartSeatPosX(), 3);
        EXPECT_EQ(dlg.StartSeatPosY(), 2);
    }
    {
        // The library's variant never shows it.
        TPrintDlgSX dlg(true);
        dlg.SetSeatRange(3, 4);
        EXPECT_FALSE(child<QGroupBox>(dlg, "SeatGroup")->isVisibleTo(&dlg));
    }
}

FakePrinterSpec named(const char* name, uint32_t attributes = 0) {
    FakePrinterSpec s;
    s.Name = QString::fromLatin1(name);
    s.Port = QStringLiteral("usb://") + s.Name;
    s.Attributes = attributes;
    return s;
}

TEST(PrintDialog, ShowsThePrinterAndFollowsItsSetup) {
    FakeKit kit({named("first"), named("hidden", TPrinterDevice::kHidden), named("second")});
    TPrintDlgSX dlg;
    EXPECT_EQ(child<QLabel>(dlg, "Lbl_PrinterName")->text(), QStringLiteral("first"));
    EXPECT_EQ(child<QLabel>(dlg, "Lbl_PrinterPort")->text(), QStringLiteral("usb://first"));
    EXPECT_EQ(child<QLabel>(dlg, "Lbl_PrinterPaper")->text(), QStringLiteral("A4（縦）  100 dpi"));
    child<QRadioButton>(dlg, "RadioButton_PageSet")->click();
    FormDriver driver([](QDialog& setup) {
        EXPECT_EQ(setup.objectName(), QStringLiteral("TQzPrinterSetupDialog"));
        auto* printers = setup.findChild<QComboBox*>(QStringLiteral("PrinterBox"));
        ASSERT_NE(printers, nullptr);
        EXPECT_EQ(printers->count(), 2); // the hidden one is not offered
        printers->setCurrentIndex(1);
        auto* paper = setup.findChild<QComboBox*>(QStringLiteral("PaperBox"));
        paper->setCurrentIndex(paper->findData(11));
        setup.findChild<QComboBox*>(QStringLiteral("OrientationBox"))->setCurrentIndex(1);
        setup.findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->click();
    });
    child<QAbstractButton>(dlg, "Btn_PrintSetting")->click();
    EXPECT_TRUE(driver.drove());
    EXPECT_EQ(child<QLabel>(dlg, "Lbl_PrinterName")->text(), QStringLiteral("second"));
    EXPECT_EQ(child<QLabel>(dlg, "Lbl_PrinterPaper")->text(), QStringLiteral("A5（横）  100 dpi"));
    EXPECT_EQ(QzPrinter().PrinterIndex(), 2);
    // Refilling the labels puts the range back to "すべて".
    EXPECT_TRUE(child<QRadioButton>(dlg, "RadioButton_PrintAll")->isChecked());
}

TEST(PrinterSetup, CancelChangesNothingAndOkChangesPaperAndDirection) {
    FakeKit kit({named("first"), named("second")});
    const TDevMode before = QzPrinter().DevMode();
    for (bool ok : {false, true}) {
        TQzPrinterSetupDialog setup;
        FormDriver driver([ok](QDialog& form) {
            auto* paper = form.findChild<QComboBox*>(QStringLiteral("PaperBox"));
            EXPECT_EQ(paper->currentData().toInt(), 9); // the printer's own paper is shown
            paper->setCurrentIndex(paper->findData(11));
            form.findChild<QComboBox*>(QStringLiteral("OrientationBox"))->setCurrentIndex(1);
            form.findChild<QAbstractButton*>(QString::fromLatin1(ok ? "OKBtn" : "CancelBtn"))
                ->click();
        });
        EXPECT_EQ(setup.Execute(), ok);
        if (!ok) {
            EXPECT_EQ(QzPrinter().DevMode(), before);
        }
    }
    EXPECT_EQ(QzPrinter().PrinterIndex(), 0);
    EXPECT_EQ(QzPrinter().DevMode().PaperSize, 11);
    EXPECT_EQ(QzPrinter().DevMode().Orientation, TDevMode::kLandscape);
    EXPECT_EQ(QzPrinter().PaperSize(), QSize(1480, 2100));
}

TEST(PrinterSetup, WithoutAnyPrinterSaysSoAndCannotBeConfirmed) {
    FakeKit kit({named("hidden", TPrinterDevice::kHidden)});
    TQzPrinterSetupDialog setup;
    FormDriver driver([](QDialog& form) {
        EXPECT_FALSE(form.findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->isEnabled());
        EXPECT_TRUE(
            form.findChild<QLabel*>(QStringLiteral("NoteLabel"))->text().contains("No Printer"));
        form.reject();
    });
    EXPECT_FALSE(setup.Execute());
}

// A document of ten cells, so composition takes ten steps.
void tenCells(DocumentCore& doc) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetXSize(600);
    p.SetYSize(600);
    p.SetXCount(2);
    p.SetYCount(5);
    p.SetXObjSize(200);
    p.SetYObjSize(100);
    auto box = std::make_unique<TPriShape>();
    box->SetMmLeft(0);
    box->SetMmTop(0);
    box->SetMmWidth(40);
    box->SetMmHeight(40);
    doc.AppendObject(std::move(box));
}

TEST(PrintProgress, CancelStopsCompositionAndNothingIsPrinted) {
    FakePrinterSpec spec;
    spec.Papers = {{1001, "sq", "sq", {600, 600}}};
    spec.DefaultPaper = 1001;
    FakeKit kit({spec});
    DocumentCore doc;
    tenCells(doc);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    TPrintProgressDlg progress;
    EXPECT_FALSE(progress.CancelFlg());
    int stepsSeen = 0;
    QString labelAfterCancel;
    // The user presses the cancel button while the third cell is made.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* bar = progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        if (!progress.isVisible() || bar->value() < 2 || progress.CancelFlg()) return;
        stepsSeen = bar->value();
        progress.findChild<QAbstractButton*>(QStringLiteral("CancelBtn"))->click();
        labelAfterCancel = progress.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    });
    poll.start(0);
    EXPECT_FALSE(TPrintService(composer).Print(QzPrinter(), {}, {}, &progress).printed());
    EXPECT_TRUE(progress.CancelFlg());
    EXPECT_GE(stepsSeen, 2);
    EXPECT_LT(stepsSeen, 10);
    EXPECT_EQ(labelAfterCancel, QStringLiteral("取り消し中..."));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(kit.out.jobs.empty());
    EXPECT_FALSE(QzPrinter().Printing());
    EXPECT_TRUE(composer.TempFiles().isEmpty());
}

TEST(PrintProgress, TheWindowCannotBeClosedAwayAndEscapeCancels) {
    TPrintProgressDlg progress;
    progress.start(4);
    progress.close();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(progress.CancelFlg());
    key(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.CancelFlg());
    EXPECT_FALSE(progress.step());
    progress.finish();
    EXPECT_FALSE(progress.isVisible());
}

} // namespace

TEST(PdfFileQuestion, OpensWhereTheLastPdfWentWhileThatFolderIsThere) {
    QTemporaryDir first, second;
    setLastPdfFolder(first.path());
    struct Seen {
        QString folder, proposed;
    } seen;
    // The dialog as the user finds it; then the user's answer.
    auto answer = [&seen](const QString& chosen) {
        return [&seen, chosen](QDialog& form) {
            auto* files = qobject_cast<QFileDialog*>(&form);
            ASSERT_NE(files, nullptr);
            seen.folder = files->directory().absolutePath();
            const QStringList selected = files->selectedFiles();
            seen.proposed = selected.isEmpty() ? QString() : QFileInfo(selected[0]).fileName();
            if (chosen.isEmpty()) {
                files->reject();
            } else {
                files->selectFile(chosen);
                QMetaObject::invokeMethod(files, "accept");
            }
        };
    };
    {
        FormDriver driver(answer(second.filePath("年賀")));
        EXPECT_EQ(askPdfFileName(nullptr, "/somewhere/家族.tda"), second.filePath("年賀.pdf"));
        EXPECT_TRUE(driver.drove());
    }
    EXPECT_EQ(seen.folder, first.path());
    EXPECT_EQ(seen.proposed, QStringLiteral("家族.pdf"));
    EXPECT_EQ(lastPdfFolder(), second.path());
    {
        // Cancelled: the next one still opens where the last PDF went.
        FormDriver driver(answer(QString()));
        EXPECT_EQ(askPdfFileName(nullptr), QString());
    }
    EXPECT_EQ(seen.folder, second.path());
    EXPECT_EQ(seen.proposed, QStringLiteral("calendar.pdf"));
    EXPECT_EQ(lastPdfFolder(), second.path());
    // A folder that is gone is not offered.
    const QString gone = second.path();
    second.remove();
    {
        FormDriver driver(answer(QString()));
        askPdfFileName(nullptr);
    }
    EXPECT_NE(seen.folder, gone);
    EXPECT_TRUE(QFileInfo(seen.folder).isDir()) << seen.folder.toStdString();
    setLastPdfFolder(QString());
}
