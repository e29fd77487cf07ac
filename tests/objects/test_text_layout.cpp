#include "objects/PriLabel.h"
#include "objects/Fonts.h"
#include "platform/Cp932.h"
#include "objects/TextMeasure.h"

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A text object on a page of 400 × 300 pixels at 96 dpi, at 100 %.
struct Page {
    QImage bitmap{400, 300, QImage::Format_RGB32};
};

std::unique_ptr<TPriLabel> label(Page& page, const QString& text, int mmW, int mmH,
                                 int points = 12) {
    auto l = std::make_unique<TPriLabel>();
    l->SetBackImage(&page.bitmap);
    l->SetMmLeft(0);
    l->SetMmTop(0);
    l->SetMmWidth(mmW);
    l->SetMmHeight(mmH);
    l->SetSameFSize(points);
    TFont f;
    f.Name = QStringLiteral("ＭＳ ゴシック"); // fixed pitch: every full-width character alike
    l->SetFont(f);
    l->SetDataString(text);
    return l;
}

void layout(TPriLabel& l) {
    l.MmToScreen(QSize(400, 300), QSize(400, 300), 96);
}

// The width of one full-width character of the fixed face at 12 points.
int em(int points = 12) {
    TextMeasure m;
    m.setFont(QStringLiteral("ＭＳ ゴシック"), points, false, false, 96);
    return m.charWidth(U'あ');
}

// Paper length in 0.1 mm that gives exactly `pixels` at 96 dpi.
int mmFor(int pixels) { return (pixels * 254 + 95) / 96; }

} // namespace

TEST(ObjectsTextLayout, BreaksAtTheBoxWidthAndAtLineBreaks) {
    Page page;
    auto l = label(page, QStringLiteral("あいうえおかきく\r\nけこ"), mmFor(em() * 5), 500);
    layout(*l);
    EXPECT_EQ(l->BltStrings(), (QStringList{"あいうえお", "かきく", "けこ"}));
    EXPECT_EQ(l->HardBreaks(), (std::vector<bool>{false, true, false}));
    // Breaking is done at the design size: the same lines at 200 %.
    l->MmToScreen(QSize(800, 600), QSize(400, 300), 96);
    EXPECT_EQ(l->BltStrings().size(), 3);
    EXPECT_EQ(l->BltStrings()[0], QStringLiteral("あいうえお"));
}

TEST(ObjectsTextLayout, KinsokuMovesForbiddenCharactersAcrossTheBreak) {
    struct Case {
        QString text;
        QStringList expected;
    } cases[] = {
        // 。 may not begin a line: the character before it comes down.
        {QStringLiteral("あいうえお。か"), {"あいうえ", "お。か"}},
        // 」 at the start after a line ending in 。: two characters come down.
        {QStringLiteral("あいうえ。」か"), {"あいう", "え。」か"}},
        // 「 may not end a line: it goes to the next one...
        {QStringLiteral("あいうえ「かきくけこ"), {"あいうえ", "「かきくけ", "こ"}},
        // ...and on the last line a new line is made for it.
        {QStringLiteral("あいうえ「"), {"あいうえ", "「"}},
    };
    for (const Case& c : cases) {
        Page page;
        auto l = label(page, c.text, mmFor(em() * 5), 500);
        l->SetKinsokuCheck(true);
        l->SetDataString(c.text);
        layout(*l);
        EXPECT_EQ(l->BltStrings(), c.expected) << c.text.toStdString();
        // Without kinsoku the text just breaks by width.
        l->SetKinsokuCheck(false);
        l->SetDataString(c.text);
        EXPECT_EQ(l->BltStrings()[0].size(), std::min<qsizetype>(5, c.text.size()));
    }
}

TEST(ObjectsTextLayout, VerticalWritingTurnsDigitsIntoKanjiOnlyWhenAsked) {
    Page page;
    auto l = label(page, QStringLiteral("2026年"), 500, 1000);
    l->SetFontAngle(faLong);
    l->SetLongKanaCheck(true);
    l->SetDataString(QStringLiteral("2026年"));
    layout(*l);
    EXPECT_EQ(l->BltStrings().value(0), QStringLiteral("二〇二六年"));
    l->SetFontAngle(faSide);
    l->SetDataString(QStringLiteral("2026年"));
    EXPECT_EQ(l->BltStrings().value(0), QStringLiteral("2026年"));
}

