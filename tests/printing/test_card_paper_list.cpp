// The card paper list and gLabels' sheet catalogue: what a line or a
// template becomes, what is skipped, and what is refused.

#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "printing/CardPaperList.h"
#include "printing/GlabelsCatalogue.h"
#include "printing/PrinterShift.h"

#include "platform/Limits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
        // Beyond the limits a document's paper keeps to: gigabytes of
        // drawing, a PDF page of 6e8 points, more cells than a sheet holds.
        {"M,P,1,0,1,2100,2970,0,0,0,0,0,0,100000,100000,1,1",
         "1 行目の 14 番目の項目 \"100000\" が面数の上限 400 を超えています"},
        {"M,P,1,0,1,2100,2970,0,0,0,0,0,0,2,401,1,1",
         "1 行目の 15 番目の項目 \"401\" が面数の上限 400"},
        {"M,P,1,0,1,2147483647,2147483647,0,0,0,0,0,0,2,2,2147483647,2147483647",
         "1 行目の 6 番目の項目 \"2147483647\" が長さの上限 20000"},
        {"ok,p,1,0,1,2100,2970,0,0,0,0,0,0,2,5,910,550\nM,P,1,0,1,2100,2970,0,0,0,0,20001,0,2,5,"
         "910,550",
         "2 行目の 12 番目の項目 \"20001\" が長さの上限 20000"},
        {"M,P,1,0,1,2100,2970,0,0,0,0,0,0,20,21,100,100",
         "1 行目の用紙は 20 × 21 面で、1 枚の面数の上限 400 を超えています"},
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

TEST(CardPaperList, ASheetAtTheLimitsIsStillAPaper) {
    const TCardPaperList list = cardpaper::parse(
        "M,P,1,0,1,20000,20000,20000,20000,20000,20000,20000,20000,20,20,20000,20000\n"
        "M,Q,1,0,1,2100,2970,0,0,0,0,0,0,400,1,5,2970");
    ASSERT_EQ(list.Units.size(), 1u);
    ASSERT_EQ(list.Units[0].Papers.size(), 2u);
    EXPECT_EQ(figures(list.Units[0].Papers[0]),
              (std::vector<int>{1, 0, 0, 1, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000,
                                20, 20, 20000, 20000}));
    EXPECT_EQ(list.Units[0].Papers[1].XCount(), 400);
}

namespace {

// Runs fn while a helper stands ready to open each FIFO for writing: a
// reader that blocks on one is let go with an empty file, so the fault
// shows as a wrong answer instead of a test that never ends.
template <class Fn> void withFifosFreed(const QStringList& fifos, Fn fn) {
    std::atomic<bool> done{false};
    std::thread rescuer([&] {
        while (!done) {
            for (const QString& f : fifos) {
                const int fd = ::open(QFile::encodeName(f).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    fn();
    done = true;
    rescuer.join();
}

void makeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// A file of `bytes` bytes that takes no room on disk.
void makeSparse(const QString& path, int64_t bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(bytes));
}

} // namespace

TEST(CardPaperList, OnlyARegularFileOfBoundedSizeIsRead) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"fifo", makeFifo, " は通常のファイルではありません"},
        {"link to /dev/zero",
         [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); },
         " は通常のファイルではありません"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); },
         " は通常のファイルではありません"},
        {"one byte over 16 MiB",
         [](const QString& p) { makeSparse(p, limits::kMaxDataFileBytes + 1); },
         " が大きすぎます (上限 16 MiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carddata.cdd"));
        c.make(path);
        withFifosFreed({path}, [&] {
            try {
                cardpaper::load(path);
                ADD_FAILURE() << "read";
            } catch (const ECardPaperList& e) {
                EXPECT_EQ(e.message().toStdString(),
                          (QStringLiteral("用紙リスト ") + path + QString::fromUtf8(c.says))
                              .toStdString());
            }
        });
    }
    // A link to a list is read like the list.
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("real.cdd")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(kLine);
    list.close();
    ASSERT_TRUE(QFile::link(list.fileName(), dir.filePath(QStringLiteral("carddata.cdd"))));
    EXPECT_EQ(cardpaper::load(dir.filePath(QStringLiteral("carddata.cdd"))).Units.size(), 1u);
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

