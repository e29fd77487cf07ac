#include "dlgpack/CategoryForm.h"

#include "dlgpack/FormFrame.h"

#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

namespace dlgpack {

QSize CategoryList::sizeHint() const {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int names = count() > 0 ? sizeHintForColumn(0) : 0;
    return QSize(std::max(145, names + scrollBar + 2 * frameWidth() + 4), 233);
}

void CategoryList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) ok_.setEnabled(true);
}

void CategoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && !selectedItems().isEmpty()) form_.accept();
}

CategoryForm::CategoryForm(const QString& caption, int32_t table, int32_t category)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      entries_(categoryTable(table)), ok_(QStringLiteral("OK")),
      cancel_(QStringLiteral("キャンセル")), list_(*this, ok_) {
    setWindowTitle(caption);
    list_.setObjectName(QStringLiteral("ListBox1"));
    list_.setSelectionMode(QAbstractItemView::SingleSelection);

    // Table 6 always opens without a choice, whatever the caller passes.
    int preselect = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        list_.addItem(QString::fromUtf16(entries_[i].name));
        if (preselect < 0 && table != 6 && entries_[i].number == category)
            preselect = static_cast<int>(i);
    }
    if (preselect >= 0) list_.setCurrentRow(preselect);
    ok_.setEnabled(preselect >= 0);
    // Choosing with the arrow keys counts as choosing, as a click does.
    connect(&list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!list_.selectedItems().isEmpty()) ok_.setEnabled(true);
    });

    frame_.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame_.setLayout(&frameLayout_);
    frameLayout_.setContentsMargins(10, 10, 10, 10);
    frameLayout_.addWidget(&list_);

    ok_.setDefault(true);
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons_.addWidget(&ok_);
    buttons_.addWidget(&cancel_);

    setLayout(&layout_);
    layout_.addWidget(&frame_, 1);
    layout_.addLayout(&buttons_);

    setTabOrder(&list_, &ok_);
    setTabOrder(&ok_, &cancel_);
    list_.setFocus();
    fixFormSize(*this, QSize(192, 312));
}

const Category* CategoryForm::chosen() const {
    const QList<QListWidgetItem*> selected = list_.selectedItems();
    if (selected.isEmpty()) return nullptr;
    const int row = list_.row(selected.front());
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(row)];
}

} // namespace dlgpack
