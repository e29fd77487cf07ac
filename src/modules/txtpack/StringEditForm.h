#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <functional>

namespace modules {

// The text of a text object, several lines. OK is refused, with a note,
// while the text does not fit where it goes.
class StringEditForm : public QDialog {
public:
    StringEditForm(const QString& text, std::function<bool(const QString&)> fits);
    // The lines joined with CR LF, as the document stores them.
    QString text() const;

private:
    QVBoxLayout layout_;
    QLabel prompt_;
    QPlainTextEdit edit_;
    QLabel warning_;
    QDialogButtonBox buttons_;
    std::function<bool(const QString&)> fits_;
};

} // namespace modules
