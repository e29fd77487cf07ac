#include "modules/gfxpack/PortalForm.h"
#include "modules/common/FormParts.h"

#include <QPushButton>
#include <algorithm>

namespace modules {

PortalForm::PortalForm(int rows, const QString& dataName, const QStringList& fieldNames)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(QStringLiteral("ポータルの設定"));
    rows_.setObjectName(QStringLiteral("Rows"));
    rows_.setRange(1, 100);
    rows_.setSuffix(QStringLiteral(" 行"));
    rows_.setValue(std::clamp(rows, 1, 100));
    // The empty entry stands for "no data yet"; it is all an empty list offers.
    dataName_.setObjectName(QStringLiteral("DataName"));
    dataName_.addItem(QString());
    for (const QString& name : fieldNames)
        if (!name.isEmpty() && dataName_.findText(name) < 0) dataName_.addItem(name);
    // The portal's own data name stays on offer even when no record file
    // lists it, or OK would silently clear it.
    if (!dataName.isEmpty() && dataName_.findText(dataName) < 0) dataName_.addItem(dataName);
    dataName_.setCurrentIndex(std::max(0, dataName_.findText(dataName)));
    dataName_.setMinimumContentsLength(16);

    form_.addRow(QStringLiteral("行数"), &rows_);
    form_.addRow(QStringLiteral("データ名"), &dataName_);
    setUpOkCancel(*this, buttons_);
    setLayout(&layout_);
    layout_.addLayout(&form_);
    layout_.addWidget(&buttons_);
    layout_.setSizeConstraint(QLayout::SetFixedSize);
    rows_.setFocus();
}

} // namespace modules
