#include "dlgpack/RecordSettingForm.h"

#include "dlgpack/FormFrame.h"

#include <QFileDialog>
#include <QFileInfo>

namespace dlgpack {

TfrmRecordSetDialog::TfrmRecordSetDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      modeGroup_(QStringLiteral("印刷モード")), fileGroup_(QStringLiteral("レコードファイル名")),
      mainCaption_(QStringLiteral("メインファイル")),
      meisaiCaption_(QStringLiteral("ポータル用明細ファイル")),
      BitBtn_Main(QStringLiteral(".....")), BitBtn_Meisai(QStringLiteral(".....")),
      ok_(QStringLiteral("OK")), cancel_(QStringLiteral("キャンセル")) {
    setWindowTitle(QStringLiteral("ダイアログ"));
    ComboBox_PrintMode.setObjectName(QStringLiteral("ComboBox_PrintMode"));
    Edt_MainFile.setObjectName(QStringLiteral("Edt_MainFile"));
    Edt_MeisaiFile.setObjectName(QStringLiteral("Edt_MeisaiFile"));
    BitBtn_Main.setObjectName(QStringLiteral("BitBtn_Main"));
    BitBtn_Meisai.setObjectName(QStringLiteral("BitBtn_Meisai"));
    for (const QString& m : {QStringLiteral("印刷モード０"), QStringLiteral("印刷モード１"),
                             QStringLiteral("印刷モード２"), QStringLiteral("印刷モード３"),
                             QStringLiteral("印刷モード４"), QStringLiteral("印刷モード５")})
        ComboBox_PrintMode.addItem(m);
    modeColumn_.addWidget(&ComboBox_PrintMode);
    modeGroup_.setLayout(&modeColumn_);

    mainCaption_.setBuddy(&Edt_MainFile);
    meisaiCaption_.setBuddy(&Edt_MeisaiFile);
    for (QPushButton* b : {&BitBtn_Main, &BitBtn_Meisai})
        b->setFixedWidth(40);
    fileGrid_.addWidget(&mainCaption_, 0, 0, 1, 2);
    fileGrid_.addWidget(&Edt_MainFile, 1, 0);
    fileGrid_.addWidget(&BitBtn_Main, 1, 1);
    fileGrid_.addWidget(&meisaiCaption_, 2, 0, 1, 2);
    fileGrid_.addWidget(&Edt_MeisaiFile, 3, 0);
    fileGrid_.addWidget(&BitBtn_Meisai, 3, 1);
    fileGroup_.setLayout(&fileGrid_);

    ok_.setDefault(true);
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons_.addStretch();
    buttons_.addWidget(&ok_);
    buttons_.addWidget(&cancel_);

    setLayout(&root_);
    root_.addWidget(&modeGroup_);
    root_.addWidget(&fileGroup_);
    root_.addStretch();
    root_.addLayout(&buttons_);

    connect(&ComboBox_PrintMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        printMode_ = index;
        enableByMode();
    });
    // The names follow the boxes as they are typed in.
    connect(&Edt_MainFile, &QLineEdit::textEdited, this,
            [this](const QString& t) { mainFile_ = t; });
    connect(&Edt_MeisaiFile, &QLineEdit::textEdited, this,
            [this](const QString& t) { meisaiFile_ = t; });
    connect(&BitBtn_Main, &QPushButton::clicked, this, [this] { browse(Edt_MainFile, mainFile_); });
    connect(&BitBtn_Meisai, &QPushButton::clicked, this,
            [this] { browse(Edt_MeisaiFile, meisaiFile_); });
    enableByMode();
    fixFormSize(*this, QSize(243, 266));
}

bool TfrmRecordSetDialog::MainFileEnabled(int mode) {
    return mode >= 1 && mode <= 5;
}

bool TfrmRecordSetDialog::MeisaiFileEnabled(int mode) {
    return mode == 1 || mode == 4;
}

void TfrmRecordSetDialog::SetPrintMode(int mode) {
    printMode_ = mode < 0 || mode > 5 ? 1 : mode;
    ComboBox_PrintMode.setCurrentIndex(printMode_);
    enableByMode();
}

void TfrmRecordSetDialog::SetMainFile(const QString& name) {
    mainFile_ = name;
    Edt_MainFile.setText(name);
}

void TfrmRecordSetDialog::SetMeisaiFile(const QString& name) {
    meisaiFile_ = name;
    Edt_MeisaiFile.setText(name);
}

void TfrmRecordSetDialog::enableByMode() {
    const bool main = MainFileEnabled(printMode_), meisai = MeisaiFileEnabled(printMode_);
    Edt_MainFile.setEnabled(main);
    BitBtn_Main.setEnabled(main);
    Edt_MeisaiFile.setEnabled(meisai);
    BitBtn_Meisai.setEnabled(meisai);
}

void TfrmRecordSetDialog::browse(QLineEdit& edit, QString& target) {
    QFileDialog dialog(this, QString(), folder_,
                       QStringLiteral("設定ファイル(*.csv,*.tab) (*.csv *.tab)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // Only the name: the file is looked for in the record file folders.
    target = QFileInfo(dialog.selectedFiles().constFirst()).fileName();
    edit.setText(target);
}

} // namespace dlgpack
