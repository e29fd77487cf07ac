#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace dlgpack {

// "位置変更": one horizontal and one vertical alignment for the objects
// chosen on the page. Each group is a column of five picture buttons of
// which one is down; its tag (0 to 4) is the group's action.
//
// Widgets are members, not made with new, so the module's allocation count
// sees them all (see StartCheckForm).
class TPosition_Edit : public QDialog {
public:
    TPosition_Edit();

    // The tags of the buttons down in the two groups.
    int sideAction() const { return sideGroup_.checkedId(); }
    int longAction() const { return longGroup_.checkedId(); }

private:
    struct Group {
        QLabel title;
        QFrame panel;
        QGridLayout grid;
        std::array<QToolButton, 5> buttons;
        std::array<QLabel, 5> labels;
    };
    void buildGroup(Group& group, QButtonGroup& tags, bool vertical);

    QVBoxLayout layout_;
    QHBoxLayout groups_;
    QVBoxLayout sideColumn_;
    QVBoxLayout longColumn_;
    QHBoxLayout buttons_;
    Group side_;
    Group long_;
    QButtonGroup sideGroup_;
    QButtonGroup longGroup_;
    QPushButton ok_;
    QPushButton cancel_;
};

} // namespace dlgpack
