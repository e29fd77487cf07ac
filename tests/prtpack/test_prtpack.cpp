// The print utility library as the program meets it: loaded by name, every
// export resolved, the preview driven like a user, the printer choice file.

#include "FormDriver.h"
#include "printing/PrintPreview.h"
#include "printing/PrinterChoiceFile.h"
#include "printing/QzPrinters.h"
#include "prtpack/PreviewDialog.h"
#include "prtpack/PrtPackApi.h"
#include "platform/ModuleLoader.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A leak found as the module unloads would otherwise stop the run at a
// warning box nobody answers; the counter checks below report it instead.
class NoLeakBox : public ::testing::Environment {
    void SetUp() override { qputenv("VELMORA_NO_LEAK_BOX", "1"); }
};
const auto* const kNoLeakBox = ::testing::AddGlobalTestEnvironment(new NoLeakBox);

TEST(PrtPack, ResolvesEveryExport) {
    for (const char* name : {prtpack::kPrintPreviewDlg, prtpack::kPrintDlg, prtpack::kPrinterSettingDlg,
                             prtpack::kLiveAllocations}) {
        ModuleCall<void (*)()> call(QString::fromLatin1(prtpack::kModule), name);
        EXPECT_TRUE(call) << name;
    }

}

QString statusOf(QDialog& form) {
    return form.findChild<QLabel*>(QStringLiteral("Label1"))->text();
}
bool enabled(QDialog& form, const char* name) {
    return form.findChild<QToolButton*>(QString::fromLatin1(name))->isEnabled();
}

TEST(PrtPack, PreviewFlipsPagesAndAnswersPrintOnlyForItsButton) {
    TPrintPreview store;
    store.SetReference(100, 100, {200, 280});
    store.BeginDoc();
    for (int i = 0; i < 4; ++i) store.NewPage();
    store.EndDoc();
    const QRect margins(10, 10, 10, 10);
    const QPoint paper(220, 300);
    const QStringList none;
    ModuleCall<PrintPreviewDlgFn> call(QString::fromLatin1(prtpack::kModule), prtpack::kPrintPreviewDlg);
    ASSERT_TRUE(call);
    const struct {
        const char* button;
        bool result;
    } cases[] = {{"PrintButton", true}, {"CloseButton", false}, {nullptr, false}};
    for (const auto& c : cases) {
        FormDriver driver([&](QDialog& form) {
            EXPECT_EQ(statusOf(form), QStringLiteral("ページ数 1 / 5"));
            EXPECT_FALSE(enabled(form, "SpeedButton_Prev"));
            form.findChild<QToolButton*>(QStringLiteral("SpeedButton_Last"))->click();
            EXPECT_EQ(statusOf(form), QStringLiteral("ページ数 5 / 5"));
            EXPECT_FALSE(enabled(form, "SpeedButton_Next"));
            EXPECT_FALSE(enabled(form, "SpeedButton_Last"));
            form.findChild<QToolButton*>(QStringLiteral("SpeedButton_Prev"))->click();
            EXPECT_EQ(statusOf(form), QStringLiteral("ページ数 4 / 5"));
            // The page is drawn without an error box.
            form.grab();
            if (c.button)
                form.findChild<QAbstractButton*>(QString::fromLatin1(c.button))->click();
            else
                form.close();
        });
        EXPECT_EQ(moduleTrue(call.fn()(&store, &margins, &paper, 0xFF, kModuleTrue, 0, 0, &none)), c.result);
        EXPECT_TRUE(driver.drove());
    }
}

TEST(PrtPack, OnePageDisablesNavigationAndTheFrameMarksThePrintableArea) {
    TPrintPreview store;
    store.SetReference(100, 100, {200, 280});
    store.BeginDoc();
    store.GetCanvas()->fillRect(0, 0, 200, 280, Qt::black);
    store.EndDoc();
    TfrmPrintPreviewDialog form;
    form.SetPreview(&store);
    form.SetRectColor(0x0000FF);
    form.LayOut({220, 300}, QRect(QPoint(10, 10), QPoint(10, 10)));
    EXPECT_EQ(statusOf(form), QStringLiteral("ページ数 1 / 1"));
    for (const char* b : {"SpeedButton_Top", "SpeedButton_Prev", "SpeedButton_Next", "SpeedButton_Last"})
        EXPECT_FALSE(enabled(form, b)) << b;
    QImage img(220, 300, QImage::Format_RGB32);
    QPainter p(&img);
    form.PaintPage(p, img.size());
    p.end();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));     // outside the printable area
    EXPECT_EQ(img.pixelColor(100, 150), QColor(Qt::black)); // the page inside it
    int frame = 0; // the dotted frame, in the frame colour, on the printable area's edge
    for (int y = 10; y < 290; ++y) frame += img.pixelColor(10, y) == QColor(Qt::red);
    EXPECT_GT(frame, 50);
}

