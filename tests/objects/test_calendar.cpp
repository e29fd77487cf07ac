/*
 * Tests of the calendar object's date arithmetic and its holiday list. They cover month lengths,
 * the weekday of a month's first day, and placement in the 42-cell day grid under each week start
 * and calendar type. Holiday files are loaded with per-line problem reports, one shared list per
 * file with its warning given once, and a file size limit. Holiday files are written into
 * temporary directories, so each test reads only its own.
 */
#include "objects/PriCarendar.h"
#include "platform/Limits.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// 2000 is a leap year (divisible by 400) and 2100 is not (by 100 only). Month 13 is out of range
// and gives 0.
TEST(ObjectsCalendar, DaysInMonthFollowTheGregorianLeapRule) {
    struct Case {
        int year, month, days;
    } cases[] = {{2024, 2, 29}, {2000, 2, 29}, {2100, 2, 28}, {2023, 2, 28},
                 {2026, 4, 30}, {2026, 12, 31}, {2026, 13, 0}};
    for (const Case& c : cases) EXPECT_EQ(TPriCarendar::DaysIn(c.year, c.month), c.days) << c.year;
}

TEST(ObjectsCalendar, FirstWeekdayMatchesTheRealCalendar) {
    // Zeller: 0 Saturday, 1 Sunday .. 6 Friday; compare with QDate over many
    // months, January and February included.
    for (int y = 1999; y <= 2031; ++y)
        for (int m = 1; m <= 12; ++m) {
            const int qt = QDate(y, m, 1).dayOfWeek(); // 1 Monday .. 7 Sunday
            // (qt + 1) % 7 maps Saturday 6 to 0, Sunday 7 to 1 and Monday 1 to 2, matching
            // Zeller's numbering.
            EXPECT_EQ(TPriCarendar::ZellerFirstDay(y, m), (qt + 1) % 7) << y << "-" << m;
        }
    EXPECT_EQ(TPriCarendar::ZellerFirstDay(2000, 1), 0); // a Saturday
}

// In a Monday-first grid Saturday is column 5, so day 1 is cell 5 and day 31 is cell 5 + 30 = 35.
// In a Sunday-first grid day 1 is cell 6, and cells before it read 0.
TEST(ObjectsCalendar, GridPlacesDayOneByWeekStart) {
    TPriCarendar c;
    c.SetYear(2000);
    c.SetMonth(1); // starts on Saturday
    EXPECT_EQ(c.StartYoubi(), syMon);
    EXPECT_EQ(c.FirstDayIndex(), 5);
    EXPECT_EQ(c.SunColumn(), 6);
    EXPECT_EQ(c.SatColumn(), 5);
    EXPECT_EQ(c.DayGrid()[5], 1);
    EXPECT_EQ(c.DayGrid()[35], 31);
    c.SetStartYoubi(sySun);
    EXPECT_EQ(c.FirstDayIndex(), 6);
    EXPECT_EQ(c.SunColumn(), 0);
    EXPECT_EQ(c.DayGrid()[36], 31);
    EXPECT_EQ(c.DayGrid()[4], 0);
    // A one-row calendar always counts from Sunday.
    c.SetStartYoubi(syMon);
    c.SetCarenType(caSide);
    c.ComputeGrid();
    EXPECT_EQ(c.FirstDayIndex(), 6);
}

// Lines may end in CR LF, LF or CR. Entries are filed by their month digits and matched as whole
// strings. So the seven-character 2026011 is the third January entry, and the impossible 20260229
// sits under February.
TEST(ObjectsCalendar, HolidayListMatchesWholeKeysOfTheMonth) {
    QTemporaryDir dir;
    const QString path = dir.filePath("holiday.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("20260101\r\n20260112\r\n20260229\n2026011\r20261103 \r\n");
    f.close();
    THolidayList h;
    h.Load(path);
    ASSERT_TRUE(h.Loaded());
    EXPECT_TRUE(h.IsHoliday(2026, 1, 1));
    EXPECT_TRUE(h.IsHoliday(2026, 1, 12));
    EXPECT_FALSE(h.IsHoliday(2026, 1, 2));
    EXPECT_FALSE(h.IsHoliday(2026, 2, 1));
    EXPECT_EQ(h.Month(2).size(), 1); // kept, though it never matches
    EXPECT_FALSE(h.IsHoliday(2026, 11, 3)); // trailing space: kept, never matches
    EXPECT_EQ(h.Month(1).size(), 3);
}

// A missing file is simply not loaded, with nothing reported.
TEST(ObjectsCalendar, HolidayFileSkipsBlankLinesAndReportsABadLineByFileAndLine) {
    QTemporaryDir dir;
    THolidayList missing;
    missing.Load(dir.filePath("none.dat"));
    EXPECT_FALSE(missing.Loaded());
    EXPECT_TRUE(missing.Problems().isEmpty());

    const QString path = dir.filePath("holiday.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Blank and space-only lines are skipped without a report. xxxxyyzz is the fifth line.
    f.write("20260101\r\n\r\n   \r\n20260112\r\nxxxxyyzz\r\n20260211\r\n\r\n");
    f.close();
    THolidayList list;
    list.Load(path);
    ASSERT_TRUE(list.Loaded());
    // The good lines around the bad one are used.
    EXPECT_TRUE(list.IsHoliday(2026, 1, 1));
    EXPECT_TRUE(list.IsHoliday(2026, 1, 12));
    EXPECT_TRUE(list.IsHoliday(2026, 2, 11));
    ASSERT_EQ(list.Problems().size(), 1);
    EXPECT_TRUE(list.Problems()[0].contains(path)) << list.Problems()[0].toStdString();
    EXPECT_TRUE(list.Problems()[0].contains(QStringLiteral("5 行目"))) << list.Problems()[0].toStdString();
}

TEST(ObjectsCalendar, HolidayListIsReadOncePerFileAndItsProblemsAreToldOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("holiday.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("20260101\r\nbad\r\n");
    f.close();
    QStringList told;
    // The handler is shared by all lists. It is cleared afterwards so later tests do not write
    // into this test's list.
    THolidayList::SetWarningHandler([&told](const QString& m) { told << m; });
    std::vector<std::unique_ptr<TPriCarendar>> calendars;
    for (int i = 0; i < 50; ++i) {
        calendars.push_back(std::make_unique<TPriCarendar>());
        calendars.back()->LoadHolidays(path);
    }
    THolidayList::SetWarningHandler(nullptr);
    // Fifty calendars load the same path, yet the bad line is told once. All of them hold the same
    // list object.
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(&calendars.front()->Holidays(), &calendars.back()->Holidays());
    EXPECT_TRUE(calendars.back()->Holidays().IsHoliday(2026, 1, 1));
}

// The limit is checked on the file's size before reading, and the problem is given in MiB.
TEST(ObjectsCalendar, AHolidayFileOverTheSizeLimitIsNotReadAndSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("holiday.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sparse: the size is what counts, not what is written.
    ASSERT_TRUE(f.resize(limits::kMaxDataFileBytes + 1));
    f.close();
    THolidayList list;
    list.Load(path);
    EXPECT_FALSE(list.Loaded());
    ASSERT_EQ(list.Problems().size(), 1);
    EXPECT_TRUE(list.Problems()[0].contains(QStringLiteral("MiB"))) << list.Problems()[0].toStdString();
}
