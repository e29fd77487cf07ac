/*
 * Pixel tests of how the calendar paints itself on a page bitmap and on paper. Helpers build
 * calendars, write holiday files into private temporary directories, and give every kind of day
 * and each of two background sets a different colour. Results are read back as colour counts, as
 * ink shapes compared with the same text drawn alone in the same font, or as black pixels along
 * one row or column. Expected kinds of day come from QDate, not from the object. The last tests
 * compare whole renders with stored golden images.
 */
#include "golden/GoldenImage.h"
#include "objects/Fonts.h"
#include "objects/PriCarendar.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Every helper that reads ink treats any non-white pixel as written.
QImage blankPage(int w, int h) {
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(kWhite);
    return im;
}

// Holidays written to a file of the test's own, one date a line.
class HolidayFile {
public:
    // Dates are joined with CR LF and written as Latin-1. The file lives only as long as this
    // object, which owns the directory.
    explicit HolidayFile(const QStringList& dates) {
        QFile f(path());
        f.open(QIODevice::WriteOnly);
        f.write(dates.join(QStringLiteral("\r\n")).toLatin1());
    }
    // Each object has its own directory, so every HolidayFile gives a distinct path and lists
    // cached per file cannot carry over between tests.
    QString path() const { return dir_.filePath(QStringLiteral("holiday.dat")); }

private:
    QTemporaryDir dir_;
};

// Text colours and two sets of backgrounds, every one of them different, so
// a pixel tells which kind of day and which set painted it.
struct Palette {
    TColor day = 0x000000, sun = 0x0000FF, sat = 0xFF0000, holi = 0x00A000;
    // Indexed [set][kind]; the set alternates by table row.
    TColor back[2][4] = {{0xE0E0E0, 0xE0E0FF, 0xFFE0E0, 0xC0FFC0},    // day, sun, sat, holi
                         {0x02D0D0D0, 0xD0D0FF, 0xFFD0D0, 0xB0FFB0}}; // a palette-relative one
};

// The order matches the palette's columns.
enum Kind { kWeekday, kSunday, kSaturday, kHoliday };

void applyPalette(TPriCarendar& c, const Palette& p = Palette{}) {
    c.SetDayColor(p.day);
    c.SetSunColor(p.sun);
    c.SetSatColor(p.sat);
    c.SetHoliColor(p.holi);
    for (int set = 0; set < 2; ++set) {
        c.SetDaybackColor(set, p.back[set][0]);
        c.SetSunbackColor(set, p.back[set][1]);
        c.SetSatbackColor(set, p.back[set][2]);
        c.SetHolibackColor(set, p.back[set][3]);
    }
}

// The background the object should paint for kind k in row set `set`, converted from TColor as the
// object converts it.
QRgb backOf(Kind k, int set) {
    const Palette p;
    const int column[] = {0, 1, 2, 3};
    return toQColor(p.back[set][column[k]]).rgb();
}

QRgb textOf(Kind k) {
    const Palette p;
    const TColor c[] = {p.day, p.sun, p.sat, p.holi};
    return toQColor(c[k]).rgb();
}

// What the real calendar says about a day, independent of the object.
Kind kindOf(QDate d, const std::set<int>& holidays) {
    if (holidays.count(d.day())) return kHoliday;
    if (d.dayOfWeek() == 7) return kSunday;
    if (d.dayOfWeek() == 6) return kSaturday;
    return kWeekday;
}

// Bounds are pixel left, top, width and height.
std::unique_ptr<TPriCarendar> calendar(int year, int month, const QRect& bounds,
                                       TCarenType type = caNormal) {
    auto c = std::make_unique<TPriCarendar>();
    c->SetCarenType(type);
    c->SetYear(year);
    c->SetMonth(month);
    c->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return c;
}

// Draws the calendar on a page bitmap shown at 100 %.
void drawAt100(TPriCarendar& c, QImage& page) {
    c.SetBasePageSize(page.size());
    c.SetBackImage(&page);
    QPainter p(&page);
    c.DrawOnPage(bmLayout, p);
}

// The pixels of `area` that are not white, cropped to their bounds and
// turned black: the shape of what is written there.
QImage inkIn(const QImage& im, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (im.pixel(x, y) != kWhite) box |= QRect(x, y, 1, 1);
    QImage mask(box.size(), QImage::Format_RGB32);
    mask.fill(kWhite);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (im.pixel(box.x() + x, box.y() + y) != kWhite) mask.setPixel(x, y, kBlack);
    return mask;
}