TEST(PrtPack, PrinterChoiceFileIsWrittenCheckedAndApplied) {
    QTemporaryDir dir;
    const QString file = dir.filePath("printer.dat");
    ASSERT_TRUE(printerchoice::write(file, 2));
    EXPECT_EQ(printerchoice::read(file), 2);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(12);
    f.write(QByteArray("\xa7\xff\x00\x00", 4)); // end mark 0xFFA7
    f.close();
    EXPECT_FALSE(printerchoice::read(file));
    ModuleCall<PrinterSettingDlgFn> call(QString::fromLatin1(prtpack::kModule), prtpack::kPrinterSettingDlg);
    ASSERT_TRUE(call);
    const QByteArray name = QFile::encodeName(file);
    EXPECT_FALSE(moduleTrue(call.fn()(name.constData(), 1)));
    EXPECT_FALSE(moduleTrue(call.fn()(name.constData(), 7)));
    // Choosing a printer in the dialog writes its place in the enumeration.
    FormDriver driver([](QDialog& form) {
        auto* list = form.findChild<QListWidget*>(QStringLiteral("PrinterBox"));
        ASSERT_GT(list->count(), 0);
        list->setCurrentRow(list->count() - 1);
        for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
    });
    EXPECT_TRUE(moduleTrue(call.fn()(name.constData(), 0)));
    const auto index = printerchoice::read(file);
    ASSERT_TRUE(index);
    EXPECT_TRUE(moduleTrue(call.fn()(name.constData(), 1)));

}

