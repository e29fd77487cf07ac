#include "prtpack/PreviewDialog.h"

#include "printing/PrintComposer.h"

#include "objects/Types.h"
#include "platform/Exception.h"
#include "platform/ZoomSteps.h"
#include "printing/PrintPreview.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

TfrmPrintPreviewDialog::TfrmPrintPreviewDialog(QWidget* parent)
    : QDialog(parent), status_(QStringLiteral("印刷プレビュー")), print_(QStringLiteral("印刷")),
      close_(QStringLiteral("閉じる")) {
    setObjectName(QStringLiteral("TfrmPrintPreviewDialog"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setLayout(&root_);
    root_.setContentsMargins(0, 0, 0, 0);
    root_.setSpacing(0);
    panel_.setObjectName(QStringLiteral("Panel1"));
    panel_.setFixedHeight(41);
    panel_.setLayout(&bar_);
    bar_.setContentsMargins(8, 4, 8, 4);
    bar_.setSpacing(0);
    status_.setObjectName(QStringLiteral("Label1"));
    status_.setFixedSize(153, 24);
    status_.setAlignment(Qt::AlignCenter);
    status_.setAutoFillBackground(true);
    QPalette cream = status_.palette();
    cream.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    cream.setColor(QPalette::WindowText, Qt::black);
    status_.setPalette(cream);
    status_.setFrameShape(QFrame::Panel);
    status_.setFrameShadow(QFrame::Sunken);
    QFont f = status_.font();
    f.setPixelSize(16);
    status_.setFont(f);
    bar_.addWidget(&status_);
    bar_.addSpacing(14);
    struct Nav {
        QToolButton* button;
        const char* name;
        QStyle::StandardPixmap icon;
        QString tip;
        QKeySequence key;
    } navs[] = {
        {&top_, "SpeedButton_Top", QStyle::SP_MediaSkipBackward,
         QStringLiteral("最初のページ (Home)"), QKeySequence(Qt::Key_Home)},
        {&prev_, "SpeedButton_Prev", QStyle::SP_MediaSeekBackward,
         QStringLiteral("前のページ (PageUp)"), QKeySequence(Qt::Key_PageUp)},
        {&next_, "SpeedButton_Next", QStyle::SP_MediaSeekForward,
         QStringLiteral("次のページ (PageDown)"), QKeySequence(Qt::Key_PageDown)},
        {&last_, "SpeedButton_Last", QStyle::SP_MediaSkipForward,
         QStringLiteral("最後のページ (End)"), QKeySequence(Qt::Key_End)},
    };
    for (const Nav& n : navs) {
        n.button->setObjectName(QString::fromLatin1(n.name));
        n.button->setIcon(style()->standardIcon(n.icon));
        n.button->setIconSize(QSize(20, 20));
        n.button->setFixedSize(32, 32);
        n.button->setAutoRaise(true);
        n.button->setToolTip(n.tip);
        n.button->setShortcut(n.key);
        n.button->setFocusPolicy(Qt::NoFocus);
        bar_.addWidget(n.button);
    }
    connect(&top_, &QToolButton::clicked, this, [this] { SpeedButton_TopClick(); });
    connect(&prev_, &QToolButton::clicked, this, [this] { SpeedButton_PrevClick(); });
    connect(&next_, &QToolButton::clicked, this, [this] { SpeedButton_NextClick(); });
    connect(&last_, &QToolButton::clicked, this, [this] { SpeedButton_LastClick(); });
    print_.setObjectName(QStringLiteral("PrintButton"));
    print_.setFixedSize(74, 32);
    print_.setDefault(true);
    connect(&print_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    close_.setObjectName(QStringLiteral("CloseButton"));
    close_.setFixedSize(74, 32);
    close_.setAutoDefault(false);
    // No is its own answer, apart from closing the window.
    connect(&close_, &QPushButton::clicked, this, [this] { done(2); });
    bar_.addSpacing(14);
    const struct {
        QToolButton* button;
        const char* name;
        QString text, tip;
        QKeySequence key;
    } zooms[] = {
        {&zoomOut_, "ZoomOutButton", QStringLiteral("−"), QStringLiteral("縮小 (Ctrl+−)"),
         QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {&zoomIn_, "ZoomInButton", QStringLiteral("＋"), QStringLiteral("拡大 (Ctrl++)"),
         QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {&fit_, "FitButton", QStringLiteral("全体表示"),
         QStringLiteral("用紙全体をウィンドウに合わせる (Ctrl+0)"), QKeySequence(Qt::CTRL | Qt::Key_0)},
    };
    for (const auto& z : zooms) {
        z.button->setObjectName(QString::fromLatin1(z.name));
        z.button->setText(z.text);
        z.button->setToolTip(z.tip);
        z.button->setShortcut(z.key);
        z.button->setFocusPolicy(Qt::NoFocus);
        z.button->setMinimumSize(32, 32);
        bar_.addWidget(z.button);
    }
    QFont big = zoomIn_.font();
    big.setPixelSize(18);
    zoomIn_.setFont(big);
    zoomOut_.setFont(big);
    zoomText_.setObjectName(QStringLiteral("ZoomText"));
    zoomText_.setMinimumWidth(52);
    zoomText_.setAlignment(Qt::AlignCenter);
    bar_.addWidget(&zoomText_);
    connect(&zoomIn_, &QToolButton::clicked, this, [this] { ZoomStep(1); });
    connect(&zoomOut_, &QToolButton::clicked, this, [this] { ZoomStep(-1); });
    connect(&fit_, &QToolButton::clicked, this, [this] { FitPage(); });
    bar_.addSpacing(16);
    bar_.addWidget(&print_);
    bar_.addSpacing(14);
    bar_.addWidget(&close_);
    bar_.addStretch();
    root_.addWidget(&panel_);
    notesCaption_.setObjectName(QStringLiteral("NotesCaption"));
    notesCaption_.setContentsMargins(8, 4, 8, 2);
    notes_.setObjectName(QStringLiteral("Notes"));
    notes_.setMaximumHeight(120);
    notes_.setSelectionMode(QAbstractItemView::NoSelection);
    notesCaption_.hide();
    notes_.hide();
    root_.addWidget(&notesCaption_);
    root_.addWidget(&notes_);

    scroll_.setObjectName(QStringLiteral("ScrollBox1"));
    scroll_.setWidgetResizable(false);
    scroll_.setFrameShape(QFrame::NoFrame);
    scroll_.setBackgroundRole(QPalette::Dark);
    page_.setParent(&holder_);
    page_.setObjectName(QStringLiteral("PaintBox1"));
    page_.setAttribute(Qt::WA_OpaquePaintEvent);
    page_.installEventFilter(this);
    scroll_.setWidget(&holder_);
    // The page is centred in the viewport as the viewport gets its size,
    // which happens after the form's own resize while it is laid out.
    scroll_.viewport()->installEventFilter(this);
    root_.addWidget(&scroll_, 1);
    statusBar_.setSizeGripEnabled(false);
    root_.addWidget(&statusBar_);
    print_.setFocus();
}

TfrmPrintPreviewDialog::~TfrmPrintPreviewDialog() {
    // The members go one by one from here on; none may call back into the
    // form while the others are already gone.
    scroll_.viewport()->removeEventFilter(this);
    page_.removeEventFilter(this);
    // The page holder is a member; the scroll area must not free it.
    scroll_.takeWidget();
}

void TfrmPrintPreviewDialog::SetNotes(const QStringList& notes) {
    notes_.clear();
    notes_.addItems(notes);
    notesCaption_.setText(QStringLiteral("印刷の前に確認してください（%1件）").arg(notes.size()));
    notesCaption_.setVisible(!notes.isEmpty());
    notes_.setVisible(!notes.isEmpty());
}

int TfrmPrintPreviewDialog::Total() const {
    if (!files_.isEmpty()) return int(files_.size());
    return preview_ ? preview_->PageCount() : 0;
}

void TfrmPrintPreviewDialog::LayOut(QSize paper, const QRect& margins) {
    index_ = 0;
    margins_ = margins;
    paper_ = paper;
    page_.resize(paper);
    placePage();
    top_.setEnabled(false);
    prev_.setEnabled(false);
    next_.setEnabled(Total() > 1);
    last_.setEnabled(Total() > 1);
    updateStatus();
}

void TfrmPrintPreviewDialog::SetPaperCaption(const QString& caption) {
    if (caption.isEmpty())
        statusBar_.clearMessage();
    else
        statusBar_.showMessage(QStringLiteral("用紙: %1").arg(caption));
}

namespace {
constexpr int kPageGap = 25; // grey around the sheet
} // namespace

double TfrmPrintPreviewDialog::scale() const {
    if (zoom_ > 0) return zoom_ / 100.0;
    if (paper_.isEmpty()) return 1.0;
    // The scroll bars go away once the sheet fits, so the whole viewport
    // counts.
    const QSize view = scroll_.maximumViewportSize();
    const double sx = double(view.width() - 2 * kPageGap) / paper_.width();
    const double sy = double(view.height() - 2 * kPageGap) / paper_.height();
    return std::clamp(std::min(sx, sy), 0.05, 8.0);
}

int TfrmPrintPreviewDialog::ZoomPercent() const { return int(std::lround(scale() * 100)); }

void TfrmPrintPreviewDialog::placePage() {
    const double s = scale();
    const QSize shown(std::max(1, int(std::lround(paper_.width() * s))),
                      std::max(1, int(std::lround(paper_.height() * s))));
    page_.resize(shown);
    const QSize view = scroll_.viewport()->size();
    const int left = view.width() < shown.width() + 2 * kPageGap ? kPageGap
                                                                  : (view.width() - shown.width()) / 2;
    const int top = view.height() < shown.height() + 2 * kPageGap
                        ? kPageGap
                        : (view.height() - shown.height()) / 2;
    page_.move(left, top);
    holder_.resize(std::max(view.width(), left + shown.width() + kPageGap),
                   std::max(view.height(), top + shown.height() + kPageGap));
    zoomText_.setText(QStringLiteral("%1%").arg(ZoomPercent()));
    zoomIn_.setEnabled(ZoomPercent() < zoomsteps::kLargest);
    zoomOut_.setEnabled(ZoomPercent() > zoomsteps::kSmallest);
}

void TfrmPrintPreviewDialog::FitPage() {
    zoom_ = 0;
    if (!paper_.isEmpty()) placePage();
}

void TfrmPrintPreviewDialog::ZoomStep(int direction) {
    const QSize v = scroll_.viewport()->size();
    ZoomStep(direction, QPoint(v.width() / 2, v.height() / 2));
}

void TfrmPrintPreviewDialog::ZoomStep(int direction, QPoint anchor) {
    if (paper_.isEmpty() || direction == 0) return;
    const int now = ZoomPercent();
    const int next = zoomsteps::next(now, direction);
    if (next != now) zoomTo(next, anchor);
}

void TfrmPrintPreviewDialog::zoomTo(int percent, QPoint anchor) {
    QScrollBar* h = scroll_.horizontalScrollBar();
    QScrollBar* v = scroll_.verticalScrollBar();
    // The share of the sheet under the anchor goes under it again.
    const QPoint onPage = anchor + QPoint(h->value(), v->value()) - page_.pos();
    const double fx = double(onPage.x()) / std::max(1, page_.width());
    const double fy = double(onPage.y()) / std::max(1, page_.height());
    zoom_ = percent;
    placePage();
    h->setValue(page_.x() + int(std::lround(fx * page_.width())) - anchor.x());
    v->setValue(page_.y() + int(std::lround(fy * page_.height())) - anchor.y());
}

void TfrmPrintPreviewDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!paper_.isEmpty()) placePage();
}

void TfrmPrintPreviewDialog::updateStatus() {
    status_.setText(QStringLiteral("ページ数 %1 / %2").arg(index_ + 1).arg(Total()));
    page_.update();
}

void TfrmPrintPreviewDialog::SpeedButton_TopClick() {
    index_ = 0;
    top_.setEnabled(false);
    prev_.setEnabled(false);
    next_.setEnabled(Total() > 1);
    last_.setEnabled(Total() > 1);
    updateStatus();
}

void TfrmPrintPreviewDialog::SpeedButton_PrevClick() {
    if (index_ > 0) --index_;
    next_.setEnabled(Total() > 1);
    last_.setEnabled(Total() > 1);
    top_.setEnabled(index_ > 0);
    prev_.setEnabled(index_ > 0);
    updateStatus();
}

void TfrmPrintPreviewDialog::SpeedButton_NextClick() {
    if (index_ < Total() - 1) ++index_;
    top_.setEnabled(true);
    prev_.setEnabled(true);
    next_.setEnabled(index_ < Total() - 1);
    last_.setEnabled(index_ < Total() - 1);
    updateStatus();
}

void TfrmPrintPreviewDialog::SpeedButton_LastClick() {
    index_ = std::max(0, Total() - 1);
    top_.setEnabled(Total() > 1);
    prev_.setEnabled(Total() > 1);
    next_.setEnabled(false);
    last_.setEnabled(false);
    updateStatus();
}

void TfrmPrintPreviewDialog::PaintPage(QPainter& p, QSize box) {
    const int w = box.width(), h = box.height();
    p.fillRect(QRect(QPoint(0, 0), box), Qt::white);
    const QRect& m = margins_;
    const QRect page =
        onePaper_
            ? QRect(QPoint(leftSpace_ + m.left(), topSpace_ + m.top()),
                    QPoint(leftSpace_ + w - m.right(), topSpace_ + h - m.bottom()))
            : QRect(QPoint(leftSpace_, topSpace_), QPoint(leftSpace_ - m.left() + w - m.right(),
                                                          topSpace_ - m.top() + h - m.bottom()));
    if (preview_) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        try {
            if (files_.isEmpty()) {
                if (index_ < preview_->PageCount()) preview_->GetPage(index_)->Draw(p, page);
            } else if (QFile::exists(files_[index_]) && failedSheet_ != index_) {
                if (sheetIndex_ != index_) {
                    sheetIndex_ = -1;
                    if (!sheet_) sheet_.emplace(600, 600, QSize(1, 1));
                    sheet_->LoadFromFile(files_[index_]);
                    sheetIndex_ = index_;
                }
                sheet_->Draw(p, page);
            }
        } catch (const Exception& e) {
            p.restore();
            p.save();
            if (!files_.isEmpty()) failedSheet_ = index_;
            QMetaObject::invokeMethod(
                this,
                [this, text = e.message()] {
                    QMessageBox::critical(this, QStringLiteral("エラー"), text);
                },
                Qt::QueuedConnection);
        }
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    if (cards_ && !onePaper_) {
        // Where each cell lies on the paper, scaled to the paper on screen.
        const TPriPaper& c = *cards_;
        const int pw = c.PaperVec() == 1 ? c.XSize() : c.YSize();
        const int ph = c.PaperVec() == 1 ? c.YSize() : c.XSize();
        if (pw > 0 && ph > 0) {
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
            auto x = [&](qint64 v) { return int(v * w / pw); };
            auto y = [&](qint64 v) { return int(v * h / ph); };
            const int rows = std::min(c.YCount(), 500), columns = std::min(c.XCount(), 500);
            for (int r = 0; r < rows; ++r)
                for (int col = 0; col < columns; ++col) {
                    const QPoint at = TPrintComposer::CellPaperOrigin(c, r, col);
                    p.drawRect(QRect(QPoint(x(at.x()), y(at.y())),
                                     QPoint(x(at.x() + c.PageWidth()) - 1,
                                            y(at.y() + c.PageHeight()) - 1)));
                }
        }
    }
    p.setPen(QPen(toQColor(rectColor_), 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(m.left(), m.top()), QPoint(w - m.right() - 1, h - m.bottom() - 1)));
}

bool TfrmPrintPreviewDialog::eventFilter(QObject* o, QEvent* e) {
    if (o == scroll_.viewport() && e->type() == QEvent::Resize && !paper_.isEmpty()) placePage();
    if (o == &page_ && e->type() == QEvent::Paint) {
        QPainter p(&page_);
        // The sheet is drawn at its size on screen, and the painter scaled
        // to the zoom.
        p.scale(double(page_.width()) / std::max(1, paper_.width()),
                double(page_.height()) / std::max(1, paper_.height()));
        PaintPage(p, paper_);
        return true;
    }
    if (o == scroll_.viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        if (w->modifiers() & Qt::ControlModifier) {
            wheelZoom_ += w->angleDelta().y();
            if (std::abs(wheelZoom_) >= 120) {
                ZoomStep(wheelZoom_ > 0 ? 1 : -1, w->position().toPoint());
                wheelZoom_ = 0;
            }
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmPrintPreviewDialog::keyPressEvent(QKeyEvent* e) {
    // Ctrl with = is Ctrl with + where + needs Shift.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_Equal) {
        ZoomStep(1);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmPrintPreviewDialog::wheelEvent(QWheelEvent* e) {
    QScrollBar* bar = scroll_.verticalScrollBar();
    bar->setValue(bar->value() + (e->angleDelta().y() < 0 ? 10 : -10));
    e->accept();
}
