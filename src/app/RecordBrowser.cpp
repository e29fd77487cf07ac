#include "app/RecordBrowser.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

TRecordBrowser::TRecordBrowser(Browse browse, State state, QWidget* parent)
    : QWidget(parent), browse_(std::move(browse)), state_(std::move(state)) {
    setObjectName(QStringLiteral("RecordBrowser"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    previous_.setObjectName(QStringLiteral("PreviousRecord"));
    previous_.setText(QStringLiteral("◀"));
    previous_.setToolTip(QStringLiteral("前のレコード"));
    previous_.setAutoRaise(true);
    next_.setObjectName(QStringLiteral("NextRecord"));
    next_.setText(QStringLiteral("▶"));
    next_.setToolTip(QStringLiteral("次のレコード"));
    next_.setAutoRaise(true);
    label_.setObjectName(QStringLiteral("RecordLabel"));
    label_.setMinimumWidth(label_.fontMetrics().horizontalAdvance(QStringLiteral("レコード 00000 / 00000")));
    label_.setAlignment(Qt::AlignCenter);
    names_.setObjectName(QStringLiteral("ShowFieldNames"));
    names_.setText(QStringLiteral("項目名を表示"));
    names_.setToolTip(QStringLiteral("フィールドに項目名を表示します。外すとレコードの値を表示します"));
    names_.setChecked(true);
    row->addWidget(&previous_);
    row->addWidget(&label_);
    row->addWidget(&next_);
    row->addWidget(&names_);
    connect(&previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(&next_, &QToolButton::clicked, this, [this] { step(1); });
    connect(&names_, &QCheckBox::toggled, this, [this](bool on) {
        if (!updating_) showNames(on);
    });
    refresh();
}

void TRecordBrowser::refresh() {
    const auto [record, count] = state_();
    updating_ = true;
    names_.setChecked(record < 0);
    updating_ = false;
    if (record < 0) {
        label_.setText(QStringLiteral("レコード － / －"));
    } else {
        label_.setText(QStringLiteral("レコード %1 / %2").arg(record + 1).arg(count));
    }
    previous_.setEnabled(record > 0);
    next_.setEnabled(record < 0 || record + 1 < count);
}

void TRecordBrowser::step(int by) {
    const auto [record, count] = state_();
    browse_(record < 0 ? 0 : std::clamp(record + by, 0, std::max(0, count - 1)));
    refresh();
}

void TRecordBrowser::showNames(bool names) {
    browse_(names ? -1 : 0);
    refresh();
}
