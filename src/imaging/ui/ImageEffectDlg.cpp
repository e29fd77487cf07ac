#include "imaging/ui/ImageEffectDlg.h"

#include "imaging/BitmapUtils.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace imagingui {

// A picture stretched over the whole widget, with an optional focus frame
// inverted over it. The stretched copy is made once per picture and size:
// the base may be a full-resolution photo, and repaints come often.
class PreviewBox : public QWidget {
public:
    explicit PreviewBox(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setPicture(const QImage& picture) {
        picture_ = picture;
        scaled_ = QImage();
        update();
    }
    void setFrame(const QRect& frame) {
        frame_ = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (picture_.isNull() || width() <= 0 || height() <= 0) {
            p.fillRect(rect(), palette().window());
            return;
        }
        if (scaled_.size() != size())
            scaled_ = picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(0, 0, scaled_);
        if (!frame_.isEmpty()) {
            // Inverting keeps the frame visible on light and dark pictures.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRect(frame_.adjusted(0, 0, -1, -1));
        }
    }

private:
    QImage picture_;
    QImage scaled_;
    QRect frame_;
};

} // namespace imagingui

using imagingui::PreviewBox;

namespace {

// The title says what the dialog does, by mode, in the words of the menu
// item that opens it.
QString captionFor(TEffectMode mode) {
    switch (mode) {
    case emExpan: return QStringLiteral("画像切り取り");
    case emRGB: return QStringLiteral("RGB編集");
    case emMeido: return QStringLiteral("明度編集");
    case emTurn: return QStringLiteral("画像回転");
    }
    return QStringLiteral("画像の編集");
}
constexpr QSize kPanelSize(297, 249);
constexpr QSize kClientSize(621, 316);

QFrame* loweredPanel(const QString& name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(kPanelSize);
    return panel;
}

// The area a preview may use: the panel less one pixel each way.
QSize previewBox(const QFrame* panel) {
    return panel->size() - QSize(1, 1);
}

void placePreview(PreviewBox* box, const QFrame* panel, const QImage& picture) {
    const QRect r = fitPreviewRect(previewBox(panel), picture.size());
    box->setVisible(!r.isEmpty());
    box->setGeometry(r);
    box->setPicture(picture);
}

QLabel* swatch(const QColor& colour, QWidget* parent) {
    QPixmap pm(14, 14);
    pm.fill(colour);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(0, 0, 13, 13);
    p.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pm);
    return label;
}

} // namespace

TImageEffectDlg::TImageEffectDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(captionFor(emExpan));

    Panel1 = loweredPanel(QStringLiteral("Panel1"), this);
    PaintBox1 = new PreviewBox(Panel1);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setCursor(Qt::CrossCursor);
    PaintBox1->installEventFilter(this);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFixedSize(kPanelSize);
    // The crop preview stands where the crop mode's page would be, so the
    // page with the mode's index is always the one shown.
    Panel2 = loweredPanel(QStringLiteral("Panel2"), PageControl1);
    PaintBox2 = new PreviewBox(Panel2);
    PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
    PaintBox2->hide();
    // Until a rectangle is dragged the crop panel says how to make one.
    cropHint_ = new QLabel(QStringLiteral("ドラッグして範囲を指定"), Panel2);
    cropHint_->setObjectName(QStringLiteral("CropHint"));
    cropHint_->setAlignment(Qt::AlignCenter);
    cropHint_->setWordWrap(true);
    cropHint_->setGeometry(QRect(QPoint(0, 0), previewBox(Panel2)));
    PageControl1->addWidget(Panel2);
    PageControl1->addWidget(buildColourPage());
    PageControl1->addWidget(buildBrightnessPage());
    PageControl1->addWidget(buildTurnPage());

    resetButton_ = new QPushButton(QStringLiteral("元に戻す"), this);
    resetButton_->setToolTip(QStringLiteral("初期状態に戻します"));
    resetButton_->setAutoDefault(false);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(resetButton_, &QPushButton::clicked, this, [this] { ResetButtonClick(); });
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(Panel1);
    top->addWidget(PageControl1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resetButton_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    for (QPushButton* b : {resetButton_, okButton_, cancelButton_})
        b->setMinimumWidth(87);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 10);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->activate();
    setFixedSize(sizeHint().expandedTo(kClientSize));

    Reset();
    SetEffectMode(emExpan);
}

