#include "dlgpack/PositionEditForm.h"

#include "dlgpack/FormFrame.h"
#include "dlgpack/PositionIcons.h"

namespace dlgpack {

namespace {

constexpr int kButton = 33;
constexpr int kPicture = 24;

const char* const kSideNames[] = {"SBtn_Side_Nothing", "SBtn_Side_Left", "SBtn_Side_Center",
                                  "SBtn_Side_Right", "SBtn_Side_Kintou"};
const char* const kLongNames[] = {"SBtn_Long_Nothing", "SBtn_Long_Top", "SBtn_Long_Center",
                                  "SBtn_Long_Bottom", "SBtn_Long_Kintou"};
const char* const kSideLabels[] = {"変更なし", "左寄せ", "中央寄せ", "右寄せ", "均等配置"};
const char* const kLongLabels[] = {"変更なし", "上寄せ", "中央寄せ", "下寄せ", "均等配置"};

} // namespace

TPosition_Edit::TPosition_Edit()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      ok_(QStringLiteral("OK")), cancel_(QStringLiteral("キャンセル")) {
    setWindowTitle(QStringLiteral("位置変更"));
    side_.title.setText(QStringLiteral("水平位置合わせ"));
    long_.title.setText(QStringLiteral("垂直位置合わせ"));
    buildGroup(side_, sideGroup_, false);
    buildGroup(long_, longGroup_, true);

    sideColumn_.addWidget(&side_.title);
    sideColumn_.addWidget(&side_.panel);
    longColumn_.addWidget(&long_.title);
    longColumn_.addWidget(&long_.panel);
    groups_.setSpacing(10);
    groups_.addLayout(&sideColumn_);
    groups_.addLayout(&longColumn_);

    ok_.setDefault(true);
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons_.addStretch();
    buttons_.addWidget(&ok_);
    buttons_.addWidget(&cancel_);

    setLayout(&layout_);
    layout_.setContentsMargins(10, 10, 10, 10);
    layout_.addLayout(&groups_);
    layout_.addStretch();
    layout_.addLayout(&buttons_);

    // Tab runs down the horizontal group, then the vertical one, then the
    // buttons; arrow keys move within a group.
    QWidget* previous = nullptr;
    for (Group* g : {&side_, &long_})
        for (QToolButton& b : g->buttons) {
            if (previous) setTabOrder(previous, &b);
            previous = &b;
        }
    setTabOrder(previous, &ok_);
    setTabOrder(&ok_, &cancel_);
    side_.buttons[0].setFocus();
    fixFormSize(*this, QSize(299, 304));
}

void TPosition_Edit::buildGroup(Group& group, QButtonGroup& tags, bool vertical) {
    const char* const* names = vertical ? kLongNames : kSideNames;
    const char* const* labels = vertical ? kLongLabels : kSideLabels;
    group.panel.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    group.panel.setLayout(&group.grid);
    group.grid.setContentsMargins(10, 8, 10, 8);
    group.grid.setHorizontalSpacing(10);
    group.grid.setVerticalSpacing(4);
    tags.setExclusive(true);
    for (int tag = 0; tag < 5; ++tag) {
        QToolButton& b = group.buttons[size_t(tag)];
        QLabel& label = group.labels[size_t(tag)];
        b.setObjectName(QLatin1String(names[tag]));
        b.setCheckable(true);
        b.setAutoRaise(false);
        b.setFocusPolicy(Qt::StrongFocus);
        b.setFixedSize(kButton, kButton);
        b.setIconSize(QSize(kPicture, kPicture));
        b.setIcon(QIcon(alignIcon(tag, vertical, kPicture)));
        label.setText(QString::fromUtf8(labels[tag]));
        b.setToolTip(label.text());
        b.setAccessibleName(label.text());
        label.setBuddy(&b);
        tags.addButton(&b, tag);
        group.grid.addWidget(&b, tag, 0);
        group.grid.addWidget(&label, tag, 1);
    }
    group.grid.setColumnStretch(1, 1);
    group.buttons[0].setChecked(true);
}

} // namespace dlgpack
