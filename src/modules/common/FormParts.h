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

// Shows a label's text in the red of a warning, dark red on a light window
// and light red on a dark one, so it reads under either palette.
void showAsWarning(QLabel& label);

} // namespace modules