// Every dialog of the module, answered both ways, with the module held
// loaded around it: nothing of the module's is live before, the form's own
// blocks are while it is open, and every one of them is gone after.
TEST(PrtPack, AllocationCountIsZeroAfterEveryDialog) {
    const QString module = QString::fromLatin1(prtpack::kModule);
    ModuleCall<PrtPackLiveAllocationsFn> live(module, prtpack::kLiveAllocations);
    ModuleCall<PrintPreviewDlgFn> preview(module, prtpack::kPrintPreviewDlg);
    ModuleCall<PrintDlgFn> print(module, prtpack::kPrintDlg);
    ModuleCall<PrinterSettingDlgFn> setting(module, prtpack::kPrinterSettingDlg);
    ASSERT_TRUE(live && preview && print && setting);
    TPrintPreview store;
    store.SetReference(100, 100, {200, 280});
    store.BeginDoc();
    store.NewPage();
    store.EndDoc();
    const QRect margins(10, 10, 10, 10);
    const QPoint paper(220, 300);
    QTemporaryDir dir;
    const QByteArray choice = QFile::encodeName(dir.filePath("printer.dat"));
    const struct {
        const char* what;
        std::function<void()> call;
        const char* button;
    } cases[] = {
        {"preview",
         [&] {
             const QStringList none;
             preview.fn()(&store, &margins, &paper, 0xFF, kModuleTrue, 0, 0, &none);
         },
         "PrintButton"},
        {"preview closed", [&] { preview.fn()(&store, &margins, &paper, 0xFF, kModuleFalse, 4, 4, nullptr); },
         "CloseButton"},
        {"print",
         [&] {
             int32_t first = 1, last = 1, offsets[2] = {3, -2};
             uint8_t all = 1;
             print.fn()(nullptr, &first, &last, &all, offsets);
         },
         "OKBtn"},
        {"print cancelled",
         [&] {
             int32_t first = 1, last = 1, offsets[2] = {0, 0};
             uint8_t all = 1;
             print.fn()(nullptr, &first, &last, &all, offsets);
         },
         "CancelBtn"},
        {"printer choice", [&] { setting.fn()(choice.constData(), 0); }, "OKBtn"},
        {"printer choice cancelled", [&] { setting.fn()(choice.constData(), 0); }, "CancelBtn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(live.fn()(), 0) << c.what;
        int32_t whileOpen = 0;
        FormDriver driver([&](QDialog& form) {
            whileOpen = live.fn()();
            if (auto* list = form.findChild<QListWidget*>(QStringLiteral("PrinterBox"))) list->setCurrentRow(0);
            form.grab();
            auto* b = form.findChild<QAbstractButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(b, nullptr) << c.what;
            b->click();
        });
        c.call();
        EXPECT_TRUE(driver.drove()) << c.what;
        EXPECT_FALSE(driver.leftOpen()) << c.what;
        EXPECT_GT(whileOpen, 0) << c.what;
        EXPECT_EQ(live.fn()(), 0) << c.what << " left blocks behind";
    }
    // Applying a printer choice shows nothing and keeps nothing either.
    EXPECT_TRUE(moduleTrue(setting.fn()(choice.constData(), 1)));
    EXPECT_EQ(live.fn()(), 0);
}

// Three pages: the buttons allow exactly the moves there are.
TEST(PrtPack, NavigationButtonsFollowThePage) {
    TPrintPreview store;
    store.SetReference(100, 100, {200, 280});
    store.BeginDoc();
    store.NewPage();
    store.NewPage();
    store.EndDoc();
    TfrmPrintPreviewDialog form;
    form.SetPreview(&store);
    form.LayOut({220, 300}, QRect(QPoint(10, 10), QPoint(10, 10)));
    struct Step {
        const char* click;
        int page;
        bool top, prev, next, last;
    } steps[] = {
        {nullptr, 1, false, false, true, true},
        {"SpeedButton_Next", 2, true, true, true, true},
        {"SpeedButton_Next", 3, true, true, false, false},
        {"SpeedButton_Prev", 2, true, true, true, true},
        {"SpeedButton_Last", 3, true, true, false, false},
        {"SpeedButton_Top", 1, false, false, true, true},
    };
    for (const Step& s : steps) {
        if (s.click) form.findChild<QToolButton*>(QString::fromLatin1(s.click))->click();
        const QString where = QString::fromLatin1(s.click ? s.click : "start");
        EXPECT_EQ(statusOf(form), QStringLiteral("ページ数 %1 / 3").arg(s.page)) << where.toStdString();
        EXPECT_EQ(form.PageIndex(), s.page - 1);
        EXPECT_EQ(enabled(form, "SpeedButton_Top"), s.top) << where.toStdString();
        EXPECT_EQ(enabled(form, "SpeedButton_Prev"), s.prev) << where.toStdString();
        EXPECT_EQ(enabled(form, "SpeedButton_Next"), s.next) << where.toStdString();
        EXPECT_EQ(enabled(form, "SpeedButton_Last"), s.last) << where.toStdString();
    }
}

// Parked sheet files are shown instead of the store's pages; one that is
// missing leaves the page white, and the caller's store is never changed.
TEST(PrtPack, SheetFilesAreShownWithoutTouchingTheStore) {
    QTemporaryDir dir;
    TMetafileEx sheet(100, 100, {200, 280});
    {
        QPainter p(&sheet);
        p.fillRect(0, 0, 200, 280, Qt::black);
    }
    const QString file = dir.filePath("PTemp0.TMP");
    sheet.SaveToFile(file);
    TPrintPreview store;
    TfrmPrintPreviewDialog form;
    form.SetPreview(&store);
    form.PrintFileList() << file << dir.filePath("PTemp1.TMP");
    form.LayOut({220, 300}, QRect(QPoint(10, 10), QPoint(10, 10)));
    EXPECT_EQ(statusOf(form), QStringLiteral("ページ数 1 / 2"));
    QImage img(220, 300, QImage::Format_RGB32);
    for (int page = 0; page < 2; ++page) {
        QPainter p(&img);
        form.PaintPage(p, img.size());
        p.end();
        EXPECT_EQ(img.pixelColor(100, 150), page == 0 ? QColor(Qt::black) : QColor(Qt::white)) << page;
        form.SpeedButton_NextClick();
    }
    EXPECT_EQ(store.PageCount(), 0);
}

} // namespace
