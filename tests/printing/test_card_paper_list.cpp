// The card paper list and gLabels' sheet catalogue: what a line or a
// template becomes, what is skipped, and what is refused.

#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "printing/CardPaperList.h"
#include "printing/GlabelsCatalogue.h"
#include "printing/PrinterShift.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kLine = "M,P,1,0,1,2100,2970,100,110,120,130,5,6,2,5,910,550";

std::vector<int> figures(const TPriPaper& p) {
    std::vector<int> v;
    for (int i = 0; i < TPriPaper::kPropertyCount; ++i)
        v.push_back(p.Get(i));
    return v;
}

} // namespace

TEST(CardPaperList, ASeventeenFieldLineIsOnePaperOfItsMaker) {
    const TCardPaperList list = cardpaper::parse(kLine);
    ASSERT_EQ(list.Units.size(), 1u);
    EXPECT_EQ(list.Units[0].Maker, QStringLiteral("M"));
    EXPECT_EQ(list.Units[0].Names, QStringList{QStringLiteral("P")});
    // Category, sub-category (not in the file), direction, flag, sheet,
    // margins, gaps, counts, cell.
    EXPECT_EQ(figures(list.Units[0].Papers.at(0)),
              (std::vector<int>{1, 0, 0, 1, 2100, 2970, 100, 110, 120, 130, 5, 6, 2, 5, 910, 550}));
}

TEST(CardPaperList, APortraitDocumentTakesThePaperTurnedAQuarter) {
    const TPriPaper turned =
        cardpaper::turnToPortrait(cardpaper::parse(kLine).Units.at(0).Papers.at(0));
    EXPECT_EQ(figures(turned),
              (std::vector<int>{1, 0, 1, 0, 2100, 2970, 130, 100, 110, 120, 6, 5, 5, 2, 550, 910}));
    // Turning back gives the list's form again (the flag aside).
    TPriPaper back = cardpaper::turnToLandscape(turned);
    back.SetScreenVec(1);
    EXPECT_EQ(figures(back), figures(cardpaper::parse(kLine).Units.at(0).Papers.at(0)));
}

TEST(CardPaperList, LinesOfAnotherFieldCountAreSkipped) {
    struct Case {
        const char* line;
        size_t papers;
    };
    const Case cases[] = {
        {"M,P,1,0,1,2100,2970,100,110,120,130,5,6,2,5,910", 0},          // 16 fields
        {"M,P,1,0,1,2100,2970,100,110,120,130,5,6,2,5,910,550,7", 0},    // 18 fields
        {"M,P,1,0,1,2100,2970,100,110,120,130,5,6,2,5,910,550,", 1},     // a final comma
        {"M,P,1,0,1,2100,2970,100,110,120,130,5,6,2,5,910,", 0},         // 16 and a comma
        {"M,,1,0,1,2100,2970,100,110,120,130,5,6,2,5,910,550", 1},       // empty name counts
        {"", 0},
    };
    for (const Case& c : cases) {
        const TCardPaperList list = cardpaper::parse(c.line);
        size_t n = 0;
        for (const TPaperUnit& u : list.Units)
            n += u.Papers.size();
        EXPECT_EQ(n, c.papers) << c.line;
    }
    // A line ending in "," has one field fewer: 17 fields then a comma are
    // still 17.
    EXPECT_EQ(cardpaper::splitLine(QStringLiteral("a,b,")).size(), 2);
    EXPECT_EQ(cardpaper::splitLine(QStringLiteral("a,,b")).size(), 3);
    EXPECT_EQ(cardpaper::splitLine(QStringLiteral(",")).size(), 1);
}

TEST(CardPaperList, MakersABAGiveThreeEntriesAndNamesStayWithTheirPapers) {
    const QByteArray text = "A,a1,1,0,1,2100,2970,0,0,0,0,0,0,2,5,910,550\r\n"
                            "B,b1,1,0,1,2100,2970,0,0,0,0,0,0,3,5,910,550\r\n"
                            "A,a2,1,0,1,2100,2970,0,0,0,0,0,0,4,5,910,550\r\n"
                            "A,a3,1,0,1,2100,2970,0,0,0,0,0,0,5,5,910,550";
    const TCardPaperList list = cardpaper::parse(text);
    ASSERT_EQ(list.Units.size(), 3u);
    EXPECT_EQ(list.Units[0].Maker, QStringLiteral("A"));
    EXPECT_EQ(list.Units[1].Maker, QStringLiteral("B"));
    EXPECT_EQ(list.Units[2].Maker, QStringLiteral("A"));
    EXPECT_EQ(list.Units[2].Names, (QStringList{QStringLiteral("a2"), QStringLiteral("a3")}));
    EXPECT_EQ(list.Units[2].Papers.at(1).XCount(), 5);
}

