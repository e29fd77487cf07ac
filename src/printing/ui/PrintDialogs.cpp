#include "printing/ui/PrintDialogs.h"

#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setValue(value);
    s->setAccelerated(true);
    return s;
}

void showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("エラー"), text);
}

} // namespace

// --- the print dialog ---

TPrintDlgSX::TPrintDlgSX(bool library, QWidget* parent) : QDialog(parent), library_(library) {
    setObjectName(QStringLiteral("TPrintDlgSX"));
    setWindowTitle(QStringLiteral("印刷ダイアログ"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);

    auto* info = new QGroupBox(QStringLiteral(" プリンタ情報 "), this);
    auto* form = new QFormLayout(info);
    printerName_ = new QLabel(info);
    printerName_->setObjectName(QStringLiteral("Lbl_PrinterName"));
    printerPaper_ = new QLabel(info);
    printerPaper_->setObjectName(QStringLiteral("Lbl_PrinterPaper"));
    printerPort_ = new QLabel(info);
    printerPort_->setObjectName(QStringLiteral("Lbl_PrinterPort"));
    printerPort_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("プリンタ名"), printerName_);
    form->addRow(QStringLiteral("用紙設定"), printerPaper_);
    form->addRow(QStringLiteral("使用ポート"), printerPort_);
    auto* setup = new QPushButton(QStringLiteral("プリンタ設定(&P)..."), info);
    setup->setObjectName(QStringLiteral("Btn_PrintSetting"));
    setup->setAutoDefault(false);
    connect(setup, &QPushButton::clicked, this, [this] { Btn_PrintSettingClick(); });
    form->addRow(QString(), setup);
    root->addWidget(info);

    auto* middle = new QHBoxLayout;
    auto* shift = new QGroupBox(QStringLiteral(" 印刷開始位置 "), this);
    auto* sg = new QGridLayout(shift);
    marginRight_ = spin(shift, "SpinEdit_MarginRight", -999, 999, 0);
    marginBottom_ = spin(shift, "SpinEdit_MarginBottom", -999, 999, 0);
    sg->addWidget(new QLabel(QStringLiteral("右に"), shift), 0, 0);
    sg->addWidget(marginRight_, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("mm"), shift), 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("下に"), shift), 1, 0);
    sg->addWidget(marginBottom_, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("mm"), shift), 1, 2);
    middle->addWidget(shift);

    auto* copiesBox = new QGroupBox(QStringLiteral(" 印刷部数 "), this);
    auto* cg = new QFormLayout(copiesBox);
    copies_ = spin(copiesBox, "SpinEdit_PrintCount", 1, 999, 1);
    auto* copiesLabel = new QLabel(QStringLiteral("部数(&C)"), copiesBox);
    copiesLabel->setBuddy(copies_);
    cg->addRow(copiesLabel, copies_);
    middle->addWidget(copiesBox);
    root->addLayout(middle);

    seatGroup_ = new QGroupBox(QStringLiteral("印刷開始シート位置"), this);
    auto* seat = new QHBoxLayout(seatGroup_);
    seatY_Box = spin(seatGroup_, "SpinEdt_SeatY", 1, 1, 1);
    seatX_Box = spin(seatGroup_, "SpinEdt_SeatX", 1, 1, 1);
    seat->addWidget(seatY_Box);
    seat->addWidget(new QLabel(QStringLiteral("行目から"), seatGroup_));
    seat->addWidget(seatX_Box);
    seat->addWidget(new QLabel(QStringLiteral("列目から"), seatGroup_));
    root->addWidget(seatGroup_);
    if (library_) seatGroup_->hide();

    auto* lower = new QHBoxLayout;
    auto* rangeBox = new QGroupBox(QStringLiteral("印刷範囲"), this);
    auto* rg = new QGridLayout(rangeBox);
    all_ = new QRadioButton(QStringLiteral("すべて"), rangeBox);
    all_->setObjectName(QStringLiteral("RadioButton_PrintAll"));
    range_ = new QRadioButton(QStringLiteral("ページ指定"), rangeBox);
    range_->setObjectName(QStringLiteral("RadioButton_PageSet"));
    pageFirst_ = spin(rangeBox, "Edt_PageFirst", 1, 9999, 1);
    pageLast_ = spin(rangeBox, "Edt_PageLast", 1, 9999, 1);
    rg->addWidget(all_, 0, 0, 1, 2);
    rg->addWidget(range_, 1, 0, 1, 2);
    rg->addWidget(pageFirst_, 2, 0);
    rg->addWidget(new QLabel(QStringLiteral("ページから"), rangeBox), 2, 1);
    rg->addWidget(pageLast_, 3, 0);
    rg->addWidget(new QLabel(QStringLiteral("ページまで"), rangeBox), 3, 1);
    connect(all_, &QRadioButton::toggled, this, [this] { updatePageEdits(); });
    lower->addWidget(rangeBox);

    auto* qualityBox = new QGroupBox(QStringLiteral(" 印刷品位 "), this);
    qualityBox->setObjectName(QStringLiteral("RadioGroup_PQuality"));
    auto* qg = new QVBoxLayout(qualityBox);
    quality_ = new QButtonGroup(this);
    auto* fine = new QRadioButton(QStringLiteral("きれい"), qualityBox);
    auto* normal = new QRadioButton(QStringLiteral("ふつう"), qualityBox);
    quality_->addButton(fine, 0);
    quality_->addButton(normal, 1);
    normal->setChecked(true);
    qg->addWidget(fine);
    qg->addWidget(normal);
    qg->addStretch();
    lower->addWidget(qualityBox);
    root->addLayout(lower);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(buttons);

    FillPrinterInfo();
    copies_->setFocus();
}