// The shape of `text` written alone in the calendar's face at `points`.
QImage inkOfText(const QString& text, int points, QRgb colour) {
    QImage im = blankPage(200, 120);
    {
        QPainter p(&im);
        const QFont font =
            documentFont(QStringLiteral("ＭＳ ゴシック"), pointsToPixels(points, 96));
        p.setFont(font);
        p.setPen(QColor(colour));
        p.drawText(QPoint(20, 20 + QFontMetrics(font).ascent()), text);
    }
    return inkIn(im, im.rect());
}

// Exact black only, so smoothed edge pixels are left out and only solid lines count.
std::vector<int> blackAlongRow(const QImage& im, int y) {
    std::vector<int> xs;
    for (int x = 0; x < im.width(); ++x)
        if (im.pixel(x, y) == kBlack) xs.push_back(x);
    return xs;
}

std::vector<int> blackAlongColumn(const QImage& im, int x) {
    std::vector<int> ys;
    for (int y = 0; y < im.height(); ++y)
        if (im.pixel(x, y) == kBlack) ys.push_back(y);
    return ys;
}

// Pixels within `tolerance` of `c` in every channel: the body of text drawn
// in that colour, its smoothed edges included.
int countNear(const QImage& im, const QRect& area, QRgb c, int tolerance = 80) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = im.pixel(x, y);
            if (std::abs(qRed(p) - qRed(c)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(c)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(c)) <= tolerance)
                ++n;
        }
    return n;
}

int countColour(const QImage& im, const QRect& area, QRgb c) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (im.pixel(x, y) == c) ++n;
    return n;
}

} // namespace

// MmToScreen and ScreenToMm each remember their second size as the base. The number size is 14 at
// the base height of 600 and scales with the page height, rounded to nearest: 780 × 14 / 600 =
// 18.2 gives 18, and 810 gives 18.9, so 19.
TEST(ObjectsCalendarDraw, NumberSizeFollowsThePageHeightAndTheRememberedBase) {
    TPriCarendar c;
    c.MmToScreen({1600, 1200}, {800, 600}, 96);
    EXPECT_EQ(c.BasePageSize(), QSize(800, 600));
    c.ScreenToMm({400, 300}, {400, 330}, 96);
    EXPECT_EQ(c.BasePageSize(), QSize(400, 330));
    c.SetBasePageSize({800, 600});
    struct Case {
        int pageHeight, size;
    } cases[] = {{600, 14}, {1200, 28}, {300, 7}, {780, 18 /* 18.2 */}, {810, 19 /* 18.9 */}};
    for (const Case& k : cases)
        EXPECT_EQ(c.NumberSize(k.pageHeight), k.size) << k.pageHeight;
}

// The 280 × 240 bounds make cells exactly 40 × 40. Each cell is probed near its bottom-right
// corner, away from the number at top left. Even rows use background set 0 and odd rows set 1.
TEST(ObjectsCalendarDraw, MonthTableColoursEveryCellByItsKindOfDayAndRow) {
    HolidayFile holidays({"20260101", "20260112", "20260211"});
    const std::set<int> janHolidays{1, 12}, febHolidays{11}, none;
    struct Case {
        int month;
        TStartYoubi start;
        const std::set<int>* holidays;
    } cases[] = {
        {1, syMon, &janHolidays}, {2, syMon, &febHolidays}, {5, sySun, &none}, {8, sySun, &none}};
    for (const Case& k : cases) {
        auto c = calendar(2026, k.month, {0, 0, 280, 240});
        c->SetStartYoubi(k.start);
        c->SetTransParent(false);
        c->SetGridCheck(false);
        c->LoadHolidays(holidays.path());
        applyPalette(*c);
        QImage page = blankPage(300, 260);
        drawAt100(*c, page);

        const QDate first(2026, k.month, 1);
        // The column of day 1: Monday-first takes dayOfWeek − 1, Sunday-first takes dayOfWeek % 7,
        // so Sunday is 0.
        const int col1 = k.start == syMon ? first.dayOfWeek() - 1 : first.dayOfWeek() % 7;
        for (int i = 0; i < 42; ++i) {
            const int row = i / 7, col = i % 7, day = i - col1 + 1;
            const QRect cell(col * 40, row * 40, 40, 40);
            const QRgb corner = page.pixel(cell.right() - 1, cell.bottom() - 1);
            if (day < 1 || day > first.daysInMonth()) {
                // An empty cell takes the colour of its column.
                const int dow = k.start == syMon ? col + 1 : (col == 0 ? 7 : col);
                const Kind kind = dow == 7 ? kSunday : dow == 6 ? kSaturday : kWeekday;
                EXPECT_EQ(corner, backOf(kind, row % 2)) << k.month << " cell " << i;
                continue;
            }
            const Kind kind = kindOf(QDate(2026, k.month, day), *k.holidays);
            EXPECT_EQ(corner, backOf(kind, row % 2)) << k.month << "/" << day;
            EXPECT_GT(countNear(page, cell, textOf(kind)), 10) << k.month << "/" << day;
        }
    }
}