TEST(ObjectsTextLayout, HorizontalAlignmentsPlaceTheLineStart) {
    const int e = em();
    const int boxW = e * 10;
    struct Case {
        TSidePos pos;
        QString text;
        int firstX;
        int step; // distance between the first two characters
    } cases[] = {
        {psLeft, "あいう", 0, e},
        {psRight, "あいう", boxW - 3 * e, e},
        {psCenter, "あいう", boxW / 2 - 3 * e / 2, e},
        {psKintou, "あいう", 0, e + (boxW - 3 * e) / 2},
        {psKintou, "あ", boxW / 2 - e / 2, 0},
        // Spread only lines that nearly fill the box; short ones stay left.
        {psRyoutan, "あいう", 0, e},
        {psRyoutan, "あいうえおかきくけ", 0, e + (boxW - 9 * e) / 8},
    };
    for (const Case& c : cases) {
        Page page;
        auto l = label(page, c.text, mmFor(boxW), 500);
        l->SetSidePos(c.pos);
        layout(*l);
        const auto& g = l->GlyphTable();
        ASSERT_FALSE(g.empty());
        EXPECT_EQ(g[0].X, c.firstX) << int(c.pos) << " " << c.text.toStdString();
        if (g.size() > 1) {
            EXPECT_EQ(g[1].X - g[0].X, c.step) << int(c.pos);
        }
    }
}

TEST(ObjectsTextLayout, LinesThatPassTheBottomAreDropped) {
    Page page;
    TextMeasure m;
    m.setFont(QStringLiteral("ＭＳ ゴシック"), 12, false, false, 96);
    const int h = m.textHeight();
    auto l = label(page, QStringLiteral("あ\r\nい\r\nう\r\nえ"), 500, mmFor(h * 2 + h / 2));
    layout(*l);
    const auto& g = l->GlyphTable();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].Char, QStringLiteral("あ"));
    EXPECT_EQ(g[1].Y, h);
    EXPECT_TRUE(g[2].Char.isEmpty());
    EXPECT_TRUE(g[3].Char.isEmpty());
}

TEST(ObjectsTextLayout, VerticalColumnsRunRightToLeft) {
    Page page;
    TextMeasure m;
    m.setFont(QStringLiteral("ＭＳ ゴシック"), 12, false, false, 96);
    const int h = m.textHeight(), e = em();
    const int boxW = h * 4;
    auto l = label(page, QStringLiteral("あい\r\nう"), mmFor(boxW), mmFor(e * 6));
    l->SetFontAngle(faLong);
    l->SetSidePos(psRight);
    l->SetDataString(QStringLiteral("あい\r\nう"));
    layout(*l);
    const auto& g = l->GlyphTable();
    ASSERT_EQ(g.size(), 3u);
    // First column at the right edge, characters going down.
    EXPECT_EQ(g[0].X, boxW);
    EXPECT_EQ(g[0].Y, 0);
    EXPECT_EQ(g[1].X, boxW);
    EXPECT_EQ(g[1].Y, e);
    // Second column one line height to the left.
    EXPECT_EQ(g[2].X, boxW - h);
    // psLeft puts the block's right edge at left + block width.
    l->SetSidePos(psLeft);
    layout(*l);
    EXPECT_EQ(l->GlyphTable()[0].X, 2 * h);
}

// Text longer than its box shows its beginning whatever the alignment, the
// first column of vertical text at the right edge, and marks the overflow.
TEST(ObjectsTextLayout, TextThatDoesNotFitShowsItsBeginning) {
    TextMeasure m;
    m.setFont(QStringLiteral("ＭＳ ゴシック"), 12, false, false, 96);
    const int h = m.textHeight(), e = em();
    // Five lines (columns) of three characters in a box two lines across and
    // ten characters along: the lines do not fit.
    const QString lines = QStringLiteral("あいう\r\nかきく\r\nさしす\r\nたちつ\r\nなにぬ");
    const int across = 2 * h + h / 2, along = 10 * e;
    for (const TSidePos side : {psLeft, psRight, psCenter, psKintou, psRyoutan}) {
        SCOPED_TRACE(int(side));
        Page page;
        auto l = label(page, lines, mmFor(across), mmFor(along));
        l->SetFontAngle(faLong);
        l->SetSidePos(side);
        l->SetDataString(lines);
        layout(*l);
        const auto& g = l->GlyphTable();
        ASSERT_EQ(g.size(), 15u);
        EXPECT_EQ(g[0].Char, QStringLiteral("あ"));
        EXPECT_EQ(g[0].X, across); // the first column at the right edge
        EXPECT_EQ(g[3].Char, QStringLiteral("か"));
        EXPECT_EQ(g[3].X, across - h);
        EXPECT_TRUE(g[6].Char.isEmpty()); // the third column is left out
        EXPECT_TRUE(l->Overflows());
    }
    for (const TLongPos pos : {tlTop, tlBottom, tlCenter, tlKintou, tlRyoutan}) {
        SCOPED_TRACE(int(pos));
        Page page;
        auto l = label(page, lines, mmFor(along), mmFor(across));
        l->SetLongPos(pos);
        layout(*l);
        const auto& g = l->GlyphTable();
        ASSERT_EQ(g.size(), 15u);
        EXPECT_EQ(g[0].Char, QStringLiteral("あ"));
        EXPECT_EQ(g[0].Y, 0); // the first line at the top
        EXPECT_EQ(g[3].Y, h);
        EXPECT_TRUE(g[6].Char.isEmpty());
        EXPECT_TRUE(l->Overflows());
    }
}

