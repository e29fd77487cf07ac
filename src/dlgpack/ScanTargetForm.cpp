#include "dlgpack/ScanTargetForm.h"

#include "dlgpack/FormFrame.h"

#include <QKeyEvent>

namespace dlgpack {

ScanTargetForm::ScanTargetForm()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      question_(QStringLiteral("スキャンした画像をどちらに貼り付けますか?")),
      background_(QStringLiteral("背景")), imageObject_(QStringLiteral("画像オブジェクト")) {
    setWindowTitle(QStringLiteral("画像貼り付け選択"));
    question_.setAlignment(Qt::AlignCenter);

    background_.setDefault(true);
    background_.setMinimumWidth(110);
    imageObject_.setMinimumWidth(110);
    connect(&background_, &QPushButton::clicked, this, [this] {
        answer_ = 1;
        accept();
    });
    connect(&imageObject_, &QPushButton::clicked, this, [this] {
        answer_ = 2;
        accept();
    });
    buttons_.addStretch();
    buttons_.addWidget(&background_);
    buttons_.addSpacing(12);
    buttons_.addWidget(&imageObject_);
    buttons_.addStretch();

    setLayout(&layout_);
    layout_.setContentsMargins(16, 16, 16, 16);
    layout_.addWidget(&question_, 1);
    layout_.addLayout(&buttons_);

    setTabOrder(&background_, &imageObject_);
    background_.setFocus();
    fixFormSize(*this, QSize(325, 117));
}

void ScanTargetForm::keyPressEvent(QKeyEvent* event) {
    // "画像オブジェクト" is the form's cancel button: Esc presses it and so
    // answers as that button does, which QDialog would turn into a reject.
    if (event->matches(QKeySequence::Cancel)) {
        imageObject_.click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace dlgpack
