#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dlgpack {

// 印刷レコード設定: how a document prints from record files. Each print mode
// is a line that says what prints beside a small picture of a sheet whose
// cells show which record each one gets; the main and detail files are
// typed or chosen from anywhere.
class TfrmRecordSetDialog : public QDialog {
public:
    TfrmRecordSetDialog();

    static constexpr int kModes = 6;

    int PrintMode() const { return printMode_; }
    // A mode outside 0 to 5 opens as mode 1.
    void SetPrintMode(int mode);
    const QString& MainFile() const { return mainFile_; }
    void SetMainFile(const QString& name);
    const QString& MeisaiFile() const { return meisaiFile_; }
    void SetMeisaiFile(const QString& name);
    // The folder the browse buttons open in.
    void SetRecordFolder(const QString& folder) { folder_ = folder; }
    // The older callers keep only a file's name, looked for in the record
    // file folders; the others get the whole path chosen.
    void SetNamesOnly(bool v) { namesOnly_ = v; }
    // Which of the main and detail file boxes a mode enables.
    static bool MainFileEnabled(int mode);
    static bool MeisaiFileEnabled(int mode);
    // What a mode prints, in one line.
    static QString ModeText(int mode);
    // A sheet of six cells, each marked with the record it prints (none in
    // mode 0), lines for a portal's detail rows in modes 1 and 4, a second
    // sheet behind when the next record goes on the next sheet.
    static QPixmap ModePicture(int mode, QSize size);
    // The file dialog's filter: every kind of record file.
    static QString RecordFilter();

private:
    void enableByMode();
    void browse(QLineEdit& edit, QString& target);

    int printMode_ = 0;
    QString mainFile_, meisaiFile_, folder_;
    bool namesOnly_ = false;
    QVBoxLayout root_;
    QGroupBox modeGroup_;
    QGridLayout modeGrid_;
    // Members, not children made with new: the module counts what it
    // allocates, and Qt would free such children past its counter.
    QLabel pictures_[kModes];
    QRadioButton radios_[kModes];
    QButtonGroup modes_;
    QGroupBox fileGroup_;
    QGridLayout fileGrid_;
    QLabel mainCaption_, meisaiCaption_;
    QLineEdit Edt_MainFile, Edt_MeisaiFile;
    QPushButton BitBtn_Main, BitBtn_Meisai;
    QHBoxLayout buttons_;
    QPushButton ok_, cancel_;
};

} // namespace dlgpack
