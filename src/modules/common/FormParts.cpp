#include "modules/common/FormParts.h"

#include "modules/common/ColorButton.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace modules {

void setUpOkCancel(QDialog& form, QDialogButtonBox& buttons, bool okAccepts) {
    buttons.button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    buttons.button(QDialogButtonBox::Ok)->setDefault(true);
    if (okAccepts) QObject::connect(&buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    QObject::connect(&buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
}

void addPreviewColumn(QVBoxLayout& column, QLabel& title, PaintBox& preview, QSize size,
                      QDialogButtonBox& buttons) {
    preview.setObjectName(QStringLiteral("Preview"));
    preview.setFixedSize(size);
    column.addWidget(&title);
    column.addWidget(&preview);
    column.addStretch();
    column.addWidget(&buttons);
}

void showAsWarning(QLabel& label) {
    QPalette palette = label.palette();
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    palette.setColor(QPalette::WindowText,
                     dark ? QColor(0xff, 0x8a, 0x80) : QColor(0xa0, 0x00, 0x00));
    label.setPalette(palette);
}

} // namespace modules
