#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

enum TBltVec { bvVert, bvHorz };
enum TBltUnit { bu10mm, bu20mm, bu25mm, bu50mm, bu100mm };

// The millimetre ruler beside the page: ticks every step of its unit from
// the page's edge to its far end, whole centimetres numbered, and a line
// where the mouse is over the page.
class TPriRuler : public QWidget {
    Q_OBJECT
public:
    explicit TPriRuler(QWidget* parent = nullptr);

    TBltVec BltVec() const { return vec_; }
    void SetBltVec(TBltVec v);
    int BltStart() const { return start_; }
    void SetBltStart(int v);
    int BackSize() const { return backSize_; }
    void SetBackSize(int v);
    int BltSameSize() const { return sameSize_; }
    void SetBltSameSize(int v);
    int BltmmSize() const { return mmSize_; }
    void SetBltmmSize(int v);
    bool BltStrCheck() const { return strCheck_; }
    void SetBltStrCheck(bool v);
    TBltUnit BltUnit() const { return unit_; }
    void SetBltUnit(TBltUnit v);
    QColor TextColor() const { return textColor_; }
    void SetTextColor(const QColor& c);
    QColor Color() const { return color_; }
    void SetColor(const QColor& c);
    QPoint CursorPoint() const { return cursor_; }
    void SetCursorPoint(QPoint p);

    // Where tick k lies along the ruler, in pixels from the ruler's origin.
    int TickPosition(int k) const;
    // How many ticks the ruler draws (0 when it has nothing to measure).
    int TickCount() const;
    static int UnitStep(TBltUnit unit);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TBltVec vec_ = bvVert;
    int start_ = 0;
    int backSize_ = 0;
    int sameSize_ = 0;
    int mmSize_ = 0;
    bool strCheck_ = true;
    TBltUnit unit_ = bu25mm;
    QColor textColor_ = Qt::black;
    QColor color_ = QColor(212, 208, 200);
    QPoint cursor_{-1, -1};
};
