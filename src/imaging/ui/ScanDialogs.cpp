#include "imaging/ui/ScanDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>

namespace {

QString text(const char16_t* s) {
    return QString::fromUtf16(s);
}

QString modeCaption(TScanMode m) {
    switch (m) {
    case TScanMode::Color:
        return QStringLiteral("カラー");
    case TScanMode::Gray:
        return QStringLiteral("グレー");
    default:
        return QStringLiteral("白黒");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Source selection

TScanSourceDlg::TScanSourceDlg(TScanner& scanner, QWidget* parent)
    : QDialog(parent), scanner_(scanner) {
    setObjectName(QStringLiteral("TScanSourceDlg"));
    setWindowTitle(QStringLiteral("スキャナーの選択"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("DeviceList"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("メーカー"), QStringLiteral("機種"),
                            QStringLiteral("種類"), QStringLiteral("デバイス")});
    list_->setMinimumSize(460, 160);
    empty_ = new QLabel(text(scantext::kNoScanner), this);
    empty_->setObjectName(QStringLiteral("EmptyLabel"));
    auto* rescanButton = new QPushButton(QStringLiteral("再検索"), this);
    rescanButton->setObjectName(QStringLiteral("RescanButton"));
    rescanButton->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(rescanButton);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(empty_);
    layout->addLayout(buttons);

    connect(rescanButton, &QPushButton::clicked, this, [this] { rescan(); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this] { ok_->setEnabled(list_->currentItem() != nullptr); });
    fill(scanner_.Devices());
}

void TScanSourceDlg::fill(const QList<TScanDevice>& devices) {
    const QString keep = list_->currentItem() ? chosen() : scanner_.SourceName();
    list_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const TScanDevice& d : devices) {
        auto* item = new QTreeWidgetItem(list_, {d.vendor, d.model, d.type, d.name});
        item->setData(0, Qt::UserRole, d.name);
        if (d.name == keep || !current) current = item;
    }
    list_->setCurrentItem(current);
    for (int c = 0; c < list_->columnCount(); ++c)
        list_->resizeColumnToContents(c);
    empty_->setVisible(devices.isEmpty());
    ok_->setEnabled(current != nullptr);
}

void TScanSourceDlg::rescan() {
    QList<TScanDevice> devices;
    try {
        devices = scanner_.Devices(true);
    } catch (const EScanError& e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
    fill(devices);
}

QString TScanSourceDlg::chosen() const {
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

bool SelectSource(QWidget* parent) {
    TScanner& scanner = ScannerInstance();
    scanner.Close();
    // A list found empty before is asked for again: the scanner may have
    // been plugged in since.
    if (scanner.Devices().isEmpty() && scanner.Devices(true).isEmpty())
        throw EScanError(text(scantext::kNoScanner));
    TScanSourceDlg dlg(scanner, parent);
    if (dlg.exec() != QDialog::Accepted || dlg.chosen().isEmpty()) return false;
    scanner.SetSourceName(dlg.chosen());
    return true;
}

bool Acquire(TBigBitmap& bitmap, bool showUi, QWidget* parent) {
    TScanner& scanner = ScannerInstance();
    scanner.Open(scanner.SourceName());
    if (!showUi) {
        TBigBitmap picture;
        scanner.Scan(TScanSettings{}, picture);
        bitmap = std::move(picture);
        return true;
    }
    TScanDlg dlg(scanner, parent);
    if (dlg.exec() == QDialog::Accepted) {
        bitmap = std::move(dlg.picture());
        return true;
    }
    if (dlg.error().isEmpty()) return false;
    if (dlg.cancelled()) throw EScanCancelled(dlg.error());
    throw EScanError(dlg.error());
}

// ---------------------------------------------------------------------------
// The bed and its area

TScanAreaView::TScanAreaView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AreaView"));
    setMinimumSize(300, 380);
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
}

void TScanAreaView::setBed(const QRectF& bedMm) {
    bed_ = bedMm;
    update();
}

void TScanAreaView::setPreview(const QImage& picture) {
    preview_ = picture;
    update();
}

void TScanAreaView::setArea(const QRectF& areaMm) {
    area_ = areaMm;
    update();
}

QRectF TScanAreaView::bedRect() const {
    if (!bed_.isValid()) return QRectF(rect()).adjusted(4, 4, -4, -4);
    const QRectF room = QRectF(rect()).adjusted(4, 4, -4, -4);
    const double scale = std::min(room.width() / bed_.width(), room.height() / bed_.height());
    const QSizeF size = bed_.size() * scale;
    return QRectF(room.topLeft(), size);
}

QPointF TScanAreaView::toWidget(QPointF mm) const {
    const QRectF r = bedRect();
    if (!bed_.isValid()) return r.topLeft();
    return QPointF(r.left() + (mm.x() - bed_.left()) * r.width() / bed_.width(),
                   r.top() + (mm.y() - bed_.top()) * r.height() / bed_.height());
}

QPointF TScanAreaView::toMm(QPointF widget) const {
    const QRectF r = bedRect();
    if (!bed_.isValid() || r.isEmpty()) return {};
    const double x = bed_.left() + (widget.x() - r.left()) * bed_.width() / r.width();
    const double y = bed_.top() + (widget.y() - r.top()) * bed_.height() / r.height();
    return QPointF(std::clamp(x, bed_.left(), bed_.right()),
                   std::clamp(y, bed_.top(), bed_.bottom()));
}

void TScanAreaView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    const QRectF bed = bedRect();
    p.fillRect(bed, Qt::white);
    if (!preview_.isNull()) p.drawImage(bed, preview_);
    if (!area_.isEmpty() && bed_.isValid()) {
        const QRectF a(toWidget(area_.topLeft()), toWidget(area_.bottomRight()));
        // What lies outside the area is dimmed, so the area reads at a glance.
        QPainterPath outside;
        outside.addRect(bed);
        QPainterPath inside;
        inside.addRect(a);
        p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 90));
        p.setPen(QPen(QColor(220, 0, 0), 1.5, Qt::DashLine));
        p.drawRect(a);
    }
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(bed);
}

void TScanAreaView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !bed_.isValid() || !isEnabled()) return;
    dragging_ = true;
    dragFrom_ = toMm(e->position());
}