// In five rows of 40 pixels the last row starts at 160. Its first two cells are split into
// 20-pixel quarters: the 23rd and 24th take the top-left quarter and the folded 30th and 31st the
// bottom-right, and the other two quarters stay white (20 × 20 = 400).
TEST(ObjectsCalendarDraw, FiveRowTableFoldsTheLastDaysIntoTheFifthRow) {
    // January 2000 begins on a Saturday: in a Sunday-first table 30 and 31
    // have no row of their own.
    auto c = calendar(2000, 1, {0, 0, 280, 200});
    c->SetStartYoubi(sySun);
    c->SetStepCount(sc5);
    c->SetGridCheck(false);
    QImage page = blankPage(300, 220);
    drawAt100(*c, page);

    const QRgb red = toQColor(c->SunColor()).rgb(), black = toQColor(c->DayColor()).rgb();
    const int small = 11; // 0.8 × 14, truncated
    EXPECT_EQ(inkIn(page, {0, 160, 20, 20}), inkOfText("23", small, red));
    EXPECT_EQ(inkIn(page, {20, 180, 20, 20}), inkOfText("30", small, red));
    EXPECT_EQ(inkIn(page, {40, 160, 20, 20}), inkOfText("24", small, black));
    EXPECT_EQ(inkIn(page, {60, 180, 20, 20}), inkOfText("31", small, black));
    for (const QRect& emptyQuarter : {QRect(20, 160, 20, 20), QRect(0, 180, 20, 20),
                                      QRect(60, 160, 20, 20), QRect(40, 180, 20, 20)})
        EXPECT_EQ(countColour(page, emptyQuarter, kWhite), 400);
    // The third cell of the row is an ordinary day.
    EXPECT_EQ(inkIn(page, {80, 160, 40, 40}), inkOfText("25", 14, black));

    // Six rows give 30 and 31 a row of their own.
    c->SetStepCount(sc6);
    QImage six = blankPage(300, 220);
    drawAt100(*c, six);
    // Rows of 200 / 6 pixels, the first two one taller: row 4 at 134, row 5 at 167.
    EXPECT_EQ(inkIn(six, {0, 134, 40, 33}), inkOfText("23", 14, red));
    EXPECT_EQ(inkIn(six, {0, 167, 40, 33}), inkOfText("30", 14, red));
    EXPECT_EQ(inkIn(six, {40, 167, 40, 33}), inkOfText("31", 14, black));
}

// Pixel (38, 161) lies in the folded cell's top-right quarter, row 4, so set 0.
TEST(ObjectsCalendarDraw, FoldedCellKeepsHolidayColoursForItsNumbersOnly) {
    HolidayFile holidays({"20000130"});
    auto c = calendar(2000, 1, {0, 0, 280, 200});
    c->SetStartYoubi(sySun);
    c->SetStepCount(sc5);
    c->SetGridCheck(false);
    c->SetTransParent(false);
    c->LoadHolidays(holidays.path());
    applyPalette(*c);
    QImage page = blankPage(300, 220);
    drawAt100(*c, page);
    // The cell is the Sunday column's, not the holiday's; 30 is in holiday
    // colour, 23 in Sunday colour.
    EXPECT_EQ(page.pixel(38, 161), backOf(kSunday, 0));
    EXPECT_GT(countNear(page, {20, 180, 20, 20}, textOf(kHoliday)), 5);
    EXPECT_EQ(countNear(page, {0, 160, 20, 20}, textOf(kHoliday)), 0);
    EXPECT_GT(countNear(page, {0, 160, 20, 20}, textOf(kSunday)), 5);
    EXPECT_EQ(page.pixel(78, 161), backOf(kWeekday, 0));
}

