#include "modules/txtpack/StringEditForm.h"
#include "modules/common/FormParts.h"

#include <QPushButton>

namespace modules {

StringEditForm::StringEditForm(const QString& text, std::function<bool(const QString&)> fits)
    : QDialog(nullptr, Qt::Dialog), prompt_(QStringLiteral("文字列(&T)")),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), fits_(std::move(fits)) {
    setWindowTitle(QStringLiteral("文字列の編集"));
    edit_.setObjectName(QStringLiteral("Memo"));
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    edit_.setPlainText(lines);
    // Tab moves on to the buttons; the text itself never needs a tab.
    edit_.setTabChangesFocus(true);
    edit_.setMinimumSize(420, 220);
    prompt_.setBuddy(&edit_);
    warning_.setObjectName(QStringLiteral("Warning"));
    modules::showAsWarning(warning_);
    warning_.hide();

    setUpOkCancel(*this, buttons_, false);
    connect(&buttons_, &QDialogButtonBox::accepted, this, [this] {
        if (fits_ && !fits_(this->text())) {
            warning_.setText(QStringLiteral("文字数が多すぎます。短くしてください。"));
            warning_.show();
            return;
        }
        accept();
    });
    setLayout(&layout_);
    layout_.addWidget(&prompt_);
    layout_.addWidget(&edit_, 1);
    layout_.addWidget(&warning_);
    layout_.addWidget(&buttons_);
    resize(480, 320);
    edit_.setFocus();
}

QString StringEditForm::text() const {
    QString t = edit_.toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

} // namespace modules