TImageEffectDlg::~TImageEffectDlg() = default;

QWidget* TImageEffectDlg::levelRow(Channel channel, QWidget* parent) {
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    static const char* const editNames[] = {"Edt_Red", "Edt_Green", "Edt_Blue", "Edt_Meido"};
    static const char* const barNames[] = {"TrackBar_Red", "TrackBar_Green", "TrackBar_Blue",
                                           "TrackBar_Meido"};
    edit->setObjectName(QLatin1String(editNames[channel]));
    edit->setMaxLength(4);
    edit->setFixedWidth(48);
    edit->setAlignment(Qt::AlignRight);
    edit->installEventFilter(this);
    slider->setObjectName(QLatin1String(barNames[channel]));
    slider->setRange(-kShiftLimit, kShiftLimit);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(25);
    slider->installEventFilter(this);
    edits_[channel] = edit;
    trackBars_[channel] = slider;
    connect(edit, &QLineEdit::textChanged, this, [this, channel] { EditChange(channel); });
    connect(slider, &QSlider::valueChanged, this, [this, channel] { TrackBarChange(channel); });

    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit);
    h->addSpacing(6);
    h->addWidget(new QLabel(QStringLiteral("(-)"), row));
    h->addWidget(slider, 1);
    h->addWidget(new QLabel(QStringLiteral("(+)"), row));
    return row;
}

