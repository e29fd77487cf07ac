#pragma once

#include "imaging/BigBitmap.h"
#include "imaging/scan/Scanner.h"

#include <QDialog>
#include <QImage>
#include <QRectF>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// Choosing a scanner. Everything here runs on the GUI thread; the scans
// themselves run on a worker thread of the scan dialog.
//
//     if (!SelectSource(window)) return;          // EScanError: no scanner
//     TBigBitmap picture;
//     if (Acquire(picture, true, window)) ...     // EScanError, EScanCancelled

// Lets the user choose among the devices libsane finds (the last choice is
// preselected); true when one was chosen, and it becomes the scanner's
// source. Closes an open device first. "スキャナーが見つかりません" as an
// EScanError when there is none.
bool SelectSource(QWidget* parent);

// Opens the chosen source and brings one picture into bitmap: through the
// scan dialog when showUi is set, else at once with the usual settings.
// True when a picture came; false when the dialog was closed without one.
// A failed scan raises EScanError, a cancelled one EScanCancelled.
bool Acquire(TBigBitmap& bitmap, bool showUi, QWidget* parent);

// "スキャナーの選択": the devices with vendor, model and type, and a button
// that asks libsane again.
class TScanSourceDlg : public QDialog {
public:
    TScanSourceDlg(TScanner& scanner, QWidget* parent = nullptr);
    QString chosen() const;
    void rescan();

private:
    void fill(const QList<TScanDevice>& devices);

    TScanner& scanner_;
    QTreeWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The bed with the preview picture; dragging marks the scan area.
class TScanAreaView : public QWidget {
public:
    explicit TScanAreaView(QWidget* parent = nullptr);
    void setBed(const QRectF& bedMm);
    void setPreview(const QImage& picture);
    const QImage& preview() const { return preview_; }
    void setArea(const QRectF& areaMm);
    QRectF area() const { return area_; }
    std::function<void(const QRectF&)> onAreaDragged;

    // Where a point of the bed (mm) is drawn, and back.
    QPointF toWidget(QPointF mm) const;
    QPointF toMm(QPointF widget) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QRectF bedRect() const; // the bed in widget pixels
    QRectF bed_;
    QRectF area_;
    QImage preview_;
    QPointF dragFrom_;
    bool dragging_ = false;
};

// The source's own interface: mode, resolution, area (paper presets or a
// drag on the preview), a preview scan, and the scan itself with progress
// and a cancel button. Scans run on a worker thread so the window stays
// alive; the cancel button stops the device.
class TScanDlg : public QDialog {
public:
    // The paper presets, in millimetres; the first is the whole bed.
    struct Preset {
        const char16_t* name;
        double width, height;
    };
    static const QList<Preset>& presets();

    TScanDlg(TScanner& scanner, QWidget* parent = nullptr);
    ~TScanDlg() override;

    TScanSettings settings() const;
    // Runs a low-resolution scan of the whole bed into the area view.
    void startPreview();
    // Runs the scan; on success the dialog closes with Accepted.
    void startScan();
    void cancelScan();
    bool scanning() const { return worker_ != nullptr; }

    // The scanned picture after Accepted.
    TBigBitmap& picture() { return picture_; }
    // Why the dialog closed without a picture: empty when the user closed
    // it, else the error's text (cancelled() tells a cancel apart).
    const QString& error() const { return error_; }
    bool cancelled() const { return cancelled_; }

    void reject() override;

private:
    void run(bool preview);
    void finished();
    void setBusy(bool busy);
    void applyPreset(int index);
    void showArea();

    TScanner& scanner_;
    TScanCapabilities caps_;
    QComboBox* mode_ = nullptr;
    QComboBox* resolution_ = nullptr;
    QComboBox* paper_ = nullptr;
    QLabel* areaText_ = nullptr;
    TScanAreaView* view_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;

    QThread* worker_ = nullptr;
    QTimer poll_;
    TScanProgress scanProgress_;
    TBigBitmap result_;
    TBigBitmap picture_;
    bool previewRun_ = false;
    bool closeWhenDone_ = false;
    QString runError_;
    bool runCancelled_ = false;
    QString error_;
    bool cancelled_ = false;
};
