// The record browser of the status bar: what it says and offers for each
// state of the page, and which record its buttons ask for.

#include "app/RecordBrowser.h"

#include <gtest/gtest.h>

TEST(RecordBrowserBar, SaysWhatThePageShowsAndAsksForTheNeighbouringRecord) {
    const struct {
        int record, count;
        const char* label;
        bool previous, next;
        int askedBack, askedOn; // what ◀ and ▶ ask for
    } cases[] = {
        {-1, 0, "レコード － / －", false, true, 0, 0}, // the names: ▶ shows the first
        {0, 12, "レコード 1 / 12", false, true, 0, 1},
        {5, 12, "レコード 6 / 12", true, true, 4, 6},
        {11, 12, "レコード 12 / 12", true, false, 10, 11},
        {0, 1, "レコード 1 / 1", false, false, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        std::vector<int> asked;
        TRecordBrowser bar(
            [&asked](int r) {
                asked.push_back(r);
                return true;
            },
            [&k] { return std::make_pair(k.record, k.count); });
        EXPECT_EQ(bar.label().text(), QString::fromUtf8(k.label));
        EXPECT_EQ(bar.previousButton().isEnabled(), k.previous);
        EXPECT_EQ(bar.nextButton().isEnabled(), k.next);
        EXPECT_EQ(bar.namesBox().isChecked(), k.record < 0);
        bar.step(-1);
        bar.step(1);
        EXPECT_EQ(asked, (std::vector<int>{k.askedBack, k.askedOn}));
        // Ticking 項目名を表示 asks for the names, unticking for the first.
        asked.clear();
        bar.namesBox().setChecked(k.record >= 0);
        EXPECT_EQ(asked, (std::vector<int>{k.record >= 0 ? -1 : 0}));
    }
}