TEST(CardPaperList, JapaneseNamesAreReadFromTheCodePage) {
    const QString line = QStringLiteral("エーワン,名刺 10面,1,0,1,2100,2970,0,0,0,0,0,0,2,5,910,550");
    const TCardPaperList list = cardpaper::parse(cp932::encode(line));
    ASSERT_EQ(list.Units.size(), 1u);
    EXPECT_EQ(list.Units[0].Maker, QStringLiteral("エーワン"));
    EXPECT_EQ(list.Units[0].Names.at(0), QStringLiteral("名刺 10面"));
}

TEST(CardPaperList, DamagedLinesAndMissingFilesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"ok,p,1,0,1,2100,2970,0,0,0,0,0,0,2,5,910,550\nM,P,1,0,1,2100,x,0,0,0,0,0,0,2,5,910,550",
         "2 行目の 7 番目"},
        {"M,P,1,2,1,2100,2970,0,0,0,0,0,0,2,5,910,550", "1 行目の 4 番目"},
        {"M,P,1,0,1,2100,2970,0,0,0,0,0,-1,2,5,910,550", "1 行目の 13 番目"},
        {"M,P,1,0,1,2100,2970,0,0,0,0,0,0,2,5,910,99999999999", "1 行目の 17 番目"},
    };
    for (const Case& c : cases) {
        try {
            cardpaper::parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const ECardPaperList& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
        }
    }
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("carddata.cdd"));
    try {
        cardpaper::load(missing);
        ADD_FAILURE();
    } catch (const ECardPaperList& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
}

TEST(CardPaperList, TheShippedListHoldsSheetsWhoseCellsFit) {
    const TCardPaperList list =
        cardpaper::load(applicationFolder() + QStringLiteral("settings/carddata.cdd"));
    ASSERT_GE(list.Units.size(), 4u);
    int papers = 0;
    bool twelve = false, fortyFour = false, tenCards = false;
    for (const TPaperUnit& u : list.Units)
        for (size_t i = 0; i < u.Papers.size(); ++i) {
            ++papers;
            const TPriPaper p = cardpaper::turnToPortrait(u.Papers[i]);
            SCOPED_TRACE((u.Maker + QLatin1Char(' ') + u.Names[qsizetype(i)]).toStdString());
            EXPECT_FALSE(p.IsSinglePage());
            // Upright the cells and margins fill the sheet exactly.
            EXPECT_EQ(p.LeftSpace() + p.XCount() * p.XObjSize() + (p.XCount() - 1) * p.XSpace() +
                          p.RightSpace(),
                      p.XSize());
            EXPECT_EQ(p.TopSpace() + p.YCount() * p.YObjSize() + (p.YCount() - 1) * p.YSpace() +
                          p.BottomSpace(),
                      p.YSize());
            const int cells = p.XCount() * p.YCount();
            twelve = twelve || cells == 12;
            fortyFour = fortyFour || cells == 44;
            tenCards = tenCards || (cells == 10 && p.XObjSize() == 910 && p.YObjSize() == 550);
        }
    EXPECT_GE(papers, 15);
    EXPECT_TRUE(twelve && fortyFour && tenCards);
}

// --- gLabels' catalogue ---

namespace {

const char* const kSizes = R"(<?xml version="1.0"?>
<Glabels-paper-sizes>
  <Paper-size id="A4" _name="A4" width="210mm" height="297mm"/>
  <Paper-size id="US-Letter" _name="US Letter" width="8.5in" height="11in"/>
</Glabels-paper-sizes>)";

const char* const kTemplates = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Acme" part="L12" size="A4" _description="Address labels">
    <Meta category="label"/>
    <Label-rectangle id="0" width="86.4mm" height="42.3mm" round="0mm">
      <Layout nx="2" ny="6" x0="18.6mm" y0="21.6mm" dx="86.4mm" dy="42.3mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Acme" part="L12B" equiv="L12"/>
  <Template brand="Acme" part="CD" size="A4" _description="CD labels">
    <Label-cd id="0" radius="58.5mm" hole="20mm">
      <Layout nx="1" ny="2" x0="46.5mm" y0="21.5mm" dx="0mm" dy="137mm"/>
    </Label-cd>
  </Template>
  <Template brand="Acme" part="TWO" size="A4" _description="Two grids">
    <Label-rectangle id="0" width="50mm" height="20mm">
      <Layout nx="2" ny="2" x0="10mm" y0="10mm" dx="60mm" dy="30mm"/>
      <Layout nx="2" ny="2" x0="10mm" y0="110mm" dx="60mm" dy="30mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Bolt" part="C10" size="Other" width="8.5in" height="11in" _description="Cards">
    <Label-rectangle id="0" width="3.5in" height="2in" round="0in">
      <Layout nx="2" ny="5" x0="0.75in" y0="0.5in" dx="3.5in" dy="2in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Bolt" part="PT" size="US-Letter" _description="In points">
    <Label-rectangle id="0" width="144" height="72">
      <Layout nx="3" ny="2" x0="36" y0="36" dx="180" dy="90"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>)";

} // namespace