TEST(ObjectsTextLayout, ZoomScalesPositionsAndPicksTheClosestFontSize) {
    Page page;
    auto l = label(page, QStringLiteral("あいう\r\nえお"), 1000, 500);
    layout(*l);
    const std::vector<TBltPos> at100 = l->GlyphTable();
    l->MmToScreen(QSize(800, 600), QSize(400, 300), 96);
    EXPECT_EQ(l->Font().Size, 24);
    for (size_t i = 0; i < at100.size(); ++i) {
        EXPECT_EQ(l->GlyphTable()[i].X, at100[i].X);
        EXPECT_EQ(l->GlyphTable()[i].DrawX, 2 * at100[i].DrawX);
        EXPECT_EQ(l->GlyphTable()[i].DrawY, 2 * at100[i].DrawY);
    }
}

TEST(ObjectsTextLayout, KinsokuTablesKnowTheirCharacters) {
    EXPECT_TRUE(TPriLabel::IsLineStartForbidden(U'。'));
    EXPECT_FALSE(TPriLabel::IsLineStartForbidden(U'あ'));
    EXPECT_TRUE(TPriLabel::IsLineEndForbidden(U'「'));
}

TEST(ObjectsTextLayout, ANarrowBoxStillUsesUpTheText) {
    Page page;
    auto l = label(page, QStringLiteral("あいう"), 1, 500);
    layout(*l);
    EXPECT_EQ(l->BltStrings(), (QStringList{"あ", "い", "う"}));
}

TEST(ObjectsTextLayout, FitToTextSizesTheBoxToTheLines) {
    Page page;
    auto l = label(page, QStringLiteral("あい\r\nあいうえ"), 3000, 3000);
    layout(*l);
    l->FitToText();
    // 12 points at 96 dpi are 16 pixels: the longest line's four full-width
    // characters and two half-width ones more, two lines of the face's height.
    const QFontMetrics fm(documentFont(QStringLiteral("ＭＳ ゴシック"), pointsToPixels(12, 96)));
    EXPECT_EQ(l->Height(), 2 * (fm.ascent() + fm.descent()));
    EXPECT_EQ(l->Width(), 4 * 16 + 2 * 8);
}

// The measurer the layout relies on, against hand numbers for the
// fixed-pitch face and against Qt's own metrics of the same font.
TEST(ObjectsTextLayout, TheMeasurerAgreesWithTheFixedPitchFace) {
    struct Case {
        int points;
        int em; // pixels at 96 dpi
    } cases[] = {{12, 16}, {9, 12}, {24, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        TextMeasure m;
        m.setFont(QStringLiteral("ＭＳ ゴシック"), c.points, false, false, 96);
        EXPECT_EQ(m.charWidth(U'あ'), c.em);
        EXPECT_EQ(m.charWidth(U'漢'), c.em);
        EXPECT_EQ(m.charWidth(U'A'), c.em / 2);
        EXPECT_EQ(m.textWidth(QStringLiteral("あいうえ**")), 4 * c.em + c.em);
        const QFontMetrics fm(documentFont(QStringLiteral("ＭＳ ゴシック"), pointsToPixels(c.points, 96)));
        EXPECT_EQ(m.textHeight(), fm.ascent() + fm.descent());
        EXPECT_EQ(m.ascent(), fm.ascent());
        EXPECT_EQ(m.charWidth(U'あ'), fm.horizontalAdvance(QStringLiteral("あ")));
        // The character extra comes after every character.
        m.setCharExtra(3);
        EXPECT_EQ(m.textWidth(QStringLiteral("あA")), c.em + c.em / 2 + 2 * 3);
    }
}

TEST(ObjectsFontAliases, TheAliasFileReadsInEitherEncoding) {
    const QString text = QStringLiteral("# 代わりのフォント\r\nＭＳ Ｐゴシック=IPAPGothic\r\n@ＭＳ 明朝 = IPAMincho\r\n");
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("@ＭＳ 明朝"), QStringLiteral("IPAMincho")}};
    EXPECT_EQ(FontResolver::parseAliases(cp932::encode(text)), expected);
    EXPECT_EQ(FontResolver::parseAliases(text.toUtf8()), expected);
    EXPECT_EQ(FontResolver::parseAliases(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), expected);
}