// Each probed area is the cell's lower right 15 × 18 pixels, clear of the number. It stays white,
// while the holiday number is still drawn in its colour.
TEST(ObjectsCalendarDraw, TransparentCalendarFillsNothing) {
    HolidayFile holidays({"20260101"});
    auto c = calendar(2026, 1, {0, 0, 280, 240});
    ASSERT_TRUE(c->TransParent()); // the default
    c->SetGridCheck(false);
    c->LoadHolidays(holidays.path());
    applyPalette(*c);
    QImage page = blankPage(300, 260);
    drawAt100(*c, page);
    // Numbers sit top left; the rest of every cell, empty or not, stays white.
    for (int i = 0; i < 42; ++i) {
        const QRect free((i % 7) * 40 + 25, (i / 7) * 40 + 22, 15, 18);
        EXPECT_EQ(countColour(page, free, kWhite), 15 * 18) << "cell " << i;
    }
    EXPECT_GT(countNear(page, page.rect(), textOf(kHoliday)), 10);
}

// A gradient makes any painted pixel show. Neither DrawOnPage nor PrintTo changes the page for
// this type.
TEST(ObjectsCalendarDraw, ScheduleLeavesItsAreaUntouched) {
    QImage page(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb(x, y, (x + y) % 256));
    const QImage before = page.copy();
    auto c = calendar(2026, 3, {10, 10, 150, 120}, caSchedule);
    c->SetTransParent(false);
    drawAt100(*c, page);
    {
        QPainter p(&page);
        c->PrintTo(p, {10, 10, 150, 120}, page.rect(), TMargins{}, QPoint(), true);
    }
    EXPECT_EQ(page, before);
}

// Row and column 13 lie inside the first cell. With numbers at bottom right no ink crosses them.
// Columns run 41, 41, 41, 40 … and the last line sits at 10 + 283 = 293. Rows run 41 × 4, then 40
// × 2, ending at 254.
TEST(ObjectsCalendarDraw, GridLinesSitOnTheRowAndColumnEdges) {
    // 283 = 7 × 40 + 3 and 244 = 6 × 40 + 4: the first columns and rows get
    // the spare pixels.
    auto c = calendar(2026, 1, {10, 10, 283, 244});
    c->SetSidePos(psRight);
    c->SetLongPos(tlBottom);
    QImage page = blankPage(310, 270);
    drawAt100(*c, page);
    EXPECT_EQ(blackAlongRow(page, 13), (std::vector<int>{10, 51, 92, 133, 173, 213, 253, 293}));
    EXPECT_EQ(blackAlongColumn(page, 13), (std::vector<int>{10, 51, 92, 133, 174, 214, 254}));
}

// 127 tenths is half an inch, 96 pixels at 200 %, and 508 by 381 tenths becomes 384 by 288. Lines
// stay one pixel wide while the number size doubles to 28.
TEST(ObjectsCalendarDraw, OnScreenGridStaysOnePixelAt200PercentWhileNumbersDouble) {
    auto c = calendar(2026, 1, {});
    c->SetMmLeft(127);
    c->SetMmTop(127);
    c->SetMmWidth(508);
    c->SetMmHeight(381);
    c->SetSidePos(psRight);
    c->SetLongPos(tlBottom);
    c->MmToScreen({800, 600}, {400, 300}, 96);
    ASSERT_EQ(c->BoundsRect(), QRect(96, 96, 384, 288));
    QImage page = blankPage(800, 600);
    c->SetBackImage(&page);
    {
        QPainter p(&page);
        c->DrawOnPage(bmLayout, p);
    }
    // 384 = 7 × 54 + 6 pixels across.
    EXPECT_EQ(blackAlongRow(page, 99), (std::vector<int>{96, 151, 206, 261, 316, 371, 426, 480}));
    // Day 1 is a Thursday in the Monday-first table: column 3 of row 0.
    EXPECT_EQ(inkIn(page, {262, 97, 54, 47}), inkOfText("1", 28, kBlack));
}