void TScanAreaView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    setArea(QRectF(dragFrom_, toMm(e->position())).normalized());
}

void TScanAreaView::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragging_ = false;
    const QRectF a = QRectF(dragFrom_, toMm(e->position())).normalized();
    // A click without a drag keeps the area there was.
    if (a.width() < 1 || a.height() < 1) {
        update();
        return;
    }
    setArea(a);
    if (onAreaDragged) onAreaDragged(a);
}

// ---------------------------------------------------------------------------
// The scan dialog

const QList<TScanDlg::Preset>& TScanDlg::presets() {
    static const QList<Preset> list = {
        {u"スキャナー全体", 0, 0}, {u"A4", 210, 297}, {u"A5", 148, 210},
        {u"はがき", 100, 148},     {u"L判", 89, 127}, {u"名刺", 91, 55},
    };
    return list;
}

TScanDlg::TScanDlg(TScanner& scanner, QWidget* parent) : QDialog(parent), scanner_(scanner) {
    setObjectName(QStringLiteral("TScanDlg"));
    setWindowTitle(QStringLiteral("スキャン"));
    caps_ = scanner_.Capabilities();

    view_ = new TScanAreaView(this);
    view_->setBed(caps_.bedMm);
    view_->onAreaDragged = [this](const QRectF&) {
        // A dragged area is the user's own size.
        const int custom = int(presets().size());
        if (paper_->count() == custom) paper_->addItem(QStringLiteral("ユーザー指定"));
        paper_->blockSignals(true);
        paper_->setCurrentIndex(custom);
        paper_->blockSignals(false);
        showArea();
    };

    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("ModeBox"));
    for (TScanMode m : caps_.modes)
        mode_->addItem(modeCaption(m), int(m));

    resolution_ = new QComboBox(this);
    resolution_->setObjectName(QStringLiteral("ResolutionBox"));
    QList<int> dpis;
    for (int r : {75, 100, 150, 200, 300, 400, 600, 1200}) {
        const bool ok = caps_.resolutionList.isEmpty()
                            ? (r >= caps_.minResolution && r <= caps_.maxResolution)
                            : caps_.resolutionList.contains(r);
        if (ok) dpis << r;
    }
    if (dpis.isEmpty()) dpis = caps_.resolutionList;
    if (dpis.isEmpty() && caps_.maxResolution > 0) dpis << caps_.maxResolution;
    for (int r : dpis)
        resolution_->addItem(QStringLiteral("%1 dpi").arg(r), r);
    const int defaultDpi = caps_.nearestResolution(300);
    int best = 0;
    for (int i = 0; i < resolution_->count(); ++i)
        if (std::abs(resolution_->itemData(i).toInt() - defaultDpi) <
            std::abs(resolution_->itemData(best).toInt() - defaultDpi))
            best = i;
    resolution_->setCurrentIndex(best);
    resolution_->setEnabled(resolution_->count() > 1);

    paper_ = new QComboBox(this);
    paper_->setObjectName(QStringLiteral("PaperBox"));
    for (const Preset& p : presets())
        paper_->addItem(text(p.name));
    paper_->setEnabled(caps_.bedMm.isValid());
    areaText_ = new QLabel(this);
    areaText_->setObjectName(QStringLiteral("AreaLabel"));

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    previewButton_ = new QPushButton(QStringLiteral("プレビュー"), this);
    previewButton_->setObjectName(QStringLiteral("PreviewButton"));
    scanButton_ = new QPushButton(QStringLiteral("スキャン"), this);
    scanButton_->setObjectName(QStringLiteral("ScanButton"));
    scanButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("中止"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setEnabled(false);
    closeButton_ = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    for (QPushButton* b : {previewButton_, cancelButton_, closeButton_})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("モード"), mode_);
    form->addRow(QStringLiteral("解像度"), resolution_);
    form->addRow(QStringLiteral("用紙サイズ"), paper_);
    form->addRow(QString(), areaText_);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addWidget(previewButton_);
    side->addStretch();
    side->addWidget(progress_);
    side->addWidget(cancelButton_);
    side->addSpacing(12);
    side->addWidget(scanButton_);
    side->addWidget(closeButton_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(side);

    connect(paper_, &QComboBox::currentIndexChanged, this, [this](int i) { applyPreset(i); });
    connect(previewButton_, &QPushButton::clicked, this, [this] { startPreview(); });
    connect(scanButton_, &QPushButton::clicked, this, [this] { startScan(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelScan(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { reject(); });
    connect(&poll_, &QTimer::timeout, this, [this] {
        const int64_t total = scanProgress_.bytesTotal.load();
        if (total > 0)
            progress_->setValue(
                int(std::min<int64_t>(1000, scanProgress_.bytesDone.load() * 1000 / total)));
    });
    applyPreset(0);
}

TScanDlg::~TScanDlg() {
    if (worker_) {
        scanner_.Cancel();
        worker_->wait();
        delete worker_;
    }
}

void TScanDlg::applyPreset(int index) {
    if (!caps_.bedMm.isValid() || index < 0 || index >= presets().size()) return;
    const Preset& p = presets()[index];
    QRectF area = caps_.bedMm;
    if (p.width > 0)
        area = QRectF(caps_.bedMm.topLeft(), QSizeF(p.width, p.height)).intersected(caps_.bedMm);
    view_->setArea(area);
    showArea();
}

void TScanDlg::showArea() {
    const QRectF a = view_->area();
    areaText_->setText(a.isEmpty() ? QString()
                                   : QStringLiteral("%1 × %2 mm")
                                         .arg(std::lround(a.width()))
                                         .arg(std::lround(a.height())));
}

TScanSettings TScanDlg::settings() const {
    TScanSettings s;
    s.mode = mode_->count() ? TScanMode(mode_->currentData().toInt()) : TScanMode::Color;
    s.resolution = resolution_->count() ? resolution_->currentData().toInt() : 0;
    s.areaMm = view_->area();
    return s;
}

void TScanDlg::setBusy(bool busy) {
    for (QWidget* w : {static_cast<QWidget*>(mode_), static_cast<QWidget*>(paper_),
                       static_cast<QWidget*>(previewButton_), static_cast<QWidget*>(scanButton_),
                       static_cast<QWidget*>(view_)})
        w->setEnabled(!busy);
    resolution_->setEnabled(!busy && resolution_->count() > 1);
    paper_->setEnabled(!busy && caps_.bedMm.isValid());
    cancelButton_->setEnabled(busy);
    if (busy) {
        progress_->setValue(0);
        poll_.start(40);
    } else {
        poll_.stop();
    }
}

void TScanDlg::startPreview() {
    if (!worker_) run(true);
}

void TScanDlg::startScan() {
    if (!worker_) run(false);
}

void TScanDlg::run(bool preview) {
    TScanSettings s = settings();
    if (preview) {
        // The whole bed, small: about 500 pixels down its length.
        s.preview = true;
        s.areaMm = QRectF();
        const double length = caps_.bedMm.isValid() ? caps_.bedMm.height() : 300.0;
        s.resolution = caps_.nearestResolution(std::max(10, int(500 * 25.4 / length)));
        if (s.mode == TScanMode::Lineart) s.mode = TScanMode::Gray;
    }
    previewRun_ = preview;
    runError_.clear();
    runCancelled_ = false;
    result_.Clear();
    scanProgress_.bytesDone = 0;
    scanProgress_.bytesTotal = 0;
    setBusy(true);
    worker_ = QThread::create([this, s] {
        try {
            scanner_.Scan(s, result_, &scanProgress_);
        } catch (const EScanCancelled& e) {
            runCancelled_ = true;
            runError_ = e.message();
        } catch (const Exception& e) {
            runError_ = e.message();
        } catch (const std::bad_alloc&) {
            runError_ = text(scantext::kTransferFailed);
        }
    });
    connect(worker_, &QThread::finished, this, [this] { finished(); });
    worker_->start();
}

void TScanDlg::cancelScan() {
    if (!worker_) return;
    cancelButton_->setEnabled(false);
    scanner_.Cancel();
}

void TScanDlg::finished() {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    setBusy(false);
    progress_->setValue(runError_.isEmpty() ? 1000 : 0);
    if (closeWhenDone_) {
        QDialog::reject();
        return;
    }
    if (previewRun_) {
        if (!runError_.isEmpty() && !runCancelled_)
            QMessageBox::warning(this, windowTitle(), runError_);
        else if (runError_.isEmpty() && !result_.Empty())
            view_->setPreview(result_.ToImage());
        result_.Clear();
        return;
    }
    if (!runError_.isEmpty()) {
        error_ = runError_;
        cancelled_ = runCancelled_;
        QDialog::reject();
        return;
    }
    picture_ = std::move(result_);
    accept();
}

void TScanDlg::reject() {
    // Closing while the device sends stops it first; the dialog goes when
    // the worker has let go of the device.
    if (worker_) {
        closeWhenDone_ = true;
        cancelScan();
        return;
    }
    QDialog::reject();
}
