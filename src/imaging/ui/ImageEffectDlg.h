#pragma once

#include "imaging/ImageEffect.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;
class QLabel;
class QSlider;
class QStackedWidget;

namespace imagingui {
class PreviewBox;
}

// The image edit dialog: edits one picture in one mode (crop, colour levels,
// brightness, turning) and hands the result back. The picture given is kept
// as the base every edit starts from; the result is shown on the left and
// returned on OK.
//
//     TImageEffectDlg dlg(parent);
//     dlg.SetBaseBmp(picture);
//     dlg.SetEffectMode(emRGB);
//     if (dlg.exec() == QDialog::Accepted) picture = dlg.TTransBmp();
class TImageEffectDlg : public QDialog {
public:
    explicit TImageEffectDlg(QWidget* parent = nullptr);
    ~TImageEffectDlg() override;

    const QImage& BaseBmp() const { return baseBmp_; }
    // Takes the picture as the base and as the starting result.
    void SetBaseBmp(const QImage& picture);
    TEffectMode EffectMode() const { return effectMode_; }
    void SetEffectMode(TEffectMode mode);
    // The result picture: shown on the left, returned on OK.
    const QImage& TTransBmp() const { return transBmp_; }

    // The part of the base picture cut out by the last completed drag.
    const QImage& CropBmp() const { return cropBmp_; }
    bool HasCrop() const { return FHasCrop; }
    int RedShift() const { return FRedShift; }
    int GreenShift() const { return FGreenShift; }
    int BlueShift() const { return FBlueShift; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The four number boxes with their sliders: red, green, blue, brightness.
    enum Channel { chRed, chGreen, chBlue, chMeido, chCount };

    QWidget* buildColourPage();
    QWidget* buildBrightnessPage();
    QWidget* buildTurnPage();
    QWidget* levelRow(Channel channel, QWidget* parent);

    void Reset();
    // No crop rectangle: the whole picture, shown again.
    void DropCrop();
    void ResetButtonClick();
    void Recompute();
    void UpdatePreview();
    void EditChange(Channel channel);
    void TrackBarChange(Channel channel);
    void SetShift(Channel channel, int value);
    void Turn(int operation);

    bool previewMouse(QEvent* event);
    QPoint clampToPreview(QPoint p) const;
    void FinishCrop();
    void ShowCrop();

    QImage baseBmp_;
    QImage transBmp_;
    QImage cropBmp_;
    TEffectMode effectMode_ = emExpan;
    int FRedShift = 0;
    int FGreenShift = 0;
    int FBlueShift = 0;
    bool FDragging = false;
    bool FHasCrop = false;
    bool FSliderDragging = false;
    // A number box is being applied to its slider; the box recomputes once
    // itself afterwards, so the slider must not.
    bool applyingText_ = false;
    QPoint dragStart_;
    QRect dragRect_; // in preview pixels, right and bottom exclusive

    QFrame* Panel1 = nullptr;
    imagingui::PreviewBox* PaintBox1 = nullptr;
    QFrame* Panel2 = nullptr;
    imagingui::PreviewBox* PaintBox2 = nullptr;
    QLabel* cropHint_ = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    std::array<QLineEdit*, chCount> edits_{};
    std::array<QSlider*, chCount> trackBars_{};
    QPushButton* resetButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* turnRight_ = nullptr;
};

// Runs the dialog modally on a copy of the picture: the edited picture on
// OK, nothing on cancel.
std::optional<QImage> EditImage(QWidget* parent, const QImage& picture, TEffectMode mode);
