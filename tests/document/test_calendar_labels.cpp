// The date and the weekday labels of a calendar page: a year and a start
// month make the earliest calendar show that month, for templates and for
// saved documents alike, and weekday labels follow their calendar's first
// weekday.

#include "document/DocumentCore.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

TPriCarendar* addCalendar(DocumentCore& doc, int year, int month, int left = 100, int top = 600) {
    auto c = std::make_unique<TPriCarendar>();
    c->SetYear(year);
    c->SetMonth(month);
    c->SetMmLeft(left);
    c->SetMmTop(top);
    c->SetMmWidth(700);
    c->SetMmHeight(500);
    return static_cast<TPriCarendar*>(doc.AppendObject(std::move(c)));
}

TPriField* addField(DocumentCore& doc, int category, const QString& name, int left = 0,
                    int top = 0) {
    auto f = std::make_unique<TPriField>();
    f->SetCategoryNum(category);
    f->SetCategoryName(name);
    f->SetMmLeft(left);
    f->SetMmTop(top);
    f->SetMmWidth(100);
    f->SetMmHeight(60);
    return static_cast<TPriField*>(doc.AppendObject(std::move(f)));
}

// Seven weekday labels in a row over a calendar at `left`, Sunday first.
std::vector<TPriField*> addWeekdayRow(DocumentCore& doc, int left, int top = 540) {
    std::vector<TPriField*> row;
    const QStringList names{"日", "月", "火", "水", "木", "金", "土"};
    for (int i = 0; i < 7; ++i)
        row.push_back(addField(doc, TPriField::kWeekdayCategory, names[i], left + i * 100, top));
    return row;
}

// The labels' names from left to right.
QStringList rowOrder(std::vector<TPriField*> row) {
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->MmLeft() < b->MmLeft(); });
    QStringList out;
    for (TPriField* f : row) out << f->DataString();
    return out;
}

} // namespace

TEST(CalendarDate, ASavedDocumentStartsAtTheChosenMonthNotAfterItsOwn) {
    // Saved for April 2027: its calendars hold real months.
    struct Case {
        int year, month;
        std::vector<std::pair<int, int>> calendars;
        QString label, year_;
    } cases[] = {{2028, 1, {{2028, 1}, {2028, 2}}, "1月", "2028"},
                 {2027, 12, {{2027, 12}, {2028, 1}}, "12月", "2027"},
                 {2027, 4, {{2027, 4}, {2027, 5}}, "4月", "2027"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.month);
        DocumentCore doc;
        TPriCarendar* april = addCalendar(doc, 2027, 4);
        TPriCarendar* may = addCalendar(doc, 2027, 5);
        TPriField* label = addField(doc, TPriField::kMonthCategory, "4月");
        TPriField* next = addField(doc, TPriField::kMonthCategory, "5月");
        TPriField* year = addField(doc, TPriField::kYearCategory, "2027");
        doc.SetCalendarDate(k.year, k.month);
        EXPECT_EQ(std::make_pair(april->Year(), april->Month()), k.calendars[0]);
        EXPECT_EQ(std::make_pair(may->Year(), may->Month()), k.calendars[1]);
        EXPECT_EQ(label->DataString(), k.label);
        EXPECT_EQ(next->DataString(), QString::number(k.calendars[1].second) + "月");
        EXPECT_EQ(year->DataString(), k.year_);
    }
}

TEST(CalendarDate, ApplyingADateTwiceGivesTheSameAsOnce) {
    DocumentCore doc;
    TPriCarendar* first = addCalendar(doc, 2027, 1);
    TPriCarendar* second = addCalendar(doc, 2027, 2);
    TPriField* label = addField(doc, TPriField::kMonthCategory, "2月");
    doc.SetCalendarDate(2027, 11);
    doc.SetCalendarDate(2027, 11);
    EXPECT_EQ(std::make_pair(first->Year(), first->Month()), std::make_pair(2027, 11));
    EXPECT_EQ(std::make_pair(second->Year(), second->Month()), std::make_pair(2027, 12));
    EXPECT_EQ(label->DataString(), QStringLiteral("12月"));
}

TEST(WeekdayLabels, FollowTheFirstWeekdayOfTheirOwnCalendarOnly) {
    DocumentCore doc;
    TPriCarendar* left = addCalendar(doc, 2027, 4, 100);
    TPriCarendar* right = addCalendar(doc, 2027, 5, 900);
    const std::vector<TPriField*> leftRow = addWeekdayRow(doc, 100);
    const std::vector<TPriField*> rightRow = addWeekdayRow(doc, 900);
    EXPECT_EQ(doc.WeekdayLabels(*left).size(), 7u);
    EXPECT_EQ(doc.WeekdayLabels(*right).size(), 7u);

    left->SetStartYoubi(syMon);
    EXPECT_TRUE(doc.PlaceWeekdayLabels(*left));
    EXPECT_EQ(rowOrder(leftRow), (QStringList{"月", "火", "水", "木", "金", "土", "日"}));
    EXPECT_EQ(rowOrder(rightRow), (QStringList{"日", "月", "火", "水", "木", "金", "土"}));
    // The places are the row's own.
    EXPECT_EQ(leftRow[1]->MmLeft(), 100);
    EXPECT_EQ(leftRow[0]->MmLeft(), 700);
    // And back.
    left->SetStartYoubi(sySun);
    EXPECT_TRUE(doc.PlaceWeekdayLabels(*left));
    EXPECT_EQ(rowOrder(leftRow), (QStringList{"日", "月", "火", "水", "木", "金", "土"}));
    EXPECT_FALSE(doc.PlaceWeekdayLabels(*left));
}

TEST(WeekdayLabels, AnIncompleteWeekStaysWhereItIs) {
    DocumentCore doc;
    TPriCarendar* c = addCalendar(doc, 2027, 4);
    std::vector<TPriField*> row = addWeekdayRow(doc, 100);
    row[3]->SetCategoryName(QStringLiteral("定休日"));
    c->SetStartYoubi(syMon);
    EXPECT_FALSE(doc.PlaceWeekdayLabels(*c));
    EXPECT_EQ(row[0]->MmLeft(), 100);
}
