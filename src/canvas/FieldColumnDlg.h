#pragma once

#include "merge/FieldColumns.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TRecordFile;

// The chooser that binds a data field to what it prints: the columns of
// the document's main record file, each with the first record's value as
// a sample, then the date categories (FieldColumnChoices). Without a file
// it says so over the list and offers a button to choose one.
class FieldColumnDlg : public QDialog {
    Q_OBJECT
public:
    // `category` preselects the entry of that category number, if listed.
    FieldColumnDlg(const QString& caption, int category, QWidget* parent = nullptr);

    // Lists the columns of `file` (null: only the dates) under `note`: the
    // file's name, or why there is no list of columns. The button to choose
    // a file shows only without a file.
    void SetFile(const TRecordFile* file, const QString& note);
    // What the button does: choose a file and SetFile() again.
    void SetFileChooser(std::function<void()> choose) { choose_ = std::move(choose); }

    std::optional<TFieldColumnChoice> Chosen() const;
    QStringList Labels() const;
    QListWidget* List() const { return list_; }
    QPushButton* ChooseButton() const { return chooseButton_; }
    QString Note() const;

private:
    void updateOk();

    int category_;
    std::vector<TFieldColumnChoice> choices_;
    QLabel* note_;
    QPushButton* chooseButton_;
    QListWidget* list_;
    QPushButton* ok_;
    std::function<void()> choose_;
};

// The question after a main record file is chosen: the file's first line
// and a check box 「1行目は項目名」, preset as given (from LooksLikeHeader
// for a new file, else the document's setting).
class RecordHeaderBox : public QMessageBox {
public:
    RecordHeaderBox(const QString& fileName, const TRecordFile& asWritten, bool preset,
                    QWidget* parent = nullptr);
    bool Header() const;
};
