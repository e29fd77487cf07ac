#include "canvas/PositionSizeDlg.h"

#include "platform/Limits.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

double mm(int tenths) {
    return tenths / 10.0;
}

int tenths(double mm) {
    return static_cast<int>(std::lround(mm * 10.0));
}

} // namespace

QDoubleSpinBox* PositionSizeDlg::makeBox(const char* name, double min, double max, double value) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setAccelerated(true);
    // A value already beyond the usual range (an object left far off the
    // page) is shown as it is, not silently changed.
    box->setRange(std::min(min, value), std::max(max, value));
    box->setValue(value);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-00000.0 mm")) + 40);
    return box;
}

PositionSizeDlg::PositionSizeDlg(const Options& o, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("位置とサイズ"));
    setObjectName(QStringLiteral("PositionSizeDlg"));
    // X and Y may reach off the page by a page, as far as dragging can take
    // an object; the document refuses lengths beyond its limits.
    const double pageW = o.page.width() > 0 ? mm(o.page.width()) : mm(limits::kMaxPaperSide);
    const double pageH = o.page.height() > 0 ? mm(o.page.height()) : mm(limits::kMaxPaperSide);
    const double maxSide = mm(limits::kMaxObjectSide);
    x_ = makeBox("Edit_X", -pageW, pageW, mm(o.rect.x()));
    y_ = makeBox("Edit_Y", -pageH, pageH, mm(o.rect.y()));
    width_ = makeBox("Edit_Width", o.widthFixed ? 0.0 : 0.1, maxSide, mm(o.rect.width()));
    height_ = makeBox("Edit_Height", o.heightFixed ? 0.0 : 0.1, maxSide, mm(o.rect.height()));
    width_->setEnabled(o.sizeEditable && !o.widthFixed);
    height_->setEnabled(o.sizeEditable && !o.heightFixed);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("X (左端):"), x_);
    form->addRow(QStringLiteral("Y (上端):"), y_);
    form->addRow(QStringLiteral("幅:"), width_);
    form->addRow(QStringLiteral("高さ:"), height_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    QString note;
    if (!o.sizeEditable)
        note = QStringLiteral("複数のオブジェクトを選択しています。X と Y は全体を囲む範囲の位置で、"
                              "全体をそのまま動かします。幅と高さは 1 つだけ選んだときに変えられます。");
    else if (o.widthFixed || o.heightFixed)
        note = QStringLiteral("縦または横にまっすぐな線は、その向きのまま長さだけ変えられます。");
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, this);
        label->setObjectName(QStringLiteral("Label_Note"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Wide enough for the note to read in a few lines.
    setMinimumWidth(fontMetrics().horizontalAdvance(QString(24, QChar(0x3042))));
    x_->setFocus();
    x_->selectAll();
}

QPoint PositionSizeDlg::Position() const {
    return QPoint(tenths(x_->value()), tenths(y_->value()));
}

QSize PositionSizeDlg::Size() const {
    return QSize(tenths(width_->value()), tenths(height_->value()));
}
