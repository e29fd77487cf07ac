#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dlgpack {

// One line of text under a prompt, e.g. the name of a file to save.
class NameInputForm : public QDialog {
public:
    explicit NameInputForm(const QString& caption);

    QString text() const { return edit_.text(); }

private:
    QVBoxLayout layout_;
    QHBoxLayout buttons_;
    QLabel prompt_;
    QLineEdit edit_;
    QPushButton ok_;
    QPushButton cancel_;
};

} // namespace dlgpack