// --- the user's own layouts ---

namespace {

// A layout as the layout wizard makes it: 3 x 8 cells of 70 x 33.9 mm on A4,
// portrait or landscape.
TPriPaper wizardLayout(bool portrait) {
    TPriPaper p;
    p.SetPaperVec(portrait ? 1 : 0);
    p.SetScreenVec(portrait ? 1 : 0);
    p.SetXSize(2100);
    p.SetYSize(2970);
    p.SetXCount(portrait ? 3 : 8);
    p.SetYCount(portrait ? 8 : 3);
    p.SetXObjSize(portrait ? 700 : 339);
    p.SetYObjSize(portrait ? 339 : 700);
    p.SetTopSpace(129);
    p.SetLeftSpace(portrait ? 0 : 129);
    p.SetXSpace(portrait ? 0 : 2);
    return p;
}

} // namespace

TEST(CardPaperList, AUserLayoutIsListedOnceAndComesBackAsMade) {
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("usercarddata.cdd"));
        const TPriPaper made = wizardLayout(portrait);
        cardpaper::addUserLayout(file, made);
        cardpaper::addUserLayout(file, made); // the same again: not twice
        TPriPaper other = wizardLayout(portrait);
        other.SetTopSpace(130);
        cardpaper::addUserLayout(file, other);
        const TCardPaperList list = cardpaper::load(file);
        ASSERT_EQ(list.Units.size(), 1u);
        EXPECT_EQ(list.Units[0].Maker, QStringLiteral("ユーザー定義"));
        ASSERT_EQ(list.Units[0].Papers.size(), 2u);
        EXPECT_EQ(list.Units[0].Names[0], cardpaper::layoutName(made));
        EXPECT_EQ(list.Units[0].Names[0],
                  portrait ? QStringLiteral("3×8面 70.0×33.9mm (用紙 210.0×297.0mm)")
                           : QStringLiteral("8×3面 33.9×70.0mm (用紙 297.0×210.0mm)"));
        // Taken for a document of the same direction, as the choice does.
        const TPriPaper& listed = list.Units[0].Papers[0];
        const TPriPaper back = portrait ? cardpaper::turnToPortrait(listed) : listed;
        EXPECT_TRUE(cardpaper::sameLayout(back, made));
        EXPECT_FALSE(cardpaper::sameLayout(back, other));
        EXPECT_TRUE(cardpaper::sameLayout(
            portrait ? cardpaper::turnToPortrait(list.Units[0].Papers[1]) : list.Units[0].Papers[1],
            other));
    }
}

TEST(CardPaperList, AUserListThatCannotBeReadIsLeftAsItIs) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("usercarddata.cdd"));
    const struct {
        const char* what;
        QByteArray content;
        bool added;
    } cases[] = {
        {"another paper", QByteArray(kLine) + "\r\n", true},
        {"no line break at its end", QByteArray(kLine), true},
        {"a damaged line", "M,P,1,0,1,2100,2970,0,0,0,0,0,0,2,x,910,550\r\n", false},
        {"a negative length", "M,P,1,0,1,-5,2970,0,0,0,0,0,0,2,5,910,550\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        bool thrown = false;
        try {
            cardpaper::addUserLayout(file, wizardLayout(true));
        } catch (const ECardPaperList& e) {
            thrown = true;
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(thrown, !c.added);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        if (!c.added) {
            EXPECT_EQ(now, c.content);
            continue;
        }
        // The paper that was there stays, and the layout follows it.
        EXPECT_TRUE(now.startsWith(c.content));
        const TCardPaperList list = cardpaper::load(file);
        ASSERT_EQ(list.Units.size(), 2u);
        EXPECT_EQ(list.Units[0].Maker, QStringLiteral("M"));
        EXPECT_EQ(list.Units[1].Maker, QStringLiteral("ユーザー定義"));
    }
}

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

namespace {

// One gLabels sheet of nx x ny square cells of `cell` at a pitch of `pitch`
// from 1 mm in, on a sheet of the given size.
QByteArray sheetXml(int nx, int ny, const char* width = "210mm", const char* height = "297mm",
                    const char* cell = "1mm", const char* pitch = "1.5mm") {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
                          "  <Template brand=\"Acme\" part=\"S\" size=\"Other\" width=\"%1\" "
                          "height=\"%2\">\n"
                          "    <Label-rectangle id=\"0\" width=\"%3\" height=\"%3\">\n"
                          "      <Layout nx=\"%4\" ny=\"%5\" x0=\"1mm\" y0=\"1mm\" dx=\"%6\" "
                          "dy=\"%6\"/>\n"
                          "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n")
        .arg(QLatin1String(width), QLatin1String(height), QLatin1String(cell))
        .arg(nx)
        .arg(ny)
        .arg(QLatin1String(pitch))
        .toUtf8();
}

} // namespace