// Cells are 40 × 40 from (20, 20). Each line is four dots from edge − 2 to edge + 1. The clip
// rectangle ends at x 150, so the line at 180 never appears.
TEST(ObjectsCalendarDraw, PrintedGridIsFourPixelsAndClippedToTheCell) {
    auto c = calendar(2026, 1, {});
    c->SetSidePos(psRight);
    c->SetLongPos(tlBottom);
    QImage paper = blankPage(400, 300);
    {
        QPainter p(&paper);
        c->PrintTo(p, {20, 20, 280, 240}, {0, 0, 150, 300}, TMargins{}, QPoint(), true);
    }
    const std::vector<int> down = blackAlongRow(paper, 25);
    EXPECT_EQ(down, (std::vector<int>{18, 19, 20, 21, 58, 59, 60, 61, 98, 99, 100, 101, 138, 139,
                                      140, 141}));
    const std::vector<int> across = blackAlongColumn(paper, 30);
    EXPECT_EQ(std::vector<int>(across.begin(), across.begin() + 4),
              (std::vector<int>{18, 19, 20, 21}));
    EXPECT_EQ(paper.pixel(160, 20), kWhite) << "the grid stops at the cell";
    // Numbers print at the design size: day 8 (a Thursday) in row 1, column 3.
    EXPECT_EQ(inkIn(paper, {142, 62, 36, 36}), inkOfText("8", 14, kBlack));
}

// A strip has 31 cells: 14 pixels each, with the first five 15. Each cell is probed at its last
// pixel near the far long edge, away from the number. Days past the month's end stay white even
// with filling on.
TEST(ObjectsCalendarDraw, DayStripsColourDaysByTheRealWeekAndLeaveMissingDaysBlank) {
    HolidayFile holidays({"20260101", "20260112", "20260211", "20260320", "20260503", "20260504",
                          "20260505", "20260506"});
    // Indexed by month; entry 0 is unused.
    const std::set<int> listed[13] = {{}, {1, 12}, {11}, {20}, {}, {3, 4, 5, 6}, {}, {},
                                      {}, {},      {},   {},   {}};
    for (TCarenType type : {caSide, caLong}) {
        for (int month = 1; month <= 12; ++month) {
            const bool across = type == caSide;
            // 31 cells of 14 pixels, the first five one longer.
            const QRect bounds =
                across ? QRect(0, 0, 31 * 14 + 5, 30) : QRect(0, 0, 30, 31 * 14 + 5);
            auto c = calendar(2026, month, bounds, type);
            c->SetStartYoubi(syMon); // strips count from Sunday all the same
            c->SetTransParent(false);
            c->SetGridCheck(false);
            c->SetSameFSize(6);
            c->LoadHolidays(holidays.path());
            applyPalette(*c);
            QImage page = blankPage(bounds.width() + 10, bounds.height() + 10);
            drawAt100(*c, page);
            const int days = QDate(2026, month, 1).daysInMonth();
            for (int i = 0; i < 31; ++i) {
                // Cell i starts at i × 14 plus one for each longer cell before it.
                const int start = i * 14 + std::min(i, 5), len = i < 5 ? 15 : 14;
                const QPoint probe =
                    across ? QPoint(start + len - 1, 28) : QPoint(28, start + len - 1);
                const QRgb expected =
                    i < days ? backOf(kindOf(QDate(2026, month, i + 1), listed[month]), 0) : kWhite;
                EXPECT_EQ(page.pixel(probe), expected)
                    << (across ? "caSide " : "caLong ") << month << "/" << i + 1;
            }
        }
    }
}

TEST(ObjectsCalendarDraw, DayStripGridHasBothLongEdgesAnd32Lines) {
    for (TCarenType type : {caSide, caLong}) {
        const bool across = type == caSide;
        const QRect bounds = across ? QRect(0, 0, 31 * 14 + 5, 30) : QRect(0, 0, 30, 31 * 14 + 5);
        auto c = calendar(2026, 2, bounds, type);
        c->SetSameFSize(6);
        c->SetSidePos(psRight);
        c->SetLongPos(tlBottom);
        QImage page = blankPage(bounds.width() + 10, bounds.height() + 10);
        drawAt100(*c, page);
        std::vector<int> edges;
        for (int i = 0; i <= 31; ++i)
            edges.push_back(i * 14 + std::min(i, 5));
        EXPECT_EQ(across ? blackAlongRow(page, 2) : blackAlongColumn(page, 2), edges);
        // The two long edges run the whole length.
        for (int at : {0, 30}) {
            const std::vector<int> line =
                across ? blackAlongRow(page, at) : blackAlongColumn(page, at);
            // Each long edge covers 0..439 inclusive, 440 pixels.
            EXPECT_EQ(line.size(), size_t(31 * 14 + 5 + 1)) << at;
        }
    }
}

