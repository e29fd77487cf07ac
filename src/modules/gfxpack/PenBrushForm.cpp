#include "modules/gfxpack/PenBrushForm.h"
#include "modules/common/FormParts.h"

#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace modules {

namespace {

Qt::PenStyle qtPen(int style) {
    static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    return styles[std::clamp(style, 0, 5)];
}

Qt::BrushStyle qtBrush(int style) {
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                            Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern};
    return styles[std::clamp(style, 0, 7)];
}

} // namespace

PenBrushForm::PenBrushForm(int part, const PenBrush& initial)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      penColor_(QStringLiteral("線の色")), brushColor_(QStringLiteral("塗りつぶしの色")),
      previewTitle_(QStringLiteral("見本")),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), rounded_(initial.roundNum != -1) {
    setWindowTitle(part == 2   ? QStringLiteral("塗りつぶしの設定")
                   : part == 1 ? QStringLiteral("線の設定")
                               : QStringLiteral("線と塗りつぶしの設定"));
    penStyle_.setObjectName(QStringLiteral("PenStyle"));
    penStyle_.addItems({QStringLiteral("実線"), QStringLiteral("破線"), QStringLiteral("点線"),
                        QStringLiteral("一点鎖線"), QStringLiteral("二点鎖線"),
                        QStringLiteral("なし")});
    penStyle_.setCurrentIndex(std::clamp(initial.penStyle, 0, 5));
    penWidth_.setObjectName(QStringLiteral("PenWidth"));
    // The ranges reach the object's own values, so OK without touching a box
    // keeps them.
    penWidth_.setRange(std::clamp(initial.penWidth, 0, 1), std::max(50, initial.penWidth));
    // Pixels of the page at 100 %, as the canvas draws them.
    penWidth_.setSuffix(QStringLiteral(" px"));
    penWidth_.setValue(initial.penWidth);
    penColor_.setObjectName(QStringLiteral("PenColor"));
    penColor_.setColor(initial.penColor);
    brushStyle_.setObjectName(QStringLiteral("BrushStyle"));
    brushStyle_.addItems({QStringLiteral("塗りつぶし"), QStringLiteral("なし"),
                          QStringLiteral("横線"), QStringLiteral("縦線"),
                          QStringLiteral("斜線 (＼)"), QStringLiteral("斜線 (／)"),
                          QStringLiteral("格子"), QStringLiteral("斜め格子")});
    brushStyle_.setCurrentIndex(std::clamp(initial.brushStyle, 0, 7));
    brushColor_.setObjectName(QStringLiteral("BrushColor"));
    brushColor_.setColor(initial.brushColor);
    round_.setObjectName(QStringLiteral("RoundNum"));
    round_.setRange(0, std::max(200, initial.roundNum));
    round_.setSuffix(QStringLiteral(" px"));
    round_.setValue(rounded_ ? std::max(0, initial.roundNum) : 0);

    form_.addRow(QStringLiteral("線の種類"), &penStyle_);
    form_.addRow(QStringLiteral("線の太さ"), &penWidth_);
    form_.addRow(QStringLiteral("線の色"), &penColor_);
    form_.addRow(QStringLiteral("塗りつぶし"), &brushStyle_);
    form_.addRow(QStringLiteral("塗りつぶしの色"), &brushColor_);
    form_.addRow(QStringLiteral("角の丸み"), &round_);
    const bool pen = part != 2, brush = part != 1;
    for (QWidget* w : {static_cast<QWidget*>(&penStyle_), static_cast<QWidget*>(&penWidth_),
                       static_cast<QWidget*>(&penColor_)})
        form_.setRowVisible(w, pen);
    form_.setRowVisible(&brushStyle_, brush);
    form_.setRowVisible(&brushColor_, brush);
    form_.setRowVisible(&round_, rounded_);

    preview_.setObjectName(QStringLiteral("Preview"));
    preview_.setFixedSize(150, 110);
    preview_.paint = [this](QPainter& p, QRect area) { paintPreview(p, area); };
    const auto refresh = [this] { preview_.update(); };
    connect(&penStyle_, &QComboBox::currentIndexChanged, this, refresh);
    connect(&brushStyle_, &QComboBox::currentIndexChanged, this, refresh);
    connect(&penWidth_, &QSpinBox::valueChanged, this, refresh);
    connect(&round_, &QSpinBox::valueChanged, this, refresh);
    penColor_.onChanged = refresh;
    brushColor_.onChanged = refresh;

    setUpOkCancel(*this, buttons_);
    buttons_.setOrientation(Qt::Vertical);

    side_.addWidget(&previewTitle_);
    side_.addWidget(&preview_);
    side_.addStretch();
    side_.addWidget(&buttons_);
    setLayout(&layout_);
    layout_.addLayout(&form_);
    layout_.addSpacing(8);
    layout_.addLayout(&side_);
    layout_.setSizeConstraint(QLayout::SetFixedSize);

    (pen ? static_cast<QWidget*>(&penStyle_) : &brushStyle_)->setFocus();
}

PenBrush PenBrushForm::value() const {
    PenBrush v;
    v.penStyle = penStyle_.currentIndex();
    v.penWidth = penWidth_.value();
    v.penColor = penColor_.color();
    v.brushStyle = brushStyle_.currentIndex();
    v.brushColor = brushColor_.color();
    v.roundNum = rounded_ ? round_.value() : -1;
    return v;
}

void PenBrushForm::paintPreview(QPainter& p, QRect area) const {
    p.fillRect(area, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const PenBrush v = value();
    QPen pen(toQColor(v.penColor), v.penWidth, qtPen(v.penStyle));
    if (!penStyle_.isVisibleTo(this)) pen = QPen(Qt::NoPen);
    QBrush brush(toQColor(v.brushColor), qtBrush(v.brushStyle));
    if (!brushStyle_.isVisibleTo(this)) brush = Qt::NoBrush;
    p.setPen(pen);
    p.setBrush(brush);
    const QRect shape = area.adjusted(20, 16, -20, -16);
    // The rounding is in the document's units; the preview halves it so the
    // sample stays recognisable at this size.
    if (v.roundNum > 0)
        p.drawRoundedRect(shape, v.roundNum / 2.0, v.roundNum / 2.0);
    else
        p.drawRect(shape);
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(0, 0, -1, -1));
}

} // namespace modules
