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
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(PrtPack, ResolvesEveryExport) {
    for (const char* name : {prtpack::kPrintPreviewDlg, prtpack::kPrintDlg, prtpack::kPrinterSettingDlg}) {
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

} // namespace
