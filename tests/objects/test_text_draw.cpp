#include "golden/GoldenImage.h"
#include "objects/PriField.h"
#include "objects/PriLabel.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Sheet {
    QImage page;
    std::vector<std::unique_ptr<TPriLabel>> labels;
    explicit Sheet(QSize size) : page(size, QImage::Format_RGB32) { page.fill(Qt::white); }

    TPriLabel& add(const QString& text, QRect mm, int points, const QString& face = {}) {
        auto l = std::make_unique<TPriLabel>();
        l->SetBackImage(&page);
        l->SetMmLeft(mm.x());
        l->SetMmTop(mm.y());
        l->SetMmWidth(mm.width());
        l->SetMmHeight(mm.height());
        l->SetSameFSize(points);
        if (!face.isEmpty()) l->Font().Name = face;
        l->SetDataString(text);
        labels.push_back(std::move(l));
        return *labels.back();
    }

    // Lays everything out at 100 % and draws it with a thin box around each
    // object, so the alignment inside the box can be seen.
    QImage draw() {
        QPainter p(&page);
        for (auto& l : labels) {
            l->SetDataString(l->DataString());
            l->MmToScreen(page.size(), page.size(), 96);
            p.setPen(QColor(200, 200, 255));
            p.drawRect(l->Left(), l->Top(), l->Width() - 1, l->Height() - 1);
            l->DrawOnPage(bmLayout, p);
        }
        return page;
    }
};

} // namespace

TEST(ObjectsTextDraw, GoldenHorizontalAlignments) {
    Sheet s(QSize(420, 330));
    const TSidePos sides[] = {psLeft, psCenter, psRight, psKintou, psRyoutan};
    const TLongPos longs[] = {tlTop, tlCenter, tlBottom, tlKintou, tlRyoutan};
    for (int i = 0; i < 5; ++i) {
        TPriLabel& l = s.add(QStringLiteral("カレンダー\r\n2026年 春"),
                             QRect(40, 40 + i * 125, 500, 110), 10);
        l.SetSidePos(sides[i]);
        TPriLabel& t = s.add(QStringLiteral("上\r\n中\r\n下"), QRect(600 + i * 100, 40, 90, 500), 10);
        t.SetLongPos(longs[i]);
        t.SetSidePos(psCenter);
    }
    TPriLabel& wide = s.add(QStringLiteral("均等割付のテキスト(小さな注)"), QRect(40, 700, 1000, 70),
                            11, QStringLiteral("ＭＳ Ｐ明朝"));
    wide.SetSidePos(psKintou);
    wide.SetSmallCheck(true);
    wide.Font().Color = 0x000000C0;
    TPriLabel& opaque = s.add(QStringLiteral("背景つき"), QRect(600, 580, 400, 80), 12);
    opaque.SetTransParent(false);
    opaque.SetColor(0x0080FFFF);
    opaque.Font().Bold = true;
    expectMatchesGolden(s.draw(), "text_horizontal", 8, 40);
}

TEST(ObjectsTextDraw, GoldenVerticalWriting) {
    Sheet s(QSize(360, 300));
    TPriLabel& v = s.add(QStringLiteral("「ちょっと待って。」\r\nコーヒーは2026年（令和八年）。\r\nＡＢＣとabc、－の向き"),
                         QRect(40, 40, 500, 720), 14);
    v.SetFontAngle(faLong);
    v.SetKinsokuCheck(true);
    v.SetLongKanaCheck(true);
    v.SetSidePos(psRight);
    TPriLabel& small = s.add(QStringLiteral("月(つき)の光"), QRect(600, 40, 150, 720), 14);
    small.SetFontAngle(faLong);
    small.SetSmallCheck(true);
    TPriLabel& spread = s.add(QStringLiteral("均等縦"), QRect(780, 40, 120, 720), 14);
    spread.SetFontAngle(faLong);
    spread.SetLongPos(tlKintou);
    expectMatchesGolden(s.draw(), "text_vertical", 8, 40);
}

// A paragraph as a Japanese reader checks it: no line or column begins with
// 、。」 or a small kana, none ends with 「. Its first line or column is
// as long as "令和９年１２月３１日、ＡＢＣとabc" (15 full and 3 half
// characters of the fixed face at 20 points, not quite 453 pixels), so without kinsoku
// the next one would begin with 。. The vertical picture is meant to be
// looked at beside the same text in a browser's vertical-rl writing.
const QString kParagraph = QStringLiteral(
    "令和９年１２月３１日、ＡＢＣとabc。「ちょっと待って」と彼は言った。"
    "ゆっくり話そう（あとで）。");

void expectKinsokuBreaks(TPriLabel& l) {
    for (const QString& line : l.BltStrings())
        EXPECT_FALSE(QStringLiteral("、。」）ょっ").contains(line.front())) << line.toStdString();
    ASSERT_GE(l.BltStrings().size(), 2);
    EXPECT_TRUE(l.BltStrings()[1].startsWith(QStringLiteral("c。"))) << l.BltStrings()[1].toStdString();
    // The same box without kinsoku: 。 alone at the start.
    l.SetKinsokuCheck(false);
    l.SetDataString(kParagraph);
    EXPECT_TRUE(l.BltStrings().value(1).startsWith(QStringLiteral("。"))) << l.BltStrings().join("/").toStdString();
}

TEST(ObjectsTextDraw, GoldenKinsokuParagraphVertical) {
    Sheet s(QSize(300, 520));
    TPriLabel& v = s.add(kParagraph, QRect(40, 40, 700, 1200), 20, QStringLiteral("ＭＳ 明朝"));
    v.SetFontAngle(faLong);
    v.SetKinsokuCheck(true);
    v.SetSidePos(psRight);
    expectMatchesGolden(s.draw(), "text_kinsoku_vertical", 8, 40);
    expectKinsokuBreaks(v);
}

TEST(ObjectsTextDraw, GoldenKinsokuParagraphHorizontal) {
    Sheet s(QSize(520, 300));
    TPriLabel& h = s.add(kParagraph, QRect(40, 40, 1200, 700), 20, QStringLiteral("ＭＳ 明朝"));
    h.SetKinsokuCheck(true);
    expectMatchesGolden(s.draw(), "text_kinsoku_horizontal", 8, 40);
    expectKinsokuBreaks(h);
}

TEST(ObjectsTextDraw, FieldShowsItsFrameOnTheLayoutOnly) {
    struct Case {
        TFieldMode mode;
        TBltMode drawMode;
        bool frame;
    } cases[] = {{fmSubMode, bmLayout, true}, {fmJetPrint, bmLayout, false}, {fmSubMode, bmPrint, false}};
    for (const Case& c : cases) {
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        TPriField f;
        f.SetBackImage(&page);
        f.SetMmLeft(254);
        f.SetMmTop(127);
        f.SetMmWidth(254);
        f.SetMmHeight(127);
        f.SetSameFSize(9);
        f.SetFieldMode(c.mode);
        f.SetCategoryName(QStringLiteral("氏名"));
        f.MmToScreen(page.size(), page.size(), 96);
        QPainter p(&page);
        if (c.drawMode == bmLayout)
            f.DrawOnPage(bmLayout, p);
        else
            f.PrintTo(p, f.BoundsRect(), page.rect(), TMargins{}, QPoint(), true);
        p.end();
        // The frame's top-left corner and the middle of its right edge.
        EXPECT_EQ(page.pixel(96, 48) == qRgb(0, 0, 0), c.frame) << int(c.mode) << int(c.drawMode);
        EXPECT_EQ(page.pixel(96 + 95, 48 + 24) == qRgb(0, 0, 0), c.frame);
    }
}