TEST(GlabelsCatalogue, SheetsBeyondThePaperLimitsAreLeftOut) {
    const struct {
        const char* name;
        QByteArray xml;
        int cells; // of the paper taken, 0 when left out
    } cases[] = {
        {"100 x 100 cells", sheetXml(100, 100), 0},
        {"20 x 20 cells", sheetXml(20, 20), 400},
        {"20 x 21 cells", sheetXml(20, 21), 0},
        {"401 x 1 cells", sheetXml(401, 1, "1000mm"), 0},
        {"a sheet of 2 m", sheetXml(2, 2, "2000mm", "2000mm"), 4},
        {"a sheet of 2000.1 mm", sheetXml(2, 2, "2000.1mm", "297mm"), 0},
        {"a sheet of 90 m", sheetXml(2, 2, "90000mm", "90000mm"), 0},
        {"a cell of 2000.1 mm", sheetXml(1, 2, "2100mm", "4100mm", "2000.1mm", "2000.1mm"), 0},
        {"a gap of 2000.1 mm", sheetXml(2, 1, "2100mm", "297mm", "1mm", "2001.1mm"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCardPaperList list;
        QString why;
        ASSERT_TRUE(glabels::readTemplates(c.xml, {}, list, &why)) << why.toStdString();
        if (c.cells == 0) {
            EXPECT_TRUE(list.isEmpty());
            continue;
        }
        ASSERT_EQ(list.Units.size(), 1u);
        const TPriPaper& p = list.Units[0].Papers.at(0);
        EXPECT_EQ(p.XCount() * p.YCount(), c.cells);
        EXPECT_TRUE(p.WithinLimits());
    }
}

namespace {

// One gLabels sheet of nx x ny cells, every figure as the catalogue writes it.
struct Grid {
    const char* width = "210mm";
    const char* height = "297mm";
    const char* cellW = "63.5mm";
    const char* cellH = "32.5mm";
    const char* x0 = "7.21mm";
    const char* y0 = "13.3mm";
    const char* dx = "66.04mm";
    const char* dy = "33.825mm";
    int nx = 3, ny = 8;
};

QByteArray gridXml(const Grid& g) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
                          "  <Template brand=\"Acme\" part=\"G\" size=\"Other\" width=\"%1\" "
                          "height=\"%2\">\n"
                          "    <Label-rectangle id=\"0\" width=\"%3\" height=\"%4\">\n"
                          "      <Layout nx=\"%5\" ny=\"%6\" x0=\"%7\" y0=\"%8\" dx=\"%9\" "
                          "dy=\"%10\"/>\n"
                          "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n")
        .arg(QLatin1String(g.width), QLatin1String(g.height), QLatin1String(g.cellW),
             QLatin1String(g.cellH))
        .arg(g.nx)
        .arg(g.ny)
        .arg(QLatin1String(g.x0), QLatin1String(g.y0), QLatin1String(g.dx), QLatin1String(g.dy))
        .toUtf8();
}

} // namespace

