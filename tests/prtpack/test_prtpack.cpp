// The print utility library as the program meets it: loaded by name, every
// export resolved, the preview driven like a user, the printer choice file.

#include "FormDriver.h"
#include "ThemeContrast.h"
#include "platform/AppFolder.h"
#include "platform/ModuleLoader.h"
#include "printing/CardPaperList.h"
#include "printing/GlabelsCatalogue.h"
#include "printing/PrintPreview.h"
#include "printing/PrinterChoiceFile.h"
#include "printing/QzPrinters.h"
#include "prtpack/PaperNewSetting.h"
#include "prtpack/PreviewDialog.h"
#include "prtpack/PrintPaperSetting.h"
#include "prtpack/PrtPackApi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>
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
                             prtpack::kPrintPaperSettingDlg, prtpack::kPaperNewSettingDlg,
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
        EXPECT_EQ(moduleTrue(call.fn()(&store, &margins, &paper, 0xFF, kModuleTrue, 0, 0, &none, nullptr, nullptr)), c.result);
        EXPECT_TRUE(driver.drove());
    }
}

// What the caller hands over to be checked before printing (a record's
// address problems) is listed over the sheet with its count; nothing to
// check shows no list.
TEST(PrtPack, PreviewListsTheNotesItIsGivenAndNoListWithoutThem) {
    TPrintPreview store;
    store.SetReference(100, 100, {200, 280});
    store.BeginDoc();
    store.EndDoc();
    const QRect margins(10, 10, 10, 10);
    const QPoint paper(220, 300);
    ModuleCall<PrintPreviewDlgFn> call(QString::fromLatin1(prtpack::kModule), prtpack::kPrintPreviewDlg);
    ASSERT_TRUE(call);
    const QStringList given = {QStringLiteral("レコード 2（山田 太郎）: 郵便番号がありません"),
                               QStringLiteral("レコード 5: フォントにない文字: 𠮷")};
    const QStringList empty;
    for (const QStringList* notes : {&given, &empty, static_cast<const QStringList*>(nullptr)}) {
        QStringList listed;
        bool shown = true;
        QString caption;
        FormDriver driver([&](QDialog& form) {
            form.show();
            auto* list = form.findChild<QListWidget*>(QStringLiteral("Notes"));
            ASSERT_NE(list, nullptr);
            shown = list->isVisible();
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            caption = form.findChild<QLabel*>(QStringLiteral("NotesCaption"))->text();
            form.findChild<QAbstractButton*>(QStringLiteral("CloseButton"))->click();
        });
        call.fn()(&store, &margins, &paper, 0xFF, kModuleTrue, 0, 0, nullptr, nullptr, notes);
        ASSERT_TRUE(driver.drove());
        const bool any = notes && !notes->isEmpty();
        EXPECT_EQ(shown, any);
        EXPECT_EQ(listed, any ? *notes : QStringList());
        if (any) {
            EXPECT_EQ(caption, QStringLiteral("印刷の前に確認してください（2件）"));
        }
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
    ModuleCall<PrintPaperSettingDlgFn> cards(module, prtpack::kPrintPaperSettingDlg);
    ModuleCall<PaperNewSettingDlgFn> wizard(module, prtpack::kPaperNewSettingDlg);
    ASSERT_TRUE(live && preview && print && setting && cards && wizard);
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
             preview.fn()(&store, &margins, &paper, 0xFF, kModuleTrue, 0, 0, &none, nullptr, nullptr);
         },
         "PrintButton"},
        {"preview closed", [&] { preview.fn()(&store, &margins, &paper, 0xFF, kModuleFalse, 4, 4, nullptr, nullptr, nullptr); },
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
        {"card paper",
         [&] {
             TPriPaper paper;
             int32_t maker = 0, pos = 0;
             const QByteArray list = QFile::encodeName(
                 applicationFolder() + QStringLiteral("settings/carddata.cdd"));
             cards.fn()(list.constData(), &paper, &maker, &pos, 1, nullptr);
         },
         "OKBtn"},
        {"layout wizard",
         [&] {
             TPriPaper paper;
             paper.SetPaperVec(1);
             paper.SetXCount(2);
             paper.SetYCount(5);
             wizard.fn()(&paper, 0);
         },
         "Btn_Cancel"},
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

// --- the card paper choice ---

namespace {

// Three makers A, B, A of a list written in the code page the program reads.
QString writeCardList(const QTemporaryDir& dir, const QByteArray& text) {
    const QString file = dir.filePath(QStringLiteral("carddata.cdd"));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
    return file;
}

const QByteArray kCards = "A,a1,1,0,1,2100,2970,110,140,110,140,0,0,5,2,550,910\r\n"
                          "B,b1,4,0,1,2100,2970,100,110,120,130,5,6,2,5,910,550\r\n"
                          "B,b2,4,0,1,2100,2970,216,186,216,186,0,0,6,2,423,864\r\n"
                          "A,a2,1,0,1,2100,2970,0,0,0,0,0,0,2,2,400,400\r\n";

// The catalogue folder gLabels would install, with one sheet in it.
struct Catalogue {
    Catalogue() {
        QFile sizes(dir.filePath(QStringLiteral("paper-sizes.xml")));
        if (sizes.open(QIODevice::WriteOnly))
            sizes.write("<Glabels-paper-sizes><Paper-size id=\"A4\" width=\"210mm\" "
                        "height=\"297mm\"/></Glabels-paper-sizes>");
        QFile t(dir.filePath(QStringLiteral("acme-templates.xml")));
        if (t.open(QIODevice::WriteOnly))
            t.write("<Glabels-templates><Template brand=\"Acme\" part=\"L8\" size=\"A4\">"
                    "<Label-rectangle id=\"0\" width=\"99.1mm\" height=\"67.7mm\">"
                    "<Layout nx=\"2\" ny=\"4\" x0=\"4.6mm\" y0=\"13mm\" dx=\"101.6mm\" dy=\"67.7mm\"/>"
                    "</Label-rectangle></Template></Glabels-templates>");
        qputenv("VELMORA_GLABELS_TEMPLATES", dir.path().toUtf8());
    }
    ~Catalogue() { qputenv("VELMORA_GLABELS_TEMPLATES", QByteArray("/nonexistent")); }
    QTemporaryDir dir;
};

// Without a catalogue of its own a test must not see the machine's.
class NoMachineCatalogue : public ::testing::Environment {
    void SetUp() override { qputenv("VELMORA_GLABELS_TEMPLATES", "/nonexistent"); }
};
const auto* const kNoMachineCatalogue = ::testing::AddGlobalTestEnvironment(new NoMachineCatalogue);

QAbstractButton* button(QDialog& form, const char* name) {
    return form.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

} // namespace

TEST(PrtPackCardPaper, AStoredPositionBeyondTheListFallsBackAndOkHandsTheTurnedPaperOver) {
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(writeCardList(dir, kCards));
    ModuleCall<PrintPaperSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                            prtpack::kPrintPaperSettingDlg);
    ASSERT_TRUE(call);
    TPriPaper paper;
    int32_t maker = 7, pos = 9;
    FormDriver driver([](QDialog& form) {
        auto* makers = form.findChild<QComboBox*>(QStringLiteral("ComboBox_Maker"));
        auto* papers = form.findChild<QListWidget*>(QStringLiteral("PaperBox"));
        // Makers A, B, A are three entries; position 7 is the first.
        ASSERT_EQ(makers->count(), 3);
        EXPECT_EQ(makers->currentIndex(), 0);
        EXPECT_EQ(papers->currentRow(), 0);
        EXPECT_EQ(papers->count(), 1);
        makers->setCurrentIndex(1);
        QMetaObject::invokeMethod(makers, "activated", Q_ARG(int, 1));
        ASSERT_EQ(papers->count(), 2);
        papers->setCurrentRow(0);
        form.grab();
        button(form, "OKBtn")->click();
    });
    ASSERT_TRUE(moduleTrue(call.fn()(file.constData(), &paper, &maker, &pos, 1, nullptr)));
    EXPECT_TRUE(driver.drove());
    EXPECT_EQ(maker, 1);
    EXPECT_EQ(pos, 0);
    // b1 taken for a portrait document: turned a quarter.
    EXPECT_EQ(paper.PaperVec(), 1);
    EXPECT_EQ(paper.ScreenVec(), 0);
    EXPECT_EQ(paper.LeftSpace(), 130);
    EXPECT_EQ(paper.TopSpace(), 100);
    EXPECT_EQ(paper.RightSpace(), 110);
    EXPECT_EQ(paper.BottomSpace(), 120);
    EXPECT_EQ(paper.XSpace(), 6);
    EXPECT_EQ(paper.YSpace(), 5);
    EXPECT_EQ(paper.XCount(), 5);
    EXPECT_EQ(paper.YCount(), 2);
    EXPECT_EQ(paper.XObjSize(), 550);
    EXPECT_EQ(paper.YObjSize(), 910);
    EXPECT_EQ(paper.CateGoryNum(), 4);
}

TEST(PrtPackCardPaper, CancelOrCloseChangesNothing) {
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(writeCardList(dir, kCards));
    ModuleCall<PrintPaperSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                            prtpack::kPrintPaperSettingDlg);
    ASSERT_TRUE(call);
    for (bool close : {false, true}) {
        TPriPaper paper;
        paper.SetXCount(3);
        int32_t maker = 2, pos = 1;
        FormDriver driver([&](QDialog& form) {
            auto* papers = form.findChild<QListWidget*>(QStringLiteral("PaperBox"));
            EXPECT_EQ(papers->currentItem()->text(), QStringLiteral("a2"));
            if (close) form.close();
            else button(form, "CancelBtn")->click();
        });
        EXPECT_FALSE(moduleTrue(call.fn()(file.constData(), &paper, &maker, &pos, 0, nullptr)));
        EXPECT_EQ(maker, 2);
        EXPECT_EQ(pos, 1);
        EXPECT_EQ(paper.XCount(), 3);
    }
}

