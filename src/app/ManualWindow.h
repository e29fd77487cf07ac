#pragma once

#include <QWidget>

class QTextBrowser;

// The user's guide in a window of its own (F1, ヘルプ → 使い方): the
// shipped HTML pages shown by the program itself, so it reads the same on
// a machine without a web browser. Links between the guide's pages and to
// its headings stay in the window; a link to anything else opens with the
// desktop's own program for it.
class TManualWindow : public QWidget {
    Q_OBJECT
public:
    explicit TManualWindow(QWidget* parent = nullptr);

    // Shows the guide's first page (index.html in paths::manualFolder()),
    // or says where it was looked for when it is not there. The window's
    // title is the page's.
    void ShowStart();
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};