TEST(GlabelsCatalogue, ASheetKeepsTheCataloguesFiguresExactlyAndTurnsWithThem) {
    TCardPaperList list;
    ASSERT_TRUE(glabels::readTemplates(gridXml(Grid{}), {}, list));
    ASSERT_EQ(list.Units.size(), 1u);
    const TPriPaper& listed = list.Units[0].Papers.at(0);
    const TPriPaper p = cardpaper::turnToPortrait(listed);
    ASSERT_TRUE(p.Exact());
    // Nanometres: the sheet, the first cell, the cell and the pitch as given.
    EXPECT_EQ(*p.Exact(), (TExactLayout{210000000, 297000000, 7210000, 13300000, 63500000, 32500000,
                                        66040000, 33825000}));
    // The tenths are the nearest ones, the far margins what remains:
    // 33.825 mm of pitch is 338 tenths, a gap of 13 under a 325 cell.
    EXPECT_EQ(figures(p),
              (std::vector<int>{0, 0, 1, 0, 2100, 2970, 72, 133, 73, 146, 25, 13, 3, 8, 635, 325}));
    // Round the sheet and back: the same figures to the nanometre.
    EXPECT_EQ(cardpaper::turnToLandscape(p), listed);
    EXPECT_EQ(cardpaper::turnToPortrait(cardpaper::turnToLandscape(p)), p);
    // Landscape, the catalogue's right edge is the top: 210 - 7.21 - 2 x
    // 66.04 - 63.5 = 7.21 mm.
    ASSERT_TRUE(listed.Exact());
    EXPECT_EQ(listed.Exact()->Top, 7210000);
    EXPECT_EQ(listed.Exact()->Left, 13300000);
    EXPECT_EQ(listed.Exact()->PitchX, 33825000);
}

TEST(GlabelsCatalogue, ChangingThePapersGridDropsItsExactLayout) {
    TCardPaperList list;
    ASSERT_TRUE(glabels::readTemplates(gridXml(Grid{}), {}, list));
    const TPriPaper listed = cardpaper::turnToPortrait(list.Units.at(0).Papers.at(0));
    for (int property = 0; property < TPriPaper::kPropertyCount; ++property) {
        TPriPaper p = listed;
        p.Set(property, p.Get(property) + 1);
        const bool kept = property == TPriPaper::pCateGoryNum ||
                          property == TPriPaper::pSmallCategory ||
                          property == TPriPaper::pScreenVec;
        EXPECT_EQ(p.Exact().has_value(), kept) << TPriPaper::PropertyName(property);
        // Setting what is already there changes nothing.
        TPriPaper same = listed;
        same.Set(property, listed.Get(property));
        EXPECT_TRUE(same.Exact()) << TPriPaper::PropertyName(property);
    }
}

