#pragma once

// What every dialog of the program gets, whichever library made it: the
// program's own dialogs, the loadable modules' and Qt's standard ones
// (message boxes, file dialogs). One filter on the application sees each
// dialog as it is first shown:
//  - dialogs carry a close button only, no minimise or maximise buttons;
//  - a message box is wide enough for its title to show whole;
//  - Qt's file dialog says sizes, dates and kinds in Japanese (Qt's own
//    Japanese translation leaves those in English) and its side panel lists
//    only folders that exist.

#include <QIdentityProxyModel>
#include <QObject>

class QDialog;
class QFileDialog;
class QMessageBox;

class DialogPolish : public QObject {
public:
    // Installs one filter on the running application (again: no effect).
    static void install();

    // Each of these is what the filter does to such a dialog; a test may
    // call them directly.
    static void polishDialog(QDialog* dialog);
    static void polishFileDialog(QFileDialog* dialog);
    static void polishMessageBox(QMessageBox* box);

    // The window flags of a dialog: no minimise, maximise or help button; a
    // title and a close button unless it chose its buttons itself.
    static Qt::WindowFlags dialogFlags(Qt::WindowFlags flags);

    // How the file dialog writes a size ("61 バイト", "4.9 KB").
    static QString sizeText(qint64 bytes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The file dialog's list with the size, kind and date columns in Japanese.
class JapaneseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};