TEST(PrtPackCardPaper, AMissingOrDamagedListIsToldAndNothingIsChosen) {
    QTemporaryDir dir;
    ModuleCall<PrintPaperSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                            prtpack::kPrintPaperSettingDlg);
    ASSERT_TRUE(call);
    const QString missing = dir.filePath(QStringLiteral("carddata.cdd"));
    const struct {
        const char* what;
        QByteArray content; // empty: no file
        QString says;
    } cases[] = {
        {"missing", {}, missing},
        {"damaged", "M,P,1,0,1,2100,2970,0,0,0,0,0,0,2,x,910,550\r\n", QStringLiteral("1 行目の 15 番目")},
        {"no paper", "just words\r\n", QStringLiteral("用紙がありません")},
    };
    for (const auto& c : cases) {
        if (!c.content.isEmpty()) writeCardList(dir, c.content);
        const QByteArray file = QFile::encodeName(missing);
        TPriPaper paper;
        int32_t maker = 0, pos = 0;
        QString told;
        FormDriver driver([&](QDialog& box) {
            EXPECT_EQ(box.objectName(), QStringLiteral("NoCardPaper")) << c.what;
            for (QLabel* l : box.findChildren<QLabel*>())
                told += l->text();
            box.done(0);
        });
        EXPECT_FALSE(moduleTrue(call.fn()(file.constData(), &paper, &maker, &pos, 1, nullptr)))
            << c.what;
        EXPECT_TRUE(driver.drove()) << c.what;
        EXPECT_TRUE(told.contains(c.says)) << c.what << ": " << told.toStdString();
        EXPECT_EQ(paper.XCount(), 0) << c.what;
    }
}

