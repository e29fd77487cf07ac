#pragma once

#include <QSize>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

namespace modules {

class PaintBox;

// OK and "キャンセル" of the module forms: OK is the default button and Cancel
// rejects the form. OK accepts it too unless the form checks first and
// connects OK itself.
void setUpOkCancel(QDialog& form, QDialogButtonBox& buttons, bool okAccepts = true);

// The column beside a form's controls: the preview under its caption, the
// buttons at the bottom.
void addPreviewColumn(QVBoxLayout& column, QLabel& title, PaintBox& preview, QSize size,
                      QDialogButtonBox& buttons);

} // namespace modules
