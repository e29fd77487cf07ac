#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QStringList>

// "月ごとの写真": marks a picture object as one that shows a picture of its
// own on every page of a run of months, and lists those pictures in month
// order (page n shows picture n), or names a folder of numbered files.
class MonthlyPicturesDlg : public QDialog {
    Q_OBJECT
public:
    MonthlyPicturesDlg(bool marked, const QStringList& pictures, const QString& folder,
                       QWidget* parent = nullptr);

    bool Marked() const { return check_->isChecked(); }
    QStringList Pictures() const;
    QString Folder() const { return folder_; }

    // For the add button and for tests: appends pictures with their
    // thumbnails, as many as a run of months can use.
    void AddPictures(const QStringList& files);
    void SetFolder(const QString& folder);

private:
    void addClicked();
    void folderClicked();
    void moveSelected(int step);
    void updateFolderLabel();

    QCheckBox* check_;
    QListWidget* list_;
    QLabel* folderLabel_;
    QString folder_;
};
