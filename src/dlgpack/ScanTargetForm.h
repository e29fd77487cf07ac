#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dlgpack {

// "画像貼り付け選択": where a scanned picture goes. Both buttons confirm; only
// the window's close box cancels.
class ScanTargetForm : public QDialog {
public:
    ScanTargetForm();

    // 1 the background, 2 a new picture object, 0 not answered.
    int answer() const { return answer_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int answer_ = 0;
    QVBoxLayout layout_;
    QHBoxLayout buttons_;
    QLabel question_;
    QPushButton background_;
    QPushButton imageObject_;
};

} // namespace dlgpack
