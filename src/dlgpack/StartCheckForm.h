#pragma once

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dlgpack {

// "スタートチェック": start from a template or open a saved document.
//
// Every widget is a member rather than made with new: the module counts its
// own allocations, and a child that Qt deletes would be released outside that
// count. Members are declared after their Qt parent so they go first.
class StartCheckForm : public QDialog {
public:
    // The program names the two choices; a null string keeps the form's own.
    StartCheckForm(const QString& first, const QString& second);

    // 1 a new document, 2 a saved one.
    int choice() const { return newFile_.isChecked() ? 1 : 2; }

private:
    QVBoxLayout layout_;
    QHBoxLayout buttons_;
    QFrame panel_;
    QGridLayout panelLayout_;
    QLabel newPicture_;
    QLabel openPicture_;
    QRadioButton newFile_;
    QRadioButton openFile_;
    QPushButton ok_;
    QPushButton cancel_;
};

} // namespace dlgpack