TEST(PrtPackCardPaper, TheCatalogueIsOfferedBesideADamagedListWhichIsNamed) {
    Catalogue catalogue;
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(
        writeCardList(dir, "M,P,1,0,1,2100,2970,0,0,0,0,0,0,2,x,910,550\r\n"));
    ModuleCall<PrintPaperSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                            prtpack::kPrintPaperSettingDlg);
    ASSERT_TRUE(call);
    TPriPaper paper;
    int32_t maker = 0, pos = 0;
    FormDriver driver([](QDialog& form) {
        auto* makers = form.findChild<QComboBox*>(QStringLiteral("ComboBox_Maker"));
        ASSERT_EQ(makers->count(), 1);
        EXPECT_EQ(makers->itemText(0), QStringLiteral("Acme (gLabels)"));
        auto* note = form.findChild<QLabel*>(QStringLiteral("Note"));
        EXPECT_TRUE(note->text().contains(QStringLiteral("1 行目の 15 番目"))) << note->text().toStdString();
        button(form, "OKBtn")->click();
    });
    ASSERT_TRUE(moduleTrue(call.fn()(file.constData(), &paper, &maker, &pos, 1, nullptr)));
    EXPECT_EQ(paper.XCount(), 2);
    EXPECT_EQ(paper.YCount(), 4);
    EXPECT_EQ(paper.XObjSize(), 991);
    EXPECT_EQ(paper.YObjSize(), 677);
    EXPECT_EQ(paper.XSpace(), 25);
    EXPECT_EQ(paper.LeftSpace(), 46);
    EXPECT_EQ(paper.TopSpace(), 130);
}