QWidget* TImageEffectDlg::buildColourPage() {
    auto* page = new QWidget;
    page->setAccessibleName(QStringLiteral("色調補正"));
    auto* group = new QGroupBox(QStringLiteral(" RGB補正 "), page);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(14);
    struct Row {
        Channel channel;
        const char* caption;
        QColor colour;
    } rows[] = {{chRed, "赤(&R)", QColor(0xE0, 0x20, 0x20)},
                {chGreen, "緑(&G)", QColor(0x20, 0xA0, 0x30)},
                {chBlue, "青(&B)", QColor(0x20, 0x50, 0xE0)}};
    int r = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.caption), group);
        QWidget* levels = levelRow(row.channel, group);
        label->setBuddy(edits_[row.channel]);
        grid->addWidget(label, r, 0);
        grid->addWidget(swatch(row.colour, group), r, 1);
        grid->addWidget(levels, r, 2);
        ++r;
    }
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget* TImageEffectDlg::buildBrightnessPage() {
    auto* page = new QWidget;
    page->setAccessibleName(QStringLiteral("明度調整"));
    auto* group = new QGroupBox(QStringLiteral(" 明度調整 "), page);
    auto* h = new QVBoxLayout(group);
    h->addWidget(levelRow(chMeido, group));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget* TImageEffectDlg::buildTurnPage() {
    auto* page = new QWidget;
    page->setAccessibleName(QStringLiteral("回転編集"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(40, 24, 40, 24);
    v->setSpacing(10);
    const char* const captions[] = {"右90度回転", "左90度回転", "上下反転", "左右反転"};
    for (int op = 0; op < 4; ++op) {
        auto* b = new QPushButton(QString::fromUtf8(captions[op]), page);
        b->setAutoDefault(false);
        b->setMinimumHeight(30);
        connect(b, &QPushButton::clicked, this, [this, op] { Turn(op); });
        v->addWidget(b);
        if (op == 0) turnRight_ = b;
    }
    v->addStretch();
    return page;
}

void TImageEffectDlg::SetBaseBmp(const QImage& picture) {
    baseBmp_ = picture;
    transBmp_ = picture;
    DropCrop();
}

void TImageEffectDlg::SetEffectMode(TEffectMode mode) {
    effectMode_ = mode;
    PageControl1->setCurrentIndex(int(mode));
    setWindowTitle(captionFor(mode));
    ShowCrop();
    switch (mode) {
    case emRGB:
        edits_[chRed]->setFocus();
        break;
    case emMeido:
        edits_[chMeido]->setFocus();
        break;
    case emTurn:
        turnRight_->setFocus();
        break;
    default:
        okButton_->setFocus();
        break;
    }
}

void TImageEffectDlg::Reset() {
    FRedShift = FGreenShift = FBlueShift = 0;
    applyingText_ = true;
    for (int c = 0; c < chCount; ++c) {
        edits_[c]->setText(QStringLiteral("0"));
        trackBars_[c]->setValue(0);
    }
    applyingText_ = false;
    transBmp_ = baseBmp_;
    // And no rectangle: the whole picture again.
    DropCrop();
}

void TImageEffectDlg::DropCrop() {
    cropBmp_ = QImage();
    FHasCrop = false;
    FDragging = false;
    dragRect_ = QRect();
    PaintBox1->setFrame(QRect());
    ShowCrop();
    UpdatePreview();
}

void TImageEffectDlg::ResetButtonClick() {
    if (QMessageBox::warning(this, windowTitle(), QStringLiteral("初期状態に戻しますか？"),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes)
        return;
    Reset();
}

void TImageEffectDlg::Recompute() {
    switch (effectMode_) {
    case emExpan:
        transBmp_ = baseBmp_;
        break;
    case emRGB:
    case emMeido:
        // Always from the base, never on top of the previous result, so the
        // numbers shown are exactly what the picture carries.
        try {
            shiftChannelsInto(baseBmp_, FRedShift, FGreenShift, FBlueShift, transBmp_);
        } catch (const std::exception&) {
            transBmp_ = baseBmp_;
        }
        break;
    case emTurn:
        break;
    }
    UpdatePreview();
}

void TImageEffectDlg::UpdatePreview() {
    placePreview(PaintBox1, Panel1, transBmp_);
}

void TImageEffectDlg::SetShift(Channel channel, int value) {
    switch (channel) {
    case chRed:
        FRedShift = value;
        break;
    case chGreen:
        FGreenShift = value;
        break;
    case chBlue:
        FBlueShift = value;
        break;
    default:
        FRedShift = FGreenShift = FBlueShift = value;
        break;
    }
}

void TImageEffectDlg::EditChange(Channel channel) {
    if (applyingText_) return;
    bool whole = false;
    const int typed = edits_[channel]->text().toInt(&whole);
    QSlider* bar = trackBars_[channel];
    // An empty box or a lone "-" is a number still being typed.
    if (!whole || typed == bar->value()) return;
    applyingText_ = true;
    bar->setValue(typed); // held to the slider's range
    applyingText_ = false;
    // The slider writes a corrected number back only when it moved; a value
    // beyond the range while the slider already sits at the limit needs it too.
    if (edits_[channel]->text().toInt() != bar->value())
        edits_[channel]->setText(QString::number(bar->value()));
    SetShift(channel, bar->value());
    Recompute();
}

void TImageEffectDlg::TrackBarChange(Channel channel) {
    const int position = trackBars_[channel]->value();
    bool whole = false;
    const int shown = edits_[channel]->text().toInt(&whole);
    if (whole && shown == position) return;
    SetShift(channel, position);
    {
        const bool was = applyingText_;
        applyingText_ = true;
        edits_[channel]->setText(QString::number(position));
        applyingText_ = was;
    }
    // A mouse drag recomputes once, at release. Keys, the wheel and typed
    // numbers move the slider without a release to wait for, so their
    // change shows at once (typed numbers recompute in EditChange).
    if (!FSliderDragging && !applyingText_) Recompute();
}

void TImageEffectDlg::Turn(int operation) {
    try {
        switch (operation) {
        case 0:
            transBmp_ = RotateBitmap(transBmp_, 0);
            break;
        case 1:
            transBmp_ = RotateBitmap(transBmp_, 2);
            break;
        case 2:
            transBmp_ = FlipVertical(transBmp_);
            break;
        default:
            transBmp_ = FlipHorizontal(transBmp_);
            break;
        }
    } catch (const std::exception&) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("失敗しました"));
        return;
    }
    UpdatePreview();
}

void TImageEffectDlg::accept() {
    // Without a completed rectangle there is nothing to cut out: the picture
    // goes back as it came rather than as an empty one.
    if (effectMode_ == emExpan) transBmp_ = FHasCrop ? cropBmp_ : baseBmp_;
    QDialog::accept();
}

bool TImageEffectDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PaintBox1) return previewMouse(event);

    for (int c = 0; c < chCount; ++c) {
        if (watched == edits_[c] && event->type() == QEvent::KeyPress) {
            // Number boxes take digits and "-" only. Keys without text
            // (arrows, Delete) and control characters (Backspace, Enter,
            // Tab, Esc) keep their usual meaning.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text.size() == 1 && text[0].isPrint() && !text[0].isDigit() &&
                text[0] != QLatin1Char('-'))
                return true;
        }
        if (watched == trackBars_[c]) {
            if (event->type() == QEvent::MouseButtonPress) {
                FSliderDragging = true;
            } else if (event->type() == QEvent::MouseButtonRelease && FSliderDragging) {
                FSliderDragging = false;
                Recompute();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QPoint TImageEffectDlg::clampToPreview(QPoint p) const {
    // A rectangle dragged past the preview stops at its edge, so the crop
    // always lies inside the picture.
    return QPoint(std::clamp(p.x(), 0, PaintBox1->width()),
                  std::clamp(p.y(), 0, PaintBox1->height()));
}

bool TImageEffectDlg::previewMouse(QEvent* event) {
    if (effectMode_ != emExpan) return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint at = clampToPreview(me->position().toPoint());
    if (type == QEvent::MouseButtonPress) {
        if (me->button() != Qt::LeftButton || FDragging) return true;
        dragStart_ = at;
        dragRect_ = QRect();
        FDragging = true;
        PaintBox1->setFrame(QRect());
    } else if (type == QEvent::MouseMove) {
        if (!FDragging) return true;
        const int l = std::min(dragStart_.x(), at.x()), r = std::max(dragStart_.x(), at.x());
        const int t = std::min(dragStart_.y(), at.y()), b = std::max(dragStart_.y(), at.y());
        dragRect_ = QRect(l, t, r - l, b - t);
        PaintBox1->setFrame(dragRect_);
    } else {
        if (me->button() != Qt::LeftButton || !FDragging) return true;
        FDragging = false;
        FinishCrop();
    }
    return true;
}

void TImageEffectDlg::FinishCrop() {
    const QRect crop = cropRectFromPreview(baseBmp_.size(), PaintBox1->size(), dragRect_.left(),
                                           dragRect_.top(), dragRect_.left() + dragRect_.width(),
                                           dragRect_.top() + dragRect_.height());
    // A click without a drag, or a sliver thinner than one picture pixel,
    // cuts out nothing; it does not count as a crop.
    FHasCrop = !crop.isEmpty();
    cropBmp_ = FHasCrop ? baseBmp_.copy(crop) : QImage();
    ShowCrop();
}

void TImageEffectDlg::ShowCrop() {
    const bool shown = FHasCrop && effectMode_ == emExpan;
    placePreview(PaintBox2, Panel2, shown ? cropBmp_ : QImage());
    cropHint_->setVisible(!shown);
}

std::optional<QImage> EditImage(QWidget* parent, const QImage& picture, TEffectMode mode) {
    TImageEffectDlg dlg(parent);
    dlg.SetBaseBmp(picture);
    dlg.SetEffectMode(mode);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.TTransBmp();
}
