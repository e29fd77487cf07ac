#include "dlgpack/NameInputForm.h"

#include "dlgpack/FormFrame.h"

#include <QApplication>

namespace dlgpack {

NameInputForm::NameInputForm(const QString& caption)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      prompt_(QStringLiteral("ファイル名を入力してください")), ok_(QStringLiteral("OK")),
      cancel_(QStringLiteral("キャンセル")) {
    setWindowTitle(caption);
    edit_.setObjectName(QStringLiteral("Edit1"));
    edit_.setMaxLength(200);
    QFont font = QApplication::font(&edit_);
    font.setPixelSize(19);
    edit_.setFont(font);
    // Names are mostly typed in Japanese: the box takes composed text from the
    // input method, and nothing hints the method towards Latin-only input.
    edit_.setAttribute(Qt::WA_InputMethodEnabled, true);
    edit_.setInputMethodHints(Qt::ImhNone);
    prompt_.setBuddy(&edit_);

    ok_.setDefault(true);
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons_.addStretch();
    buttons_.addWidget(&ok_);
    buttons_.addWidget(&cancel_);

    setLayout(&layout_);
    layout_.setContentsMargins(20, 20, 20, 16);
    layout_.addStretch(1);
    layout_.addWidget(&prompt_);
    layout_.addSpacing(4);
    layout_.addWidget(&edit_);
    layout_.addStretch(2);
    layout_.addLayout(&buttons_);

    setTabOrder(&edit_, &ok_);
    setTabOrder(&ok_, &cancel_);
    edit_.setFocus();
    fixFormSize(*this, QSize(297, 178));
}

} // namespace dlgpack