TEST(PrtPackCardPaper, TheSheetPreviewDrawsEveryCell) {
    QTemporaryDir dir;
    TPrintPaperSetDlg form;
    form.SetVec(1);
    ASSERT_TRUE(form.LoadFile(writeCardList(dir, kCards), {}));
    form.SelectPositions(0, 0); // a1, business cards, turned upright: 2 across, 5 down
    QImage img(300, 400, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPainter p(&img);
    form.PaintSheet(p, img.rect());
    p.end();
    // Count the cells across through the first row and down the first column.
    auto runs = [&](bool across, int fixed) {
        int n = 0;
        bool in = false;
        const int len = across ? img.width() : img.height();
        for (int i = 0; i < len; ++i) {
            const QColor c = across ? img.pixelColor(i, fixed) : img.pixelColor(fixed, i);
            const bool cell = c == QColor(0xEE, 0xF4, 0xFF);
            n += cell && !in;
            in = cell;
        }
        return n;
    };
    const TPriPaper& o = form.PaperObj();
    const double scale = 390.0 / 2970; // the sheet is 390 pixels high
    const int firstRowY = 5 + int((o.TopSpace() + o.YObjSize() / 2) * scale);
    const int firstColumnX = int((300 - 2100 * scale) / 2 + (o.LeftSpace() + o.XObjSize() / 2) * scale);
    EXPECT_EQ(runs(true, firstRowY), 2);
    EXPECT_EQ(runs(false, firstColumnX), 5);
}

TEST(PrtPackCardPaper, ThePreviewOutlinesEveryCellOfACardSheetDotted) {
    // 2 x 5 cards of 91 x 55 mm on A4 from 14 / 11 mm, shown 420 x 594.
    TPriPaper cards;
    cards.SetPaperVec(1);
    cards.SetXSize(2100);
    cards.SetYSize(2970);
    cards.SetLeftSpace(140);
    cards.SetTopSpace(110);
    cards.SetXCount(2);
    cards.SetYCount(5);
    cards.SetXObjSize(910);
    cards.SetYObjSize(550);
    TPrintPreview store;
    store.SetReference(100, 100, {100, 100});
    store.BeginDoc();
    store.EndDoc();
    TfrmPrintPreviewDialog form;
    form.SetPreview(&store);
    form.SetOnePaper(false);
    form.SetCardPaper(cards);
    form.LayOut({420, 594}, QRect());
    QImage img(420, 594, QImage::Format_RGB32);
    QPainter p(&img);
    form.PaintPage(p, img.size());
    p.end();
    const QColor line(0x80, 0x80, 0x80);
    // Down the left cut (x = 14 mm = 28 px) and along the top of row 4
    // (y = 11 + 4 x 55 mm = 231 mm = 462 px): dotted, so about every third dot.
    int left = 0, row4 = 0;
    for (int y = 22; y < 572; ++y) left += img.pixelColor(28, y) == line;
    for (int x = 28; x < 392; ++x) row4 += img.pixelColor(x, 462) == line;
    EXPECT_GT(left, 150);
    EXPECT_GT(row4, 100);
    // Inside a card there is no line.
    int inside = 0;
    for (int x = 40; x < 200; ++x) inside += img.pixelColor(x, 300) == line;
    EXPECT_EQ(inside, 0);
}

// --- the layout wizard ---

namespace {

QLineEdit* edit(QDialog& form, const char* name) {
    return form.findChild<QLineEdit*>(QString::fromLatin1(name));
}

void choosePaper(TNewTempLateDlg& form, const QString& name) {
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    const int i = combo->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    combo->setCurrentIndex(i);
    form.ComboBox1Change();
}

} // namespace

TEST(PrtPackWizard, APaperOfTheListTakesItsSizeInEitherDirection) {
    {
        TNewTempLateDlg form;
        choosePaper(form, QStringLiteral("Letter"));
        EXPECT_FALSE(edit(form, "Edit1_Long")->isEnabled());
        form.Btn_NextClick();
        EXPECT_EQ(form.Page(), 1);
        EXPECT_EQ(edit(form, "Edit2_ObjLongSize")->text(), QStringLiteral("279.4"));
        EXPECT_EQ(edit(form, "Edit2_ObjSideSize")->text(), QStringLiteral("215.9"));
        form.Btn_NextClick();
        EXPECT_EQ(form.TempPaper().XObjSize(), 2159);
        EXPECT_EQ(form.TempPaper().YObjSize(), 2794);
        EXPECT_EQ(form.TempPaper().PaperVec(), 1);
        EXPECT_EQ(form.TempPaper().ScreenVec(), 1);
    }
    {
        TNewTempLateDlg form;
        choosePaper(form, QStringLiteral("A4"));
        form.findChild<QRadioButton*>(QStringLiteral("Radio_Landscape"))->click();
        EXPECT_EQ(edit(form, "Edit1_Long")->text(), QStringLiteral("210.0"));
        EXPECT_EQ(edit(form, "Edit1_Side")->text(), QStringLiteral("297.0"));
        form.Btn_NextClick();
        form.Btn_NextClick();
        EXPECT_EQ(form.TempPaper().PaperVec(), 0);
        EXPECT_EQ(form.TempPaper().XSize(), 2100);
        EXPECT_EQ(form.TempPaper().YSize(), 2970);
        EXPECT_EQ(form.TempPaper().ScreenVec(), 0);
    }
}

TEST(PrtPackWizard, TheGridPageStoresRowsColumnsSizesAndClearsForOneCell) {
    TNewTempLateDlg form;
    choosePaper(form, QStringLiteral("A4"));
    form.Btn_NextClick();
    auto* rows = form.findChild<QSpinBox*>(QStringLiteral("SpinEdit2_LongCount"));
    auto* columns = form.findChild<QSpinBox*>(QStringLiteral("SpinEdit2_SideCount"));
    EXPECT_FALSE(edit(form, "Edit2_TopSpace")->isEnabled());
    rows->setValue(2);
    columns->setValue(5);
    EXPECT_TRUE(edit(form, "Edit2_TopSpace")->isEnabled());
    edit(form, "Edit2_ObjLongSize")->setText(QStringLiteral("55.0"));
    edit(form, "Edit2_ObjSideSize")->setText(QStringLiteral("35.0"));
    edit(form, "Edit2_TopSpace")->setText(QStringLiteral("11"));
    edit(form, "Edit2_LeftSpace")->setText(QStringLiteral("14.05"));
    edit(form, "Edit2_ObjSideSpace")->setText(QStringLiteral("99999")); // beyond a metre
    // Back to one cell: gaps and margins are cleared and locked.
    rows->setValue(1);
    columns->setValue(1);
    EXPECT_EQ(edit(form, "Edit2_TopSpace")->text(), QStringLiteral("0"));
    EXPECT_FALSE(edit(form, "Edit2_ObjLongSpace")->isEnabled());
    rows->setValue(2);
    columns->setValue(5);
    edit(form, "Edit2_TopSpace")->setText(QStringLiteral("11"));
    edit(form, "Edit2_LeftSpace")->setText(QStringLiteral("14.05"));
    edit(form, "Edit2_ObjSideSpace")->setText(QStringLiteral("99999"));
    {
        // A metre between cells runs off the sheet: refused, the gap kept
        // at the limit the box allows.
        FormDriver driver([](QDialog& box) { box.done(0); });
        form.Btn_NextClick();
        EXPECT_TRUE(driver.drove());
    }
    EXPECT_EQ(form.Page(), 1);
    EXPECT_EQ(edit(form, "Edit2_ObjSideSpace")->text(), QStringLiteral("1000.0"));
    edit(form, "Edit2_ObjSideSpace")->setText(QStringLiteral("2.5"));
    form.Btn_NextClick();
    EXPECT_EQ(form.Page(), 2);
    const TPriPaper& p = form.TempPaper();
    EXPECT_EQ(p.YCount(), 2);
    EXPECT_EQ(p.XCount(), 5);
    EXPECT_EQ(p.YObjSize(), 550);
    EXPECT_EQ(p.XObjSize(), 350);
    EXPECT_EQ(p.TopSpace(), 110);
    EXPECT_EQ(p.LeftSpace(), 140);
    EXPECT_EQ(p.XSpace(), 25);
    // The preview draws the sheet and its ten cells without trouble.
    QImage img(280, 380, QImage::Format_RGB32);
    QPainter painter(&img);
    form.PaintPreview(painter, img.rect());
}

namespace {

// The grid page of an A5 portrait sheet (148 x 210 mm) with these figures.
void fillA5Grid(TNewTempLateDlg& form, int rows, int columns, const char* down, const char* across,
                const char* gapDown, const char* gapAcross, const char* top, const char* left) {
    choosePaper(form, QStringLiteral("A5"));
    form.Btn_NextClick();
    ASSERT_EQ(form.Page(), 1);
    form.findChild<QSpinBox*>(QStringLiteral("SpinEdit2_LongCount"))->setValue(rows);
    form.findChild<QSpinBox*>(QStringLiteral("SpinEdit2_SideCount"))->setValue(columns);
    const std::pair<const char*, const char*> boxes[] = {
        {"Edit2_ObjLongSize", down},     {"Edit2_ObjSideSize", across},
        {"Edit2_ObjLongSpace", gapDown}, {"Edit2_ObjSideSpace", gapAcross},
        {"Edit2_TopSpace", top},         {"Edit2_LeftSpace", left}};
    for (const auto& [name, text] : boxes)
        edit(form, name)->setText(QString::fromLatin1(text));
}

} // namespace

TEST(PrtPackWizard, ALayoutThatRunsOffTheSheetIsRefusedSayingWhereAndKeepsTheFigures) {
    const struct {
        const char* what;
        int rows, columns;
        const char *down, *across, *gapDown, *gapAcross, *top, *left;
        const char* says; // empty: accepted
    } cases[] = {
        {"fits exactly", 3, 2, "70", "74", "0", "0", "0", "0", ""},
        {"fits with margins and gaps", 3, 2, "68", "70", "1", "2", "2", "6", ""},
        {"too tall", 8, 2, "33.9", "70", "0", "0", "13", "4",
         "ラベルが用紙に収まりません：縦 284.2mm > 210.0mm"},
        {"too wide", 3, 3, "33.9", "70", "0", "0", "0", "0",
         "ラベルが用紙に収まりません：横 210.0mm > 148.0mm"},
        {"both ways", 8, 3, "33.9", "70", "0", "0", "13", "0",
         "縦 284.2mm > 210.0mm、横 210.0mm > 148.0mm"},
        {"the top margin pushes it over", 3, 2, "70", "74", "0", "0", "0.1", "0",
         "縦 210.1mm > 210.0mm"},
        {"the left margin pushes it over", 3, 2, "70", "74", "0", "0", "0", "0.1",
         "横 148.1mm > 148.0mm"},
        {"a gap pushes it over", 3, 2, "70", "74", "0", "0.1", "0", "0", "横 148.1mm > 148.0mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TNewTempLateDlg form;
        fillA5Grid(form, c.rows, c.columns, c.down, c.across, c.gapDown, c.gapAcross, c.top,
                   c.left);
        QString told, title;
        FormDriver driver([&](QDialog& box) {
            title = box.windowTitle();
            for (QLabel* l : box.findChildren<QLabel*>())
                told += l->text();
            box.done(0);
        });
        form.Btn_NextClick();
        QApplication::processEvents();
        const bool refused = *c.says != '\0';
        EXPECT_EQ(driver.drove(), refused);
        EXPECT_EQ(form.Page(), refused ? 1 : 2);
        if (!refused) {
            EXPECT_EQ(form.TempPaper().YCount(), c.rows);
            EXPECT_EQ(form.TempPaper().XCount(), c.columns);
            continue;
        }
        EXPECT_EQ(title, QStringLiteral("用紙設定"));
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.says))) << told.toStdString();
        // Only the way that does not fit is named.
        const bool tooTall = told.contains(QStringLiteral("縦 ")),
                   tooWide = told.contains(QStringLiteral("横 "));
        EXPECT_EQ(tooTall, QString::fromUtf8(c.says).contains(QStringLiteral("縦 ")));
        EXPECT_EQ(tooWide, QString::fromUtf8(c.says).contains(QStringLiteral("横 ")));
        // What the user typed is still there to correct.
        EXPECT_EQ(form.findChild<QSpinBox*>(QStringLiteral("SpinEdit2_LongCount"))->value(),
                  c.rows);
        EXPECT_EQ(edit(form, "Edit2_ObjLongSize")->text(), QString::fromLatin1(c.down));
        EXPECT_EQ(edit(form, "Edit2_TopSpace")->text(), QString::fromLatin1(c.top));
        EXPECT_EQ(edit(form, "Edit2_ObjSideSpace")->text(), QString::fromLatin1(c.gapAcross));
    }
}

