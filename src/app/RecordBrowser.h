#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <functional>

// The record browser of the status bar: ◀ レコード N / M ▶ and
// 「項目名を表示」. It holds no data: `browse` shows a record on the page (-1
// the names) and says whether it could, `state` tells which record is shown
// and how many there are, so the bar always follows the page.
class TRecordBrowser : public QWidget {
    Q_OBJECT
public:
    using Browse = std::function<bool(int record)>;
    using State = std::function<std::pair<int, int>()>; // shown record (-1 names), count
    TRecordBrowser(Browse browse, State state, QWidget* parent = nullptr);

    // Brings the buttons and the label to what the page shows.
    void refresh();
    // One record back or on; from the names, the first record.
    void step(int by);
    void showNames(bool names);

    QToolButton& previousButton() { return previous_; }
    QToolButton& nextButton() { return next_; }
    QCheckBox& namesBox() { return names_; }
    QLabel& label() { return label_; }

private:
    Browse browse_;
    State state_;
    QToolButton previous_, next_;
    QLabel label_;
    QCheckBox names_;
    bool updating_ = false;
};
