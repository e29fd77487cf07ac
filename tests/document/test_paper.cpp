/*
 * Tests how TPriPaper's page size follows cell counts and orientation, how it converts to pixels,
 * how its property block is written, read and checked, and how printer margins map onto a canvas.
 * Bad values are paired with the negative code they give, and values past the limits with the
 * ELimitError they throw.
 */
#include "document/PriPaper.h"
#include "platform/BinaryStream.h"
#include "platform/Limits.h"

#include <gtest/gtest.h>

TEST(DocumentPaper, SinglePageLandscapeShowsThePageTurned) {
    TPriPaper p;
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(1000);
    p.SetYObjSize(1480);
    // With one cell on the sheet, orientation 0 swaps the sizes: 1000 x 1480 is shown as 1480 wide
    // and 1000 high.
    p.SetPaperVec(0);
    EXPECT_TRUE(p.IsSinglePage());
    EXPECT_EQ(p.PageWidth(), 1480);
    EXPECT_EQ(p.PageHeight(), 1000);
    p.SetPaperVec(1);
    EXPECT_EQ(p.PageWidth(), 1000);
    EXPECT_EQ(p.PageHeight(), 1480);
    // Multi-cell sheets never swap.
    p.SetXCount(2);
    p.SetYCount(5);
    p.SetPaperVec(0);
    EXPECT_FALSE(p.IsSinglePage());
    EXPECT_EQ(p.PageWidth(), 1000);
}

TEST(DocumentPaper, PagePixelSizeCutsTowardZero) {
    TPriPaper p;
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetPaperVec(1);
    p.SetXObjSize(2100);
    p.SetYObjSize(2970);
    // The expected sizes match 2100 * 96 / 254 = 793.7 and 2970 * 96 / 254 = 1122.5, each cut down
    // rather than rounded.
    EXPECT_EQ(p.PagePixelSize(96), QSize(793, 1122));
}

TEST(DocumentPaper, BlockRoundTripsAndReportsTheFirstBadValue) {
    TPriPaper p;
    for (int i = 0; i < TPriPaper::kPropertyCount; ++i) p.Set(i, i * 10);
    p.SetXCount(4);
    p.SetYCount(5);
    p.SetPaperVec(0);
    p.SetScreenVec(1);
    p.SetCateGoryNum(-3); // any value
    BinaryWriter w;
    EXPECT_EQ(p.WritePaperBlock(w), 0);
    ASSERT_EQ(w.size(), 64);
    TPriPaper q;
    BinaryReader r(w.buffer());
    EXPECT_EQ(q.ReadPaperBlock(r), 0);
    EXPECT_EQ(q, p);

    struct Case {
        int property;
        int32_t value;
        int result;
    } cases[] = {{TPriPaper::pPaperVec, 2, -5},   {TPriPaper::pScreenVec, -1, -6},
                 {TPriPaper::pXSize, -1, -7},     {TPriPaper::pYSpace, -1, -14},
                 {TPriPaper::pYObjSize, -9, -18}, {TPriPaper::pXCount, 0, 0}};
    for (const Case& c : cases) {
        TPriPaper bad = p;
        bad.Set(c.property, c.value);
        // Written by hand: the writer refuses what the reader would.
        BinaryWriter bw;
        // The hand-made block has the writer's layout, one 32-bit value per property in index
        // order, so the reader can be tried on values the writer would not emit.
        for (int i = 0; i < TPriPaper::kPropertyCount; ++i) bw.writeI32(bad.Get(i));
        // Codes below -6 are the ones the writer also refuses, leaving its output empty. The two
        // orientation cases (-5, -6) are refused only on reading, and an XCount of 0 is read
        // without complaint.
        if (c.result < -6) {
            BinaryWriter refused;
            EXPECT_EQ(bad.WritePaperBlock(refused), c.result) << TPriPaper::PropertyName(c.property);
            EXPECT_EQ(refused.size(), 0);
        }
        TPriPaper target;
        BinaryReader br(bw.buffer());
        EXPECT_EQ(target.ReadPaperBlock(br), c.result) << TPriPaper::PropertyName(c.property);
    }
    // Beyond the limits: a length over 2 m, more cells than a sheet holds.
    const struct {
        int property;
        int32_t value;
        const char* reason;
    } limitCases[] = {{TPriPaper::pXSize, 20001, "A paper length"},
                      {TPriPaper::pYObjSize, 1000000, "A paper length"},
                      {TPriPaper::pXCount, 401, "cells across or down"},
                      {TPriPaper::pYCount, 101, "cells on a sheet"}};
    for (const auto& c : limitCases) {
        TPriPaper bad = p;
        bad.Set(c.property, c.value);
        BinaryWriter bw;
        for (int i = 0; i < TPriPaper::kPropertyCount; ++i) bw.writeI32(bad.Get(i));
        BinaryWriter refused;
        EXPECT_LT(bad.WritePaperBlock(refused), 0) << TPriPaper::PropertyName(c.property);
        TPriPaper target;
        BinaryReader br(bw.buffer());
        // Past a limit the reader throws rather than returning a code, and the message names the
        // limit.
        try {
            target.ReadPaperBlock(br);
            ADD_FAILURE() << TPriPaper::PropertyName(c.property) << " was read";
        } catch (const limits::ELimitError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.what();
        }
    }
    // A block cut to 40 of its 64 bytes is reported as -1.
    const QByteArray cut = w.buffer().left(40);
    BinaryReader shortBlock(cut);
    EXPECT_EQ(q.ReadPaperBlock(shortBlock), -1);
}

TEST(DocumentPaper, PrinterMarginsScaleOntoTheCanvas) {
    TPrinterFigures f;
    f.PageWidth = 4960;
    f.PageHeight = 7016;
    f.PrintableWidth = 4760;
    f.PrintableHeight = 6816;
    f.OffsetX = 100;
    f.OffsetY = 80;
    // The right and bottom margins are what the offset and printable size leave: 4960 - 4760 - 100
    // = 100 and 7016 - 6816 - 80 = 120. Each is scaled by canvas size over page size and cut down.
    const TCanvasMargins m = PrinterMarginsOnCanvas(f, 793, 1122);
    EXPECT_EQ(m.Left, 15);   // 100 / 4960 * 793 = 15.99
    EXPECT_EQ(m.Top, 12);    // 80 / 7016 * 1122 = 12.79
    EXPECT_EQ(m.Right, 15);  // 100 / 4960 * 793
    EXPECT_EQ(m.Bottom, 19); // 120 / 7016 * 1122 = 19.19
    EXPECT_EQ(PrinterMarginsOnCanvas(TPrinterFigures{}, 793, 1122), TCanvasMargins{});
}