TEST(PrtPackWizard, ThePreviewShowsTheWholeSheetAndTheCellsThatRunOffIt) {
    // 8 rows of 33.9 mm from 13 mm on a 210 mm sheet: the last two rows are
    // off it; 2 columns of 70 mm fit.
    const struct {
        int rows;
        const char* top;
        int onSheet, offSheet;
    } cases[] = {{8, "13", 5, 3}, {6, "0", 6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        TNewTempLateDlg form;
        fillA5Grid(form, c.rows, 2, "33.9", "70", "0", "0", c.top, "4");
        QImage img(280, 380, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter painter(&img);
        form.PaintPreview(painter, img.rect());
        painter.end();
        // Down through the middle of the first column: every row is there,
        // in the colour of a cell on the sheet or one off it.
        int x = -1;
        for (int i = 0; i < img.width() && x < 0; ++i)
            if (img.pixel(i, img.height() / 4) == TNewTempLateDlg::kCell) x = i + 5;
        ASSERT_GE(x, 0);
        int on = 0, off = 0;
        QRgb last = 0;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb px = img.pixel(x, y);
            if (px != last) {
                on += px == TNewTempLateDlg::kCell;
                off += px == TNewTempLateDlg::kOffSheetCell;
            }
            last = px;
        }
        EXPECT_EQ(on, c.onSheet);
        EXPECT_EQ(off, c.offSheet);
        // Nothing is cut: the frame's grey is left above and below it all.
        EXPECT_EQ(img.pixel(x, 1), QColor(Qt::gray).rgb());
        EXPECT_EQ(img.pixel(x, img.height() - 2), QColor(Qt::gray).rgb());
    }
}

TEST(PrtPackWizard, InchesAndBackAndChangeModeOpensOnTheGrid) {
    TNewTempLateDlg form;
    choosePaper(form, QStringLiteral("A4"));
    EXPECT_EQ(edit(form, "Edit1_Side")->text(), QStringLiteral("210.0"));
    form.Button_InchClick();
    EXPECT_EQ(edit(form, "Edit1_Side")->text(), QStringLiteral("8.27"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Button_Inch"))->text(), QStringLiteral("Inch"));
    form.Button_InchClick();
    EXPECT_EQ(edit(form, "Edit1_Side")->text(), QStringLiteral("210"));

    ModuleCall<PaperNewSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                          prtpack::kPaperNewSettingDlg);
    ASSERT_TRUE(call);
    TPriPaper paper;
    paper.SetPaperVec(1);
    paper.SetXSize(2100);
    paper.SetYSize(2970);
    paper.SetXCount(2);
    paper.SetYCount(5);
    paper.SetXObjSize(910);
    paper.SetYObjSize(550);
    // Mode 2 shows nothing.
    EXPECT_FALSE(moduleTrue(call.fn()(&paper, 2)));
    for (bool finish : {false, true}) {
        FormDriver driver([&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("新規テンプレート作成"));
            EXPECT_EQ(form.findChild<QSpinBox*>(QStringLiteral("SpinEdit2_SideCount"))->value(), 2);
            EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("Btn_Before"))->isVisible());
            edit(form, "Edit2_ObjLongSize")->setText(QStringLiteral("42.3"));
            auto* next = form.findChild<QPushButton*>(QStringLiteral("Btn_Next"));
            next->click();
            EXPECT_EQ(next->text(), QStringLiteral("完了"));
            if (finish) next->click();
            else form.findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        EXPECT_EQ(moduleTrue(call.fn()(&paper, 1)), finish);
        EXPECT_TRUE(driver.drove());
        EXPECT_EQ(paper.YObjSize(), finish ? 423 : 550);
        EXPECT_EQ(paper.XCount(), 2);
    }
}

// The sheet point (sheet pixels at 100 %) under a point of the preview's
// scrolling viewport.
static QPointF sheetUnder(TfrmPrintPreviewDialog& form, QSize paper, QPoint at) {
    QScrollArea* s = form.ScrollArea();
    QWidget* page = form.PageWidget();
    const QPoint onPage =
        at + QPoint(s->horizontalScrollBar()->value(), s->verticalScrollBar()->value()) - page->pos();
    return QPointF(onPage.x() * double(paper.width()) / page->width(),
                   onPage.y() * double(paper.height()) / page->height());
}

TEST(PrtPack, PreviewStartsFittedAndZoomsAroundTheMouse) {
    TPrintPreview store;
    store.SetReference(100, 100, {600, 560});
    store.BeginDoc();
    store.GetCanvas()->fillRect(0, 0, 300, 560, Qt::black); // left half black
    store.EndDoc();
    TfrmPrintPreviewDialog form;
    form.SetPreview(&store);
    form.show();
    form.resize(900, 700);
    const QSize paper(600, 560);
    form.LayOut(paper, QRect());
    QApplication::processEvents();
    // Fitted: the whole sheet in the window, its shape kept.
    const QSize view = form.ScrollArea()->viewport()->size();
    QWidget* page = form.PageWidget();
    EXPECT_TRUE(form.Fitting());
    EXPECT_LE(page->height(), view.height());
    EXPECT_GE(page->height(), view.height() - 60);
    EXPECT_NEAR(page->width(), page->height() * 600.0 / 560.0, 1.0);
    // The black half is drawn to the middle of the sheet at the zoom.
    const QImage shot = page->grab().toImage();
    EXPECT_EQ(shot.pixelColor(page->width() / 4, page->height() / 2), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(page->width() * 3 / 4, page->height() / 2), QColor(Qt::white));
    const int fitted = form.ZoomPercent();

    // Zoomed in until the sheet is larger than the window both ways, Ctrl
    // with the wheel zooms on in steps, and the sheet point under the mouse
    // stays under it (within a pixel of the smaller zoom).
    const std::vector<int> steps{25, 33, 50, 67, 75, 100, 125, 150, 200, 250, 300, 400, 500, 600, 800};
    for (int i = 0; i < 4 && (page->width() <= form.ScrollArea()->viewport()->width() ||
                              page->height() <= form.ScrollArea()->viewport()->height());
         ++i) {
        form.ZoomStep(1);
        QApplication::processEvents();
    }
    ASSERT_GT(page->width(), form.ScrollArea()->viewport()->width());
    ASSERT_GT(page->height(), form.ScrollArea()->viewport()->height());
    const auto start = std::find(steps.begin(), steps.end(), form.ZoomPercent());
    ASSERT_NE(start, steps.end());
    ASSERT_LT(start + 3, steps.end());
    const QPoint mouse(300, 250);
    const QPointF before = sheetUnder(form, paper, mouse);
    for (int notch : {120, 120, 120, -120, -120}) {
        QWheelEvent e(mouse, form.ScrollArea()->viewport()->mapToGlobal(mouse), QPoint(),
                      QPoint(0, notch), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.ScrollArea()->viewport(), &e);
        const QPointF after = sheetUnder(form, paper, mouse);
        EXPECT_NEAR(after.x(), before.x(), 2) << form.ZoomPercent();
        EXPECT_NEAR(after.y(), before.y(), 2) << form.ZoomPercent();
    }
    // Three steps in and two out: one step above where the wheel started.
    EXPECT_FALSE(form.Fitting());
    EXPECT_EQ(form.ZoomPercent(), *(start + 1));
    EXPECT_EQ(page->width(), 600 * *(start + 1) / 100);
    // The steps end at 800 % and 25 %; 全体表示 fits again.
    for (int i = 0; i < 20; ++i) form.ZoomStep(1);
    EXPECT_EQ(form.ZoomPercent(), 800);
    for (int i = 0; i < 20; ++i) form.ZoomStep(-1);
    EXPECT_EQ(form.ZoomPercent(), 25);
    form.findChild<QToolButton*>(QStringLiteral("FitButton"))->click();
    EXPECT_TRUE(form.Fitting());
    EXPECT_EQ(form.ZoomPercent(), fitted);
}

// --- under the desktop's palettes ---

TEST(PrtPackTheme, ThePaperDialogsReadUnderLightAndDarkPalettes) {
    Catalogue catalogue;
    for (const theme::Theme& t : theme::themes()) {
        SCOPED_TRACE(t.name);
        const theme::ThemeScope scope(t.palette);
        const QString suffix = QLatin1Char('-') + QLatin1String(t.name);
        {
            // A damaged line beside the catalogue: the note under the lists
            // says so, in a warning's colour.
            QTemporaryDir dir;
            TPrintPaperSetDlg form;
            form.SetVec(1);
            ASSERT_TRUE(form.LoadFile(
                writeCardList(dir, kCards + "M,P,1,0,1,2100,2970,0,0,0,0,0,0,2,x,910,550\r\n"),
                glabels::defaultFolders()));
            form.SelectPositions(1, 0);
            form.show();
            ASSERT_TRUE(form.findChild<QLabel*>(QStringLiteral("Note"))->isVisible());
            theme::expectReadable(form, QStringLiteral("paper-choice") + suffix);
        }
        {
            TNewTempLateDlg form;
            form.show();
            theme::expectReadable(form, QStringLiteral("layout-sheet") + suffix);
            form.Btn_NextClick();
            theme::expectReadable(form, QStringLiteral("layout-grid") + suffix);
        }
        {
            TNewTempLateDlg form;
            form.show();
            fillA5Grid(form, 8, 3, "33.9", "70", "0", "0", "13", "0");
            theme::expectReadable(form, QStringLiteral("layout-overflow") + suffix);
        }
    }
}

TEST(PrtPackCardPaper, TheUsersLayoutsFollowTheListAndTheDocumentsOwnIsChosen) {
    Catalogue catalogue;
    QTemporaryDir dir;
    const QString list = writeCardList(dir, kCards);
    const QString user = dir.filePath(QStringLiteral("usercarddata.cdd"));
    TPriPaper made; // 2 x 4 cells of 90 x 60 mm on a portrait A4
    made.SetPaperVec(1);
    made.SetScreenVec(1);
    made.SetXSize(2100);
    made.SetYSize(2970);
    made.SetXCount(2);
    made.SetYCount(4);
    made.SetXObjSize(900);
    made.SetYObjSize(600);
    made.SetTopSpace(100);
    made.SetLeftSpace(100);
    cardpaper::addUserLayout(user, made);
    const struct {
        const char* what;
        QString userFile;
        int makers; // A, B, A, then the user's, then the catalogue's
        bool offered;
    } cases[] = {
        {"no user list", QString(), 4, false},
        {"a user list not made yet", dir.filePath(QStringLiteral("none.cdd")), 4, false},
        {"the user's list", user, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPrintPaperSetDlg form;
        form.SetVec(1);
        ASSERT_TRUE(form.LoadFile(list, glabels::defaultFolders(), c.userFile));
        EXPECT_TRUE(form.Problems().isEmpty()) << form.Problems().join(' ').toStdString();
        auto* makers = form.findChild<QComboBox*>(QStringLiteral("ComboBox_Maker"));
        ASSERT_EQ(makers->count(), c.makers);
        EXPECT_EQ(makers->itemText(c.makers - 1), QStringLiteral("Acme (gLabels)"));
        EXPECT_EQ(form.SelectLayout(made), c.offered);
        if (!c.offered) continue;
        EXPECT_EQ(form.MakerIndex(), 3);
        EXPECT_EQ(makers->currentText(), QStringLiteral("ユーザー定義"));
        EXPECT_EQ(form.findChild<QListWidget*>(QStringLiteral("PaperBox"))->currentItem()->text(),
                  cardpaper::layoutName(made));
        // What OK hands over is the layout as it was made.
        EXPECT_TRUE(cardpaper::sameLayout(form.PaperObj(), made));
        EXPECT_EQ(form.PaperObj().XCount(), 2);
        EXPECT_EQ(form.PaperObj().TopSpace(), 100);
    }
    // A damaged user list is named, and the other papers are still offered.
    QFile damaged(user);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("M,P,1,0,1,2100,2970,0,0,0,0,0,0,2,x,910,550\r\n");
    damaged.close();
    TPrintPaperSetDlg form;
    ASSERT_TRUE(form.LoadFile(list, {}, user));
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("ComboBox_Maker"))->count(), 3);
    EXPECT_TRUE(form.Problems().join(' ').contains(QStringLiteral("1 行目の 15 番目")));
}
