#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dlgpack {

// How a document prints from record files: the print mode and the main and
// detail file names. Only names are kept; the files are looked for in the
// record file folders.
class TfrmRecordSetDialog : public QDialog {
public:
    TfrmRecordSetDialog();

    int PrintMode() const { return printMode_; }
    // A mode outside 0 to 5 opens as mode 1.
    void SetPrintMode(int mode);
    const QString& MainFile() const { return mainFile_; }
    void SetMainFile(const QString& name);
    const QString& MeisaiFile() const { return meisaiFile_; }
    void SetMeisaiFile(const QString& name);
    // The folder the browse buttons open in.
    void SetRecordFolder(const QString& folder) { folder_ = folder; }
    // Which of the main and detail file boxes a mode enables.
    static bool MainFileEnabled(int mode);
    static bool MeisaiFileEnabled(int mode);

private:
    void enableByMode();
    void browse(QLineEdit& edit, QString& target);

    int printMode_ = 0;
    QString mainFile_, meisaiFile_, folder_;
    QVBoxLayout root_;
    QGroupBox modeGroup_;
    QVBoxLayout modeColumn_;
    QComboBox ComboBox_PrintMode;
    QGroupBox fileGroup_;
    QGridLayout fileGrid_;
    QLabel mainCaption_, meisaiCaption_;
    QLineEdit Edt_MainFile, Edt_MeisaiFile;
    QPushButton BitBtn_Main, BitBtn_Meisai;
    QHBoxLayout buttons_;
    QPushButton ok_, cancel_;
};

} // namespace dlgpack