void TPrintDlgSX::updatePageEdits() {
    pageFirst_->setEnabled(range_->isChecked());
    pageLast_->setEnabled(range_->isChecked());
}

void TPrintDlgSX::FillPrinterInfo() {
    TQzPrinter& kit = QzPrinter();
    kit.CheckPrinterSetChange();
    const TDevMode& mode = kit.DevMode();
    const int max = mode.has(TDevMode::dmCopies) ? 999 : std::max(1, kit.MaxCopies());
    copies_->setMaximum(max);
    copies_->setValue(std::clamp<int>(mode.Copies, 1, max));
    // Each label shows what could be read; an error is told once and the
    // dialog still opens with the rest.
    try {
        const QStringList names = kit.Printers();
        const int i = kit.GetIndex();
        printerName_->setText(i >= 0 && i < names.size() ? names[i] : QString());
        printerPort_->setText(kit.Port());
        const QStringList papers = kit.GetPaperSizeNames();
        const int p = kit.GetPaperSizeIndex();
        QString paper = p >= 0 && p < papers.size() ? papers[p] : QString();
        if (mode.PaperSize == TDevMode::kUserPaper)
            paper += QStringLiteral(" %1 × %2 mm").arg(kit.PaperSize().width() / 10.0).arg(kit.PaperSize().height() / 10.0);
        paper += mode.Orientation == TDevMode::kLandscape ? QStringLiteral("（横）") : QStringLiteral("（縦）");
        printerPaper_->setText(QStringLiteral("%1  %2 dpi").arg(paper).arg(mode.Dpi));
    } catch (const Exception& e) {
        showError(this, e.message());
    }
    all_->setChecked(true);
    updatePageEdits();
}

void TPrintDlgSX::SetOffsets(int right, int down) {
    marginRight_->setValue(right);
    marginBottom_->setValue(down);
    rightOffset_ = marginRight_->value();
    downOffset_ = marginBottom_->value();
}

void TPrintDlgSX::SetSeatRange(int columns, int rows) {
    if (columns == 0 && rows == 0) {
        seatGroup_->hide();
        return;
    }
    seatX_Box->setMaximum(std::max(1, columns));
    seatY_Box->setMaximum(std::max(1, rows));
    seatGroup_->setVisible(!library_);
}

void TPrintDlgSX::OKBtnClick() {
    TQzPrinter& kit = QzPrinter();
    TDevMode& mode = kit.BeginModifyDevMode();
    const int copies = copies_->value();
    if (copies > 0 && copies <= copies_->maximum() && mode.has(TDevMode::dmCopies))
        mode.Copies = int16_t(copies);
    mode.PrintQuality = quality_->checkedId() == 0 ? TDevMode::kQualityHigh : TDevMode::kQualityMedium;
    mode.Fields |= TDevMode::dmPrintQuality;
    rightOffset_ = marginRight_->value();
    downOffset_ = marginBottom_->value();
    pageAll_ = all_->isChecked();
    if (!pageAll_) {
        firstPage_ = pageFirst_->value();
        lastPage_ = pageLast_->value();
    }
    seatX_ = seatX_Box->value();
    seatY_ = seatY_Box->value();
    kit.EndModifyDevMode(true);
    accept();
}

void TPrintDlgSX::Btn_PrintSettingClick() {
    TQzPrinterSetupDialog setup(this);
    if (setup.Execute()) FillPrinterInfo();
}

// --- progress ---

TPrintProgressDlg::TPrintProgressDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPrintProgressDlg"));
    setWindowTitle(QStringLiteral("転送中"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* root = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("ページを作成中"), this);
    label_->setAlignment(Qt::AlignCenter);
    QFont f = label_->font();
    f.setPixelSize(16);
    label_->setFont(f);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        cancel_ = true;
        label_->setText(QStringLiteral("取り消し中..."));
    });
    root->addWidget(label_);
    root->addWidget(bar_);
    root->addWidget(cancel, 0, Qt::AlignHCenter);
    setMinimumWidth(254);
}

void TPrintProgressDlg::start(int maximum) {
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    show();
    raise();
    activateWindow();
    QApplication::processEvents();
}

