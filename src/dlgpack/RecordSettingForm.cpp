#include "dlgpack/RecordSettingForm.h"

#include "dlgpack/FormFrame.h"
#include "platform/FileFilters.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

namespace dlgpack {

namespace {

constexpr QSize kPicture(84, 60);

// The record number each of a sheet's six cells prints in a mode (0: the
// page without records), front sheet first.
int recordOfCell(int mode, int cell) {
    switch (mode) {
    case 0:
        return 0;
    case 3:
    case 4:
        return cell + 1;
    default:
        return 1;
    }
}

} // namespace

TfrmRecordSetDialog::TfrmRecordSetDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      modeGroup_(QStringLiteral("印刷モード（何をどのセルに印刷するか）")),
      fileGroup_(QStringLiteral("レコードファイル")),
      mainCaption_(QStringLiteral("メインファイル（1行が1レコード）")),
      meisaiCaption_(
          QStringLiteral("ポータル用明細ファイル（1列目がメインファイルの1列目と同じ行）")),
      BitBtn_Main(QStringLiteral("参照...")), BitBtn_Meisai(QStringLiteral("参照...")),
      ok_(QStringLiteral("OK")), cancel_(QStringLiteral("キャンセル")) {
    setWindowTitle(QStringLiteral("印刷レコード設定"));
    Edt_MainFile.setObjectName(QStringLiteral("Edt_MainFile"));
    Edt_MeisaiFile.setObjectName(QStringLiteral("Edt_MeisaiFile"));
    BitBtn_Main.setObjectName(QStringLiteral("BitBtn_Main"));
    BitBtn_Meisai.setObjectName(QStringLiteral("BitBtn_Meisai"));
    for (int m = 0; m < kModes; ++m) {
        QLabel& picture = pictures_[m];
        picture.setObjectName(QStringLiteral("Picture_Mode%1").arg(m));
        picture.setPixmap(ModePicture(m, kPicture));
        QRadioButton& radio = radios_[m];
        radio.setText(ModeText(m));
        radio.setObjectName(QStringLiteral("Radio_Mode%1").arg(m));
        modes_.addButton(&radio, m);
        modeGrid_.addWidget(&picture, m, 0);
        modeGrid_.addWidget(&radio, m, 1);
    }
    modeGroup_.setLayout(&modeGrid_);

    mainCaption_.setBuddy(&Edt_MainFile);
    meisaiCaption_.setBuddy(&Edt_MeisaiFile);
    for (QLineEdit* e : {&Edt_MainFile, &Edt_MeisaiFile})
        e->setMinimumWidth(360);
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

    connect(&modes_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on) return;
        printMode_ = id;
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
    modes_.button(0)->setChecked(true);
    enableByMode();
    fixFormSize(*this, QSize(243, 266));
}

QString TfrmRecordSetDialog::ModeText(int mode) {
    switch (mode) {
    case 0:
        return QStringLiteral("印刷モード０：レコードを使わず、全部のセルに同じページ");
    case 1:
        return QStringLiteral("印刷モード１：1レコードで1ページ、ポータルにそのレコードの明細行");
    case 2:
        return QStringLiteral(
            "印刷モード２：1レコードで1シート、開始セルから全部のセルに同じレコード");
    case 3:
        return QStringLiteral("印刷モード３：1セルに1レコード、開始セルから順に次のレコード");
    case 4:
        return QStringLiteral("印刷モード４：1セルに1レコード、ポータルにそのレコードの明細行");
    case 5:
        return QStringLiteral("印刷モード５：モード２と同じ（1レコードで1シート）");
    default:
        return {};
    }
}

QPixmap TfrmRecordSetDialog::ModePicture(int mode, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int w = size.width(), h = size.height();
    // A sheet behind when each record takes a sheet of its own.
    const bool sheets = mode == 1 || mode == 2 || mode == 5;
    const QRect sheet(0, 0, w - (sheets ? 7 : 1), h - (sheets ? 7 : 1));
    if (sheets) {
        p.setPen(QColor(110, 110, 110));
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(sheet.translated(6, 6));
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    // Mode 1 prints one page on the sheet; the others fill a grid of 3 x 2.
    const int columns = mode == 1 ? 1 : 3, rows = mode == 1 ? 1 : 2;
    const int cw = (sheet.width() - 4) / columns, ch = (sheet.height() - 4) / rows;
    QFont font = p.font();
    font.setPixelSize(std::max(8, ch * (mode == 1 ? 1 : 2) / 5));
    font.setBold(true);
    p.setFont(font);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QRect cell(sheet.left() + 2 + c * cw + 1, sheet.top() + 2 + r * ch + 1, cw - 2,
                             ch - 2);
            const int record = recordOfCell(mode, r * columns + c);
            // One colour a record, so the eye sees which cells share one.
            const QColor fill =
                record == 0 ? QColor(200, 200, 200) : QColor::fromHsv((record * 53) % 360, 90, 245);
            p.setPen(QColor(90, 90, 90));
            p.setBrush(fill);
            p.drawRect(cell);
            const bool details = mode == 1 || mode == 4;
            const QRect top = details ? cell.adjusted(0, 0, 0, -cell.height() / 2) : cell;
            p.setPen(Qt::black);
            p.drawText(top, Qt::AlignCenter,
                       record == 0 ? QStringLiteral("P") : QString::number(record));
            if (details) {
                // The portal: a small table of detail lines under the record.
                const QRect table = cell.adjusted(3, cell.height() / 2, -3, -2);
                p.setBrush(Qt::white);
                p.drawRect(table);
                const int lines = 3;
                for (int i = 1; i < lines; ++i) {
                    const int y = table.top() + table.height() * i / lines;
                    p.drawLine(table.left(), y, table.right(), y);
                }
            }
        }
    return pixmap;
}

QString TfrmRecordSetDialog::RecordFilter() {
    return filefilters::recordFiles();
}

bool TfrmRecordSetDialog::MainFileEnabled(int mode) {
    return mode >= 1 && mode <= 5;
}

bool TfrmRecordSetDialog::MeisaiFileEnabled(int mode) {
    return mode == 1 || mode == 4;
}

void TfrmRecordSetDialog::SetPrintMode(int mode) {
    printMode_ = mode < 0 || mode >= kModes ? 1 : mode;
    modes_.button(printMode_)->setChecked(true);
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
    QFileDialog dialog(this, QStringLiteral("レコードファイル"), folder_, RecordFilter());
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().constFirst();
    // The program decides how the document names a file from anywhere.
    target = namesOnly_ ? QFileInfo(chosen).fileName() : chosen;
    edit.setText(target);
}

} // namespace dlgpack