// The frame is one pixel on the bounds' outer pixels, with white just inside at (40, 21). Handle 0
// starts at 20 − 3 = 17. Pixel (19, 18) is inside the handle and is black only when unlocked, so a
// locked object's handle is drawn with a white inside.
TEST(ObjectsCalendarDraw, FocusDrawsABlackFrameAndTheHandles) {
    for (bool locked : {false, true}) {
        auto c = calendar(2026, 1, {20, 20, 140, 120});
        c->SetGridCheck(false);
        c->SetSidePos(psRight);
        c->SetLongPos(tlBottom);
        c->SetLockCheck(locked);
        c->SetForcusCheck(true);
        QImage page = blankPage(200, 170);
        drawAt100(*c, page);
        EXPECT_EQ(page.pixel(40, 20), kBlack);
        EXPECT_EQ(page.pixel(20, 40), kBlack);
        EXPECT_EQ(page.pixel(159, 100), kBlack); // the frame lies on the bounds' last pixels
        EXPECT_EQ(page.pixel(40, 139), kBlack);
        EXPECT_EQ(page.pixel(160, 100), kWhite);
        EXPECT_EQ(page.pixel(17, 17), kBlack); // corner of handle 0
        EXPECT_EQ(page.pixel(19, 18), locked ? kWhite : kBlack);
        EXPECT_EQ(page.pixel(40, 21), kWhite);
    }
}

namespace {
// Renders at 100 % on a white page the size of the stored image.
QImage renderGolden(TPriCarendar& c, QSize pageSize) {
    QImage page = blankPage(pageSize.width(), pageSize.height());
    drawAt100(c, page);
    return page;
}
} // namespace

// Six rows, Monday first, with two January holidays.
TEST(ObjectsCalendarDraw, GoldenMonthTableSixRows) {
    HolidayFile holidays({"20260101", "20260112"});
    auto c = calendar(2026, 1, {5, 5, 290, 190});
    c->SetTransParent(false);
    c->SetSameFSize(12);
    c->LoadHolidays(holidays.path());
    expectMatchesGolden(renderGolden(*c, {300, 200}), QStringLiteral("calendar_normal_sc6"));
}

// Sunday first with the 30th and 31st folded, numbers centred.
TEST(ObjectsCalendarDraw, GoldenMonthTableFiveRowsFolded) {
    HolidayFile holidays({"20000101", "20000110"});
    auto c = calendar(2000, 1, {5, 5, 290, 190});
    c->SetStartYoubi(sySun);
    c->SetStepCount(sc5);
    c->SetTransParent(false);
    c->SetSameFSize(12);
    c->SetSidePos(psCenter);
    c->SetLongPos(tlCenter);
    c->LoadHolidays(holidays.path());
    expectMatchesGolden(renderGolden(*c, {300, 200}), QStringLiteral("calendar_normal_sc5_fold"));
}

// A 31-cell row for March: 434 = 31 × 14.
TEST(ObjectsCalendarDraw, GoldenDayRow) {
    HolidayFile holidays({"20260320"});
    auto c = calendar(2026, 3, {2, 5, 434, 30}, caSide);
    c->SetTransParent(false);
    c->SetSameFSize(7);
    c->SetSidePos(psCenter);
    c->SetLongPos(tlCenter);
    c->LoadHolidays(holidays.path());
    expectMatchesGolden(renderGolden(*c, {440, 40}), QStringLiteral("calendar_side"));
}

// A day column for May, with four holidays in a row.
TEST(ObjectsCalendarDraw, GoldenDayColumn) {
    HolidayFile holidays({"20260503", "20260504", "20260505", "20260506"});
    auto c = calendar(2026, 5, {5, 5, 60, 372}, caLong);
    c->SetTransParent(false);
    c->SetSameFSize(7);
    c->SetLongPos(tlCenter);
    c->LoadHolidays(holidays.path());
    expectMatchesGolden(renderGolden(*c, {80, 385}), QStringLiteral("calendar_long"));
}