bool TPrintProgressDlg::step() {
    // The cancel button is read after each cell, so the window answers
    // while the pages are made.
    QApplication::processEvents();
    if (cancel_) return false;
    bar_->setValue(bar_->value() + 1);
    QApplication::processEvents();
    return !cancel_;
}

void TPrintProgressDlg::finish() {
    hide();
}

void TPrintProgressDlg::closeEvent(QCloseEvent* e) {
    e->ignore();
}

void TPrintProgressDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        cancel_ = true;
        label_->setText(QStringLiteral("取り消し中..."));
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- printer setup ---

TQzPrinterSetupDialog::TQzPrinterSetupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TQzPrinterSetupDialog"));
    setWindowTitle(QStringLiteral("プリンタの設定"));
    auto* form = new QFormLayout(this);
    printer_ = new QComboBox(this);
    printer_->setObjectName(QStringLiteral("PrinterBox"));
    paper_ = new QComboBox(this);
    paper_->setObjectName(QStringLiteral("PaperBox"));
    orientation_ = new QComboBox(this);
    orientation_->setObjectName(QStringLiteral("OrientationBox"));
    orientation_->addItems({QStringLiteral("縦"), QStringLiteral("横")});
    dpi_ = new QComboBox(this);
    dpi_->setObjectName(QStringLiteral("ResolutionBox"));
    note_ = new QLabel(this);
    form->addRow(QStringLiteral("プリンタ名(&N)"), printer_);
    form->addRow(QStringLiteral("用紙(&S)"), paper_);
    form->addRow(QStringLiteral("印刷の向き(&O)"), orientation_);
    form->addRow(QStringLiteral("解像度(&R)"), dpi_);
    form->addRow(note_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    TQzPrinter& kit = QzPrinter();
    kit.CheckPrinterSetChange();
    try {
        printer_->addItems(kit.Printers());
        printer_->setCurrentIndex(kit.GetIndex());
    } catch (const Exception& e) {
        note_->setText(e.message());
    }
    printerChanged(printer_->currentIndex());
    connect(printer_, &QComboBox::currentIndexChanged, this, [this](int i) { printerChanged(i); });
}

void TQzPrinterSetupDialog::printerChanged(int index) {
    paper_->clear();
    dpi_->clear();
    TQzPrinter& kit = QzPrinter();
    if (index < 0) return;
    int full = -1, seen = -1;
    for (int i = 0; i < kit.EnumeratedCount(); ++i)
        if (!(kit.EnumeratedAttributes(i) & TPrinterDevice::kHidden) && ++seen == index) full = i;
    TPrinterDevice* device = kit.Enumerated(full);
    if (!device) return;
    // The printer in use shows its settings, another one its defaults.
    const TDevMode shown = full == kit.PrinterIndex() ? kit.DevMode() : device->defaultDevMode();
    for (const TPaperEntry& p : device->papers()) {
        if (p.Number == TDevMode::kUserPaper) continue;
        paper_->addItem(QStringLiteral("%1 (%2 × %3 mm)")
                            .arg(p.Name)
                            .arg(p.Size.width() / 10.0)
                            .arg(p.Size.height() / 10.0),
                        int(p.Number));
        if (p.Number == shown.PaperSize) paper_->setCurrentIndex(paper_->count() - 1);
    }
    for (int d : device->resolutions()) {
        dpi_->addItem(QStringLiteral("%1 dpi").arg(d), d);
        if (d == shown.Dpi) dpi_->setCurrentIndex(dpi_->count() - 1);
    }
    orientation_->setCurrentIndex(shown.Orientation == TDevMode::kLandscape ? 1 : 0);
}

bool TQzPrinterSetupDialog::Execute() {
    if (exec() != QDialog::Accepted || printer_->currentIndex() < 0) return false;
    TQzPrinter& kit = QzPrinter();
    try {
        if (printer_->currentIndex() != kit.GetIndex()) kit.SetIndex(printer_->currentIndex());
        TDevMode& m = kit.BeginModifyDevMode();
        if (paper_->currentIndex() >= 0 && m.has(TDevMode::dmPaperSize)) {
            m.PaperSize = int16_t(paper_->currentData().toInt());
            m.Fields &= ~(TDevMode::dmPaperLength | TDevMode::dmPaperWidth);
        }
        m.Orientation = orientation_->currentIndex() == 1 ? TDevMode::kLandscape : TDevMode::kPortrait;
        if (dpi_->currentIndex() >= 0) m.Dpi = dpi_->currentData().toInt();
        kit.EndModifyDevMode(true);
        kit.Refresh();
    } catch (const Exception& e) {
        showError(this, e.message());
        return false;
    }
    return true;
}

QString askPdfFileName(QWidget* parent) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("PDFファイルに印刷"),
                                        dir + QStringLiteral("/calendar.pdf"),
                                        QStringLiteral("PDF (*.pdf)"));
}