TEST(GlabelsCatalogue, AGridAHairLargerThanItsPaperIsKeptAndOneMuchLargerIsNot) {
    const struct {
        const char* name;
        Grid grid;
        bool kept;
    } cases[] = {
        // 3 x 70.051 = 210.153 mm on a sheet of 210 mm.
        {"3 x 70.051 mm on A4",
         Grid{"210mm", "297mm", "70.051mm", "37.125mm", "0mm", "0mm", "70.051mm", "37.125mm", 3, 8},
         true},
        {"half a millimetre over",
         Grid{"210mm", "297mm", "70mm", "37.125mm", "0.5mm", "0mm", "70mm", "37.125mm", 3, 8},
         true},
        {"0.501 mm over",
         Grid{"210mm", "297mm", "70mm", "37.125mm", "0.501mm", "0mm", "70mm", "37.125mm", 3, 8},
         false},
        {"0.501 mm over below",
         Grid{"210mm", "297mm", "70mm", "37.126mm", "0mm", "0.493mm", "70mm", "37.126mm", 3, 8},
         false},
        {"cells overlapping",
         Grid{"210mm", "297mm", "70mm", "37mm", "0mm", "0mm", "69.9mm", "37mm", 3, 8}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCardPaperList list;
        ASSERT_TRUE(glabels::readTemplates(gridXml(c.grid), {}, list));
        ASSERT_EQ(list.isEmpty(), !c.kept);
        if (!c.kept) continue;
        const TPriPaper p = cardpaper::turnToPortrait(list.Units[0].Papers.at(0));
        ASSERT_TRUE(p.Exact());
        EXPECT_TRUE(p.WithinLimits());
        // The margin beyond the last column cannot be below 0 in tenths.
        EXPECT_EQ(p.RightSpace(), 0);
        EXPECT_EQ(p.XCount(), 3);
    }
}

TEST(GlabelsCatalogue, OnlyRegularFilesOfBoundedSizeAreRead) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
    for (const QString& f : {a, b, c})
        ASSERT_TRUE(QDir().mkpath(f));
    auto write = [](const QString& name, const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // a: the paper sizes a pipe; a good file, one exactly at the limit, and
    // a pipe, a device and a file one byte over the limit as templates.
    makeFifo(a + "/paper-sizes.xml");
    write(a + "/good-templates.xml", kTemplates);
    QByteArray edge = QByteArray(kTemplates).replace("Bolt", "Edge");
    edge += QByteArray(limits::kMaxCatalogueFileBytes - edge.size(), ' ');
    write(a + "/edge-templates.xml", edge);
    makeFifo(a + "/fifo-templates.xml");
    ASSERT_TRUE(QFile::link("/dev/zero", a + "/zero-templates.xml"));
    makeSparse(a + "/big-templates.xml", limits::kMaxCatalogueFileBytes + 1);
    // b: the paper sizes /dev/zero; c: one byte too large.
    ASSERT_TRUE(QFile::link("/dev/zero", b + "/paper-sizes.xml"));
    makeSparse(c + "/paper-sizes.xml", limits::kMaxCatalogueFileBytes + 1);

    glabels::TCatalogue cat;
    withFifosFreed({a + "/paper-sizes.xml", a + "/fifo-templates.xml"}, [&] {
        cat = glabels::readFolders({a, b, c});
    });
    const QString tooLarge =
        QStringLiteral(": the file is larger than the limit of 4 MiB for this kind of file");
    EXPECT_EQ(cat.Problems, (QStringList{a + "/paper-sizes.xml: not a regular file",
                                         a + "/big-templates.xml" + tooLarge,
                                         a + "/fifo-templates.xml: not a regular file",
                                         a + "/zero-templates.xml: not a regular file",
                                         b + "/paper-sizes.xml: not a regular file",
                                         c + "/paper-sizes.xml" + tooLarge}));
    // Without paper sizes only the sheets of their own size are papers: the
    // 8.5 x 11 in cards, from the file at the limit and the good one.
    QStringList makers;
    for (const TPaperUnit& u : cat.List.Units)
        makers << u.Maker + QLatin1Char(':') + u.Names.join(QLatin1Char('|'));
    EXPECT_EQ(makers, (QStringList{"Edge:C10 Cards", "Bolt:C10 Cards"}));
}

TEST(GlabelsCatalogue, TheInstalledCatalogueIsReadWhole) {
    const QString folder = QStringLiteral("/usr/share/libglabels-3.0/templates");
    if (!QFileInfo(folder).isDir()) GTEST_SKIP() << "glabels-data is not installed";
    const glabels::TCatalogue c = glabels::readFolders({folder});
    EXPECT_TRUE(c.Problems.isEmpty()) << c.Problems.join('\n').toStdString();
    int papers = 0;
    for (const TPaperUnit& u : c.List.Units)
        for (const TPriPaper& p : u.Papers) {
            EXPECT_TRUE(p.WithinLimits()) << u.Maker.toStdString();
            ++papers;
        }
    EXPECT_GT(papers, 0);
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
