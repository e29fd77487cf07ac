#include "dlgpack/StartCheckForm.h"

#include "art/Artwork.h"
#include "dlgpack/FormFrame.h"

namespace dlgpack {

namespace {
constexpr int kPicture = 48;
}

StartCheckForm::StartCheckForm(const QString& first, const QString& second)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      newFile_(first.isNull() ? QStringLiteral("新規ファイルを作成する") : first),
      openFile_(second.isNull() ? QStringLiteral("既存ファイルを開く") : second),
      ok_(QStringLiteral("OK")), cancel_(QStringLiteral("キャンセル")) {
    setWindowTitle(QStringLiteral("Velmora"));
    newFile_.setObjectName(QStringLiteral("RadioButton_New"));
    openFile_.setObjectName(QStringLiteral("RadioButton_Open"));

    panel_.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_.setLayout(&panelLayout_);
    const QSize picture(kPicture, kPicture);
    newPicture_.setPixmap(art::startChoice(0, picture));
    openPicture_.setPixmap(art::startChoice(1, picture));
    newPicture_.setFixedSize(picture);
    openPicture_.setFixedSize(picture);
    panelLayout_.setContentsMargins(12, 10, 12, 10);
    panelLayout_.setHorizontalSpacing(12);
    panelLayout_.setVerticalSpacing(10);
    panelLayout_.addWidget(&newPicture_, 0, 0);
    panelLayout_.addWidget(&newFile_, 0, 1);
    panelLayout_.addWidget(&openPicture_, 1, 0);
    panelLayout_.addWidget(&openFile_, 1, 1);
    panelLayout_.setColumnStretch(1, 1);
    newFile_.setChecked(true);

    ok_.setDefault(true);
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons_.addStretch();
    buttons_.addWidget(&ok_);
    buttons_.addWidget(&cancel_);

    setLayout(&layout_);
    layout_.addWidget(&panel_);
    layout_.addLayout(&buttons_);

    setTabOrder(&newFile_, &openFile_);
    setTabOrder(&openFile_, &ok_);
    setTabOrder(&ok_, &cancel_);
    newFile_.setFocus();
    fixFormSize(*this, QSize(250, 175));
}

} // namespace dlgpack
