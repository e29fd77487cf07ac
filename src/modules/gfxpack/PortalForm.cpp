#include "modules/gfxpack/PortalForm.h"
#include "modules/common/FormParts.h"
#include "platform/FileFilters.h"

#include <QFileDialog>
#include <algorithm>
#include <cmath>

namespace modules {

PortalForm::PortalForm(int rows, const QString& dataName, const QStringList& fieldNames)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    build(rows, dataName, fieldNames, false);
}

PortalForm::PortalForm(const TPortalSettings& settings, const QStringList& fieldNames)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      folder_(settings.BrowseFolder), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    rowHeight_.setDecimals(1);
    rowHeight_.setSingleStep(0.5);
    rowHeight_.setRange(kPortalMinRowHeight / 10.0, kPortalMaxRowHeight / 10.0);
    rowHeight_.setSuffix(QStringLiteral(" mm"));
    rowHeight_.setValue(std::clamp(settings.RowHeight, kPortalMinRowHeight, kPortalMaxRowHeight) /
                        10.0);
    detailFile_.setText(settings.DetailFile);
    detailFile_.setMinimumWidth(260);
    browse_.setText(QStringLiteral("参照..."));
    connect(&browse_, &QPushButton::clicked, this, [this] { browse(); });
    detailRow_.addWidget(&detailFile_, 1);
    detailRow_.addWidget(&browse_);
    // The detail lines of a record are those whose first column holds the
    // record's first column: that is how the record files are read.
    keyNote_.setText(
        QStringLiteral("キー列: 明細ファイルの1列目（メインファイルの1列目と同じ値の行が\n"
                       "このポータルの行に並びます。印刷モード1と4で使います）"));
    build(settings.Rows, settings.DataName, fieldNames, true);
}

void PortalForm::build(int rows, const QString& dataName, const QStringList& fieldNames,
                       bool whole) {
    setWindowTitle(QStringLiteral("ポータルの設定"));
    rowHeight_.setObjectName(QStringLiteral("RowHeight"));
    detailFile_.setObjectName(QStringLiteral("DetailFile"));
    browse_.setObjectName(QStringLiteral("BrowseDetail"));
    keyNote_.setObjectName(QStringLiteral("KeyNote"));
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
    // Only the whole settings have the row height and the detail file.
    if (whole) form_.addRow(QStringLiteral("1行の高さ"), &rowHeight_);
    form_.addRow(QStringLiteral("データ名"), &dataName_);
    if (whole) {
        form_.addRow(QStringLiteral("明細ファイル"), &detailRow_);
        form_.addRow(QString(), &keyNote_);
    } else {
        for (QWidget* w :
             std::initializer_list<QWidget*>{&rowHeight_, &detailFile_, &browse_, &keyNote_}) {
            w->setParent(this);
            w->hide();
        }
    }
    setUpOkCancel(*this, buttons_);
    setLayout(&layout_);
    layout_.addLayout(&form_);
    layout_.addWidget(&buttons_);
    layout_.setSizeConstraint(QLayout::SetFixedSize);
    rows_.setFocus();
}

int PortalForm::rowHeight() const {
    return int(std::lround(rowHeight_.value() * 10));
}

QString PortalForm::recordFilter() {
    return filefilters::recordFiles();
}

void PortalForm::browse() {
    QFileDialog dialog(this, QStringLiteral("明細ファイル"), folder_, recordFilter());
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    detailFile_.setText(dialog.selectedFiles().constFirst());
}

} // namespace modules
