#include "prtpack/PreviewDialog.h"

#include "printing/PrintPreview.h"
#include "objects/Types.h"
#include "platform/Exception.h"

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

TfrmPrintPreviewDialog::TfrmPrintPreviewDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmPrintPreviewDialog"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(41);
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(8, 4, 8, 4);
    status_ = new QLabel(QStringLiteral("印刷プレビュー"), panel);
    status_->setObjectName(QStringLiteral("Label1"));
    status_->setFixedSize(153, 24);
    status_->setAlignment(Qt::AlignCenter);
    status_->setAutoFillBackground(true);
    status_->setStyleSheet(QStringLiteral("background:#fff8dc;"));
    QFont f = status_->font();
    f.setPixelSize(16);
    status_->setFont(f);
    bar->addWidget(status_);
    auto nav = [&](const char* name, QStyle::StandardPixmap icon, const QString& tip, QKeySequence key) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setFixedSize(32, 32);
        b->setToolTip(tip);
        b->setShortcut(key);
        bar->addWidget(b);
        return b;
    };
    top_ = nav("SpeedButton_Top", QStyle::SP_MediaSkipBackward, QStringLiteral("最初のページ"), QKeySequence(Qt::Key_Home));
    prev_ = nav("SpeedButton_Prev", QStyle::SP_MediaSeekBackward, QStringLiteral("前のページ"), QKeySequence(Qt::Key_PageUp));
    next_ = nav("SpeedButton_Next", QStyle::SP_MediaSeekForward, QStringLiteral("次のページ"), QKeySequence(Qt::Key_PageDown));
    last_ = nav("SpeedButton_Last", QStyle::SP_MediaSkipForward, QStringLiteral("最後のページ"), QKeySequence(Qt::Key_End));
    connect(top_, &QToolButton::clicked, this, [this] { SpeedButton_TopClick(); });
    connect(prev_, &QToolButton::clicked, this, [this] { SpeedButton_PrevClick(); });
    connect(next_, &QToolButton::clicked, this, [this] { SpeedButton_NextClick(); });
    connect(last_, &QToolButton::clicked, this, [this] { SpeedButton_LastClick(); });
    auto* print = new QPushButton(QStringLiteral("印刷"), panel);
    print->setObjectName(QStringLiteral("PrintButton"));
    print->setFixedSize(74, 32);
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    auto* close = new QPushButton(QStringLiteral("閉じる"), panel);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setFixedSize(74, 32);
    close->setAutoDefault(false);
    // No is its own answer, apart from closing the window.
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    bar->addSpacing(8);
    bar->addWidget(print);
    bar->addSpacing(8);
    bar->addWidget(close);
    bar->addStretch();
    root->addWidget(panel);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    scroll_->setWidgetResizable(false);
    auto* holder = new QWidget;
    page_ = new QWidget(holder);
    page_->setObjectName(QStringLiteral("PaintBox1"));
    page_->setAttribute(Qt::WA_OpaquePaintEvent);
    page_->installEventFilter(this);
    scroll_->setWidget(holder);
    root->addWidget(scroll_, 1);
    root->addWidget(new QStatusBar(this));
}

int TfrmPrintPreviewDialog::Total() const {
    if (!files_.isEmpty()) return int(files_.size());
    return preview_ ? preview_->PageCount() : 0;
}

void TfrmPrintPreviewDialog::LayOut(QSize paper, const QRect& margins) {
    index_ = 0;
    margins_ = margins;
    paper_ = paper;
    page_->resize(paper);
    placePage();
    top_->setEnabled(false);
    prev_->setEnabled(false);
    next_->setEnabled(Total() > 1);
    last_->setEnabled(Total() > 1);
    updateStatus();
}

void TfrmPrintPreviewDialog::placePage() {
    const QSize view = scroll_->viewport()->size();
    const int left = view.width() < paper_.width() ? 25 : (view.width() - paper_.width()) / 2;
    const int top = view.height() < paper_.height() ? 25 : (view.height() - paper_.height()) / 2;
    page_->move(left, top);
    scroll_->widget()->resize(std::max(view.width(), left + paper_.width() + 25),
                              std::max(view.height(), top + paper_.height() + 25));
}

void TfrmPrintPreviewDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!paper_.isEmpty()) placePage();
}

void TfrmPrintPreviewDialog::updateStatus() {
    status_->setText(QStringLiteral("ページ数 %1 / %2").arg(index_ + 1).arg(Total()));
    page_->update();
}

void TfrmPrintPreviewDialog::SpeedButton_TopClick() {
    index_ = 0;
    top_->setEnabled(false);
    prev_->setEnabled(false);
    next_->setEnabled(Total() > 1);
    last_->setEnabled(Total() > 1);
    updateStatus();
}

void TfrmPrintPreviewDialog::SpeedButton_PrevClick() {
    if (index_ > 0) --index_;
    next_->setEnabled(Total() > 1);
    last_->setEnabled(Total() > 1);
    top_->setEnabled(index_ > 0);
    prev_->setEnabled(index_ > 0);
    updateStatus();
}

void TfrmPrintPreviewDialog::SpeedButton_NextClick() {
    if (index_ < Total() - 1) ++index_;
    top_->setEnabled(true);
    prev_->setEnabled(true);
    next_->setEnabled(index_ < Total() - 1);
    last_->setEnabled(index_ < Total() - 1);
    updateStatus();
}

void TfrmPrintPreviewDialog::SpeedButton_LastClick() {
    index_ = std::max(0, Total() - 1);
    top_->setEnabled(Total() > 1);
    prev_->setEnabled(Total() > 1);
    next_->setEnabled(false);
    last_->setEnabled(false);
    updateStatus();
}

void TfrmPrintPreviewDialog::PaintPage(QPainter& p, QSize box) {
    const int w = box.width(), h = box.height();
    p.fillRect(QRect(QPoint(0, 0), box), Qt::white);
    const QRect& m = margins_;
    const QRect page = onePaper_ ? QRect(QPoint(leftSpace_ + m.left(), topSpace_ + m.top()),
                                         QPoint(leftSpace_ + w - m.right(), topSpace_ + h - m.bottom()))
                                 : QRect(QPoint(leftSpace_, topSpace_),
                                         QPoint(leftSpace_ - m.left() + w - m.right(),
                                                topSpace_ - m.top() + h - m.bottom()));
    if (preview_) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        try {
            if (files_.isEmpty()) {
                if (index_ < preview_->PageCount()) preview_->GetPage(index_)->Draw(p, page);
            } else if (QFile::exists(files_[index_])) {
                if (preview_->PageCount() == 0) {
                    preview_->BeginDoc();
                    preview_->EndDoc();
                }
                preview_->GetPage(0)->LoadFromFile(files_[index_]);
                preview_->GetPage(0)->Draw(p, page);
            }
        } catch (const Exception& e) {
            p.restore();
            p.save();
            QMetaObject::invokeMethod(this, [this, text = e.message()] {
                QMessageBox::critical(this, QStringLiteral("エラー"), text);
            }, Qt::QueuedConnection);
        }
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(toQColor(rectColor_), 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(m.left(), m.top()), QPoint(w - m.right() - 1, h - m.bottom() - 1)));
}

bool TfrmPrintPreviewDialog::eventFilter(QObject* o, QEvent* e) {
    if (o == page_ && e->type() == QEvent::Paint) {
        QPainter p(page_);
        PaintPage(p, page_->size());
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmPrintPreviewDialog::wheelEvent(QWheelEvent* e) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(bar->value() + (e->angleDelta().y() < 0 ? 10 : -10));
    e->accept();
}