TEST(GlabelsCatalogue, RectangularSheetsBecomePapersGroupedByMaker) {
    TCardPaperList list;
    QString why;
    ASSERT_TRUE(glabels::readTemplates(kTemplates, glabels::readPaperSizes(kSizes), list, &why))
        << why.toStdString();
    ASSERT_EQ(list.Units.size(), 2u);
    EXPECT_EQ(list.Units[0].Maker, QStringLiteral("Acme"));
    // The CD labels and the sheet of two grids are left out; the equivalent
    // part is the same sheet under its own number.
    EXPECT_EQ(list.Units[0].Names,
              (QStringList{QStringLiteral("L12 Address labels"), QStringLiteral("L12B Address labels")}));
    const TPriPaper a = cardpaper::turnToPortrait(list.Units[0].Papers.at(0));
    EXPECT_EQ(figures(a), (std::vector<int>{0, 0, 1, 0, 2100, 2970, 186, 216, 186, 216, 0, 0, 2,
                                            6, 864, 423}));
    EXPECT_EQ(figures(cardpaper::turnToPortrait(list.Units[0].Papers.at(1))), figures(a));
    // Inches and bare points: 8.5 x 11 in, 3.5 x 2 in cards from 0.75 / 0.5 in.
    ASSERT_EQ(list.Units[1].Papers.size(), 2u);
    const TPriPaper b = cardpaper::turnToPortrait(list.Units[1].Papers.at(0));
    // 0.75 in is 190.5 tenths, taken to 190; the right margin keeps the rest.
    EXPECT_EQ(figures(b), (std::vector<int>{0, 0, 1, 0, 2159, 2794, 190, 127, 191, 127, 0, 0, 2,
                                            5, 889, 508}));
    const TPriPaper c = cardpaper::turnToPortrait(list.Units[1].Papers.at(1));
    EXPECT_EQ(c.XObjSize(), 508);  // 144 pt = 2 in
    EXPECT_EQ(c.XSpace(), 127);    // 180 - 144 pt = 0.5 in
    EXPECT_EQ(c.LeftSpace(), 127); // 36 pt
}

TEST(GlabelsCatalogue, LengthsInEveryUnitAndDamage) {
    struct Case {
        const char* text;
        bool ok;
        double tenthMm;
    };
    const Case cases[] = {{"21.2mm", true, 212},  {"1in", true, 254},   {"72", true, 254},
                          {"72pt", true, 254},    {"1pc", true, 254.0 / 6}, {"2cm", true, 200},
                          {"1.5e-16pt", true, 0}, {"mm", false, 0},     {"12 furlongs", false, 0},
                          {"1e300mm", false, 0}};
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(glabels::parseLength(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(v, c.tenthMm, 1e-6) << c.text;
        }
    }
}

TEST(GlabelsCatalogue, ADamagedFileIsNamedAndTheRestIsStillOffered) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("paper-sizes.xml"), kSizes);
    write(QStringLiteral("acme-templates.xml"), kTemplates);
    write(QStringLiteral("broken-templates.xml"),
          "<?xml version=\"1.0\"?>\n<Glabels-templates>\n  <Template brand=\"X\" part=\"1\"");
    write(QStringLiteral("other-templates.xml"), "<html/>");
    const glabels::TCatalogue c = glabels::readFolders({dir.path(), dir.filePath("absent")});
    EXPECT_EQ(c.List.Units.size(), 2u) << c.List.Units.back().Maker.toStdString();
    ASSERT_EQ(c.Problems.size(), 2) << c.Problems.join('\n').toStdString();
    EXPECT_TRUE(c.Problems[0].contains(QStringLiteral("broken-templates.xml")));
    EXPECT_TRUE(c.Problems[1].contains(QStringLiteral("other-templates.xml")));
}

TEST(PrinterShift, EachPrinterKeepsItsOwnShiftWhateverItsName) {
    QTemporaryDir dir;
    const QString before = applicationFolder();
    setApplicationFolder(dir.path() + QLatin1Char('/'));
    QDir().mkpath(dir.filePath(QStringLiteral("settings")));
    EXPECT_EQ(printshift::read(QStringLiteral("PDF file")), QPoint(0, 0));
    EXPECT_TRUE(printshift::write(QStringLiteral("PDF file"), QPoint(2, -1)));
    EXPECT_TRUE(printshift::write(QStringLiteral("ラベル/プリンタ [2]"), QPoint(-5, 7)));
    EXPECT_TRUE(printshift::write(QStringLiteral("far"), QPoint(5000, -5000)));
    EXPECT_EQ(printshift::read(QStringLiteral("PDF file")), QPoint(2, -1));
    EXPECT_EQ(printshift::read(QStringLiteral("ラベル/プリンタ [2]")), QPoint(-5, 7));
    EXPECT_EQ(printshift::read(QStringLiteral("far")), QPoint(999, -999));
    EXPECT_EQ(printshift::read(QStringLiteral("other")), QPoint(0, 0));
    setApplicationFolder(before);
}
