#include "printing/ui/PrintDialogs.h"

#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>

namespace {

void showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("エラー"), text);
}

// Millimetres for a paper size given in tenths.
QString mm(int tenths) {
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QString::number(tenths / 10.0, 'f', 1);
}

} // namespace

// --- the number box ---

void addOkCancelRow(QDialog& form, QHBoxLayout& row, QPushButton& ok, QPushButton& cancel) {
    ok.setObjectName(QStringLiteral("OKBtn"));
    ok.setDefault(true);
    cancel.setObjectName(QStringLiteral("CancelBtn"));
    cancel.setAutoDefault(false);
    QObject::connect(&cancel, &QPushButton::clicked, &form, &QDialog::reject);
    row.addStretch();
    row.addWidget(&ok);
    row.addWidget(&cancel);
}

TSpinEditSX::TSpinEditSX(int min, int max, int value) {
    setRange(min, max);
    setValue(value);
    setAccelerated(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(true);
}

QValidator::State TSpinEditSX::validate(QString& text, int&) const {
    static const QRegularExpression digits(QStringLiteral("^\\d{0,6}$"));
    static const QRegularExpression signedDigits(QStringLiteral("^-?\\d{0,6}$"));
    if (!(minimum() < 0 ? signedDigits : digits).match(text).hasMatch()) return QValidator::Invalid;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable
                                                  : QValidator::Intermediate;
}

void TSpinEditSX::correct() {
    const QString text = lineEdit()->text();
    if (text == QLatin1String("-")) return; // the user is about to type a number
    bool ok = false;
    int v = text.toInt(&ok);
    if (!ok || v < minimum()) v = 0;
    if (v > maximum()) v = maximum();
    const int cursor = lineEdit()->cursorPosition();
    setValue(std::clamp(v, minimum(), maximum()));
    // setValue leaves the text alone when the value did not change.
    const QString shown = textFromValue(value());
    if (lineEdit()->text() != shown) lineEdit()->setText(shown);
    lineEdit()->setCursorPosition(std::min(cursor, int(shown.size())));
}

void TSpinEditSX::keyReleaseEvent(QKeyEvent* e) {
    QSpinBox::keyReleaseEvent(e);
    if (!e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        correct();
}

void TSpinEditSX::focusOutEvent(QFocusEvent* e) {
    if (lineEdit()->text() == QLatin1String("-")) lineEdit()->setText(QStringLiteral("0"));
    correct();
    QSpinBox::focusOutEvent(e);
}

// --- the print dialog ---

TPrintDlgSX::TPrintDlgSX(bool library, QWidget* parent)
    : QDialog(parent), library_(library), info_(QStringLiteral(" プリンタ情報 ")),
      nameCaption_(QStringLiteral("プリンタ名")), paperCaption_(QStringLiteral("用紙設定")),
      portCaption_(QStringLiteral("使用ポート")), setup_(QStringLiteral("プリンタ設定")),
      shift_(QStringLiteral(" 印刷開始位置 ")), rightCaption_(QStringLiteral("右に")),
      rightUnit_(QStringLiteral("mm")), downCaption_(QStringLiteral("下に")),
      downUnit_(QStringLiteral("mm")), marginRight_(-999, 999, 0), marginBottom_(-999, 999, 0),
      copiesBox_(QStringLiteral(" 印刷部数 ")), copiesCaption_(QStringLiteral("部数(&C)")),
      copies_(1, 999, 1), seatGroup_(QStringLiteral("印刷開始シート位置")), seatY_Box(1, 1, 1),
      seatX_Box(1, 1, 1), rowCaption_(QStringLiteral("行目から")),
      columnCaption_(QStringLiteral("列目から")), rangeBox_(QStringLiteral("印刷範囲")),
      all_(QStringLiteral("すべて")), range_(QStringLiteral("ページ指定")), pageFirst_(1, 9999, 1),
      pageLast_(1, 9999, 1), fromCaption_(QStringLiteral("ページから")),
      toCaption_(QStringLiteral("ページまで")), qualityBox_(QStringLiteral(" 印刷品位 ")),
      fine_(QStringLiteral("きれい")), normal_(QStringLiteral("ふつう")), ok_(QStringLiteral("OK")),
      cancel_(QStringLiteral("キャンセル")) {
    setObjectName(QStringLiteral("TPrintDlgSX"));
    setWindowTitle(QStringLiteral("印刷"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setLayout(&root_);
    root_.setSizeConstraint(QLayout::SetFixedSize);

    // The printer: names on the left, what the printer says on the right,
    // the setup button under them.
    printerName_.setObjectName(QStringLiteral("Lbl_PrinterName"));
    printerPaper_.setObjectName(QStringLiteral("Lbl_PrinterPaper"));
    printerPort_.setObjectName(QStringLiteral("Lbl_PrinterPort"));
    for (QLabel* l : {&printerName_, &printerPaper_, &printerPort_}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setMinimumWidth(240);
        l->setWordWrap(true);
    }
    info_.setLayout(&infoGrid_);
    infoGrid_.addWidget(&nameCaption_, 0, 0);
    infoGrid_.addWidget(&printerName_, 0, 1);
    infoGrid_.addWidget(&paperCaption_, 1, 0);
    infoGrid_.addWidget(&printerPaper_, 1, 1);
    infoGrid_.addWidget(&portCaption_, 2, 0);
    infoGrid_.addWidget(&printerPort_, 2, 1);
    infoGrid_.addWidget(&setup_, 3, 1, Qt::AlignRight);
    infoGrid_.setColumnStretch(1, 1);
    setup_.setObjectName(QStringLiteral("Btn_PrintSetting"));
    setup_.setAutoDefault(false);
    connect(&setup_, &QPushButton::clicked, this, [this] { Btn_PrintSettingClick(); });
    root_.addWidget(&info_);

    // Shift and copies side by side.
    marginRight_.setObjectName(QStringLiteral("SpinEdit_MarginRight"));
    marginBottom_.setObjectName(QStringLiteral("SpinEdit_MarginBottom"));
    rightCaption_.setBuddy(&marginRight_);
    downCaption_.setBuddy(&marginBottom_);
    shift_.setLayout(&shiftGrid_);
    shiftGrid_.addWidget(&rightCaption_, 0, 0);
    shiftGrid_.addWidget(&marginRight_, 0, 1);
    shiftGrid_.addWidget(&rightUnit_, 0, 2);
    shiftGrid_.addWidget(&downCaption_, 1, 0);
    shiftGrid_.addWidget(&marginBottom_, 1, 1);
    shiftGrid_.addWidget(&downUnit_, 1, 2);
    calibrate_.setText(QStringLiteral("ずれ確認シート印刷"));
    calibrate_.setObjectName(QStringLiteral("Btn_Calibration"));
    calibrate_.setAutoDefault(false);
    calibrate_.hide();
    connect(&calibrate_, &QPushButton::clicked, this, [this] {
        marginRight_.correct();
        marginBottom_.correct();
        if (calibration_) calibration_(marginRight_.value(), marginBottom_.value());
    });
    shiftGrid_.addWidget(&calibrate_, 2, 0, 1, 3);
    shiftGrid_.setColumnStretch(1, 1);
    middle_.addWidget(&shift_, 1);

    copies_.setObjectName(QStringLiteral("SpinEdit_PrintCount"));
    copiesCaption_.setBuddy(&copies_);
    copiesPicture_.setPixmap(
        style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    copiesBox_.setLayout(&copiesRow_);
    copiesRow_.addWidget(&copiesCaption_);
    copiesRow_.addWidget(&copies_, 1);
    copiesRow_.addWidget(&copiesPicture_);
    middle_.addWidget(&copiesBox_, 1);
    root_.addLayout(&middle_);

    seatGroup_.setObjectName(QStringLiteral("SeatGroup"));
    seatY_Box.setObjectName(QStringLiteral("SpinEdt_SeatY"));
    seatX_Box.setObjectName(QStringLiteral("SpinEdt_SeatX"));
    seatGroup_.setLayout(&seatRow_);
    seatRow_.addWidget(&seatY_Box, 1);
    seatRow_.addWidget(&rowCaption_);
    seatRow_.addSpacing(12);
    seatRow_.addWidget(&seatX_Box, 1);
    seatRow_.addWidget(&columnCaption_);
    root_.addWidget(&seatGroup_);
    if (library_) seatGroup_.hide();

    // Page range and quality side by side.
    all_.setObjectName(QStringLiteral("RadioButton_PrintAll"));
    range_.setObjectName(QStringLiteral("RadioButton_PageSet"));
    pageFirst_.setObjectName(QStringLiteral("Edt_PageFirst"));
    pageLast_.setObjectName(QStringLiteral("Edt_PageLast"));
    rangeBox_.setLayout(&rangeGrid_);
    rangeGrid_.addWidget(&all_, 0, 0, 1, 2);
    rangeGrid_.addWidget(&range_, 1, 0, 1, 2);
    rangeGrid_.addWidget(&pageFirst_, 2, 0);
    rangeGrid_.addWidget(&fromCaption_, 2, 1);
    rangeGrid_.addWidget(&pageLast_, 3, 0);
    rangeGrid_.addWidget(&toCaption_, 3, 1);
    rangeGrid_.setColumnStretch(0, 1);
    connect(&all_, &QRadioButton::toggled, this, [this] { updatePageEdits(); });
    lower_.addWidget(&rangeBox_, 1);

    qualityBox_.setObjectName(QStringLiteral("RadioGroup_PQuality"));
    fine_.setObjectName(QStringLiteral("Quality_Fine"));
    normal_.setObjectName(QStringLiteral("Quality_Normal"));
    quality_.addButton(&fine_, 0);
    quality_.addButton(&normal_, 1);
    normal_.setChecked(true);
    qualityBox_.setLayout(&qualityColumn_);
    qualityColumn_.addWidget(&fine_);
    qualityColumn_.addWidget(&normal_);
    qualityColumn_.addStretch();
    lower_.addWidget(&qualityBox_, 1);
    root_.addLayout(&lower_);

    // A run of months from one design: a page per month, each with its own
    // calendar and picture.
    monthsCheck_.setText(QStringLiteral("連続する月を印刷"));
    monthsCheck_.setObjectName(QStringLiteral("Check_Months"));
    monthsBox_.setObjectName(QStringLiteral("Edt_Months"));
    monthsBox_.setRange(1, 24);
    monthsBox_.setValue(12);
    monthsBox_.setSuffix(QStringLiteral(" か月"));
    monthsBox_.setEnabled(false);
    connect(&monthsCheck_, &QCheckBox::toggled, &monthsBox_, &QWidget::setEnabled);
    monthsRow_.addWidget(&monthsCheck_);
    monthsRow_.addWidget(&monthsBox_);
    monthsRow_.addStretch();
    root_.addLayout(&monthsRow_);
    if (library_) {
        monthsCheck_.hide();
        monthsBox_.hide();
    }

    addOkCancelRow(*this, buttons_, ok_, cancel_);
    connect(&ok_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    recordNote_.setObjectName(QStringLiteral("RecordNote"));
    recordNote_.hide();
    root_.addWidget(&recordNote_);
    noPostalCaption_.setText(QStringLiteral("郵便番号のないレコード"));
    noPostal_.setObjectName(QStringLiteral("NoPostal"));
    noPostal_.addItem(QStringLiteral("印刷しない"));
    noPostal_.addItem(QStringLiteral("印刷して知らせる"));
    noPostalCaption_.setBuddy(&noPostal_);
    noPostalRow_.addWidget(&noPostalCaption_);
    noPostalRow_.addWidget(&noPostal_);
    noPostalRow_.addStretch();
    noPostalCaption_.hide();
    noPostal_.hide();
    root_.addLayout(&noPostalRow_);
    root_.addLayout(&buttons_);

    // Tab goes down the form as it reads: setup, shift, copies, start cell,
    // range, quality, then the buttons.
    QWidget* order[] = {&setup_,    &marginRight_, &marginBottom_, &copies_,    &seatY_Box,
                        &seatX_Box, &all_,         &range_,        &pageFirst_, &pageLast_,
                        &fine_,     &normal_,      &ok_,           &cancel_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    FillPrinterInfo();
    copies_.setFocus();
    copies_.selectAll();
}

void TPrintDlgSX::updatePageEdits() {
    pageFirst_.setEnabled(range_.isChecked());
    pageLast_.setEnabled(range_.isChecked());
}

void TPrintDlgSX::FillPrinterInfo() {
    TQzPrinter& kit = QzPrinter();
    kit.CheckPrinterSetChange();
    const TDevMode& mode = kit.DevMode();
    // The driver's copy limit is read with the printer's other facts; read
    // them now, or a printer met for the first time would allow one copy.
    try {
        kit.UpdateInfo();
    } catch (const Exception&) {
        // No printer: the labels below say so.
    }
    const int max = mode.has(TDevMode::dmCopies) ? 999 : std::max(1, kit.MaxCopies());
    copies_.setMaximum(max);
    copies_.setValue(std::clamp<int>(copies_.value(), 1, max));
    // Each label shows what could be read; an error is told once and the
    // dialog still opens with the rest.
    try {
        const QStringList names = kit.Printers();
        const int i = kit.GetIndex();
        printerName_.setText(i >= 0 && i < names.size() ? names[i] : QString());
        printerPort_.setText(kit.Port());
        // Asked for their errors: a printer whose paper is not in its own
        // list is told so.
        kit.GetPaperSizeNames();
        kit.GetPaperSizeIndex();
        printerPaper_.setText(QStringLiteral("%1  %2 dpi").arg(kit.PaperCaption()).arg(mode.Dpi));
    } catch (const Exception& e) {
        showError(this, e.message());
    }
    all_.setChecked(true);
    updatePageEdits();
}

void TPrintDlgSX::SetCalibration(std::function<void(int, int)> print) {
    calibration_ = std::move(print);
    calibrate_.setVisible(bool(calibration_));
}

void TPrintDlgSX::SetOffsets(int right, int down) {
    marginRight_.setValue(right);
    marginBottom_.setValue(down);
    rightOffset_ = marginRight_.value();
    downOffset_ = marginBottom_.value();
}

void TPrintDlgSX::SetNoPostalChoice(bool skip) {
    noPostal_.setCurrentIndex(skip ? 0 : 1);
    noPostalCaption_.show();
    noPostal_.show();
}

void TPrintDlgSX::SetRecordNote(const QString& text) {
    recordNote_.setText(text);
    recordNote_.setVisible(!text.isEmpty());
}

void TPrintDlgSX::SetSeatRange(int columns, int rows) {
    if (columns == 0 && rows == 0) {
        seatGroup_.hide();
        return;
    }
    seatX_Box.setMaximum(std::max(1, columns));
    seatY_Box.setMaximum(std::max(1, rows));
    seatGroup_.setVisible(!library_);
}

void TPrintDlgSX::OKBtnClick() {
    // A number still being typed counts as the user sees it corrected.
    for (TSpinEditSX* box :
         {&marginRight_, &marginBottom_, &copies_, &seatY_Box, &seatX_Box, &pageFirst_, &pageLast_})
        box->correct();
    TQzPrinter& kit = QzPrinter();
    TDevMode& mode = kit.BeginModifyDevMode();
    const int copies = copies_.value();
    if (copies > 0 && copies <= copies_.maximum() && mode.has(TDevMode::dmCopies))
        mode.Copies = int16_t(copies);
    mode.PrintQuality =
        quality_.checkedId() == 0 ? TDevMode::kQualityHigh : TDevMode::kQualityMedium;
    mode.Fields |= TDevMode::dmPrintQuality;
    rightOffset_ = marginRight_.value();
    downOffset_ = marginBottom_.value();
    pageAll_ = all_.isChecked();
    if (!pageAll_) {
        firstPage_ = pageFirst_.value();
        lastPage_ = pageLast_.value();
    }
    seatX_ = seatX_Box.value();
    seatY_ = seatY_Box.value();
    months_ = monthsCheck_.isChecked() ? monthsBox_.value() : 0;
    kit.EndModifyDevMode(true);
    accept();
}

void TPrintDlgSX::SetMonths(int months) {
    months_ = std::clamp(months, 0, 24);
    monthsCheck_.setChecked(months_ > 0);
    if (months_ > 0) monthsBox_.setValue(months_);
}

void TPrintDlgSX::Btn_PrintSettingClick() {
    TQzPrinterSetupDialog setup(this);
    if (setup.Execute()) FillPrinterInfo();
}

// --- progress ---

TPrintProgressDlg::TPrintProgressDlg(QWidget* parent)
    : QDialog(parent), label_(QStringLiteral("ページを作成中")),
      cancelButton_(QStringLiteral("キャンセル")) {
    setObjectName(QStringLiteral("TPrintProgressDlg"));
    setWindowTitle(QStringLiteral("転送中"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setLayout(&root_);
    label_.setObjectName(QStringLiteral("Label1"));
    label_.setAlignment(Qt::AlignCenter);
    QFont f = label_.font();
    f.setPixelSize(16);
    label_.setFont(f);
    bar_.setObjectName(QStringLiteral("ProgressBar1"));
    bar_.setTextVisible(false);
    cancelButton_.setObjectName(QStringLiteral("CancelBtn"));
    cancelButton_.setDefault(true);
    connect(&cancelButton_, &QPushButton::clicked, this, [this] { cancelClick(); });
    root_.addWidget(&label_);
    root_.addWidget(&bar_);
    root_.addWidget(&cancelButton_, 0, Qt::AlignHCenter);
    root_.setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(254);
}

void TPrintProgressDlg::cancelClick() {
    cancel_ = true;
    label_.setText(QStringLiteral("取り消し中..."));
    cancelButton_.setEnabled(false);
}

void TPrintProgressDlg::start(int maximum) {
    bar_.setRange(0, maximum);
    bar_.setValue(0);
    show();
    raise();
    activateWindow();
    cancelButton_.setFocus();
    QApplication::processEvents();
}

bool TPrintProgressDlg::step() {
    // The cancel button is read after each cell, so the window answers
    // while the pages are made.
    QApplication::processEvents();
    if (cancel_) return false;
    bar_.setValue(bar_.value() + 1);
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
        if (!cancel_) cancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- printer setup ---

TQzPrinterSetupDialog::TQzPrinterSetupDialog(QWidget* parent)
    : QDialog(parent), printerCaption_(QStringLiteral("プリンタ名(&N)")),
      paperCaption_(QStringLiteral("用紙(&S)")),
      orientationCaption_(QStringLiteral("印刷の向き(&O)")),
      dpiCaption_(QStringLiteral("解像度(&R)")), ok_(QStringLiteral("OK")),
      cancel_(QStringLiteral("キャンセル")) {
    setObjectName(QStringLiteral("TQzPrinterSetupDialog"));
    setWindowTitle(QStringLiteral("プリンタの設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setLayout(&root_);
    root_.setSizeConstraint(QLayout::SetFixedSize);
    printer_.setObjectName(QStringLiteral("PrinterBox"));
    port_.setObjectName(QStringLiteral("PortLabel"));
    paper_.setObjectName(QStringLiteral("PaperBox"));
    orientation_.setObjectName(QStringLiteral("OrientationBox"));
    orientation_.addItems({QStringLiteral("縦"), QStringLiteral("横")});
    dpi_.setObjectName(QStringLiteral("ResolutionBox"));
    note_.setObjectName(QStringLiteral("NoteLabel"));
    note_.setWordWrap(true);
    note_.hide();
    for (QComboBox* box : {&printer_, &paper_, &orientation_, &dpi_})
        box->setMinimumWidth(260);
    printerCaption_.setBuddy(&printer_);
    paperCaption_.setBuddy(&paper_);
    orientationCaption_.setBuddy(&orientation_);
    dpiCaption_.setBuddy(&dpi_);
    form_.addRow(&printerCaption_, &printer_);
    form_.addRow(QString(), &port_);
    form_.addRow(&paperCaption_, &paper_);
    form_.addRow(&orientationCaption_, &orientation_);
    form_.addRow(&dpiCaption_, &dpi_);
    root_.addLayout(&form_);
    root_.addWidget(&note_);
    addOkCancelRow(*this, buttons_, ok_, cancel_);
    connect(&ok_, &QPushButton::clicked, this, &QDialog::accept);
    root_.addLayout(&buttons_);

    TQzPrinter& kit = QzPrinter();
    kit.CheckPrinterSetChange();
    try {
        printer_.addItems(kit.Printers());
        printer_.setCurrentIndex(kit.GetIndex());
    } catch (const Exception& e) {
        note_.setText(e.message());
        note_.show();
    }
    ok_.setEnabled(printer_.count() > 0);
    printerChanged(printer_.currentIndex());
    connect(&printer_, &QComboBox::currentIndexChanged, this, [this](int i) { printerChanged(i); });
    printer_.setFocus();
}

void TQzPrinterSetupDialog::printerChanged(int index) {
    paper_.clear();
    dpi_.clear();
    port_.clear();
    TQzPrinter& kit = QzPrinter();
    if (index < 0) return;
    int full = -1, seen = -1;
    for (int i = 0; i < kit.EnumeratedCount(); ++i)
        if (!(kit.EnumeratedAttributes(i) & TPrinterDevice::kHidden) && ++seen == index) full = i;
    TPrinterDevice* device = kit.Enumerated(full);
    if (!device) return;
    port_.setText(QStringLiteral("使用ポート: %1").arg(device->port()));
    // The printer in use shows its settings, another one its defaults.
    const TDevMode shown = full == kit.PrinterIndex() ? kit.DevMode() : device->defaultDevMode();
    for (const TPaperEntry& p : device->papers()) {
        if (p.Number == TDevMode::kUserPaper) continue;
        paper_.addItem(
            QStringLiteral("%1 (%2 × %3 mm)").arg(p.Name, mm(p.Size.width()), mm(p.Size.height())),
            int(p.Number));
        if (p.Number == shown.PaperSize) paper_.setCurrentIndex(paper_.count() - 1);
    }
    // A paper of the document's own size has no entry; nothing is chosen
    // then, and OK leaves the paper as it is.
    if (shown.PaperSize == TDevMode::kUserPaper) paper_.setCurrentIndex(-1);
    paper_.setEnabled(paper_.count() > 0);
    for (int d : device->resolutions()) {
        dpi_.addItem(QStringLiteral("%1 dpi").arg(d), d);
        if (d == shown.Dpi) dpi_.setCurrentIndex(dpi_.count() - 1);
    }
    dpi_.setEnabled(dpi_.count() > 0);
    orientation_.setCurrentIndex(shown.Orientation == TDevMode::kLandscape ? 1 : 0);
}

bool TQzPrinterSetupDialog::Execute() {
    if (exec() != QDialog::Accepted || printer_.currentIndex() < 0) return false;
    TQzPrinter& kit = QzPrinter();
    try {
        if (printer_.currentIndex() != kit.GetIndex()) kit.SetIndex(printer_.currentIndex());
        TDevMode& m = kit.BeginModifyDevMode();
        if (paper_.currentIndex() >= 0 && m.has(TDevMode::dmPaperSize)) {
            m.PaperSize = int16_t(paper_.currentData().toInt());
            m.Fields &= ~(TDevMode::dmPaperLength | TDevMode::dmPaperWidth);
        }
        m.Orientation =
            orientation_.currentIndex() == 1 ? TDevMode::kLandscape : TDevMode::kPortrait;
        if (dpi_.currentIndex() >= 0) m.Dpi = dpi_.currentData().toInt();
        kit.EndModifyDevMode(true);
        kit.Refresh();
    } catch (const Exception& e) {
        showError(this, e.message());
        return false;
    }
    return true;
}

namespace {

QString& pdfFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString lastPdfFolder() {
    return pdfFolder();
}

void setLastPdfFolder(const QString& folder) {
    pdfFolder() = folder;
}

QString askPdfFileName(QWidget* parent, const QString& documentName) {
    // Where the last PDF went, as long as that folder is still there.
    QString dir = pdfFolder();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::homePath();
    const QString base = documentName.isEmpty() ? QStringLiteral("calendar")
                                                : QFileInfo(documentName).completeBaseName();
    QString file =
        QFileDialog::getSaveFileName(parent, QStringLiteral("PDFファイルに印刷"),
                                     dir + QLatin1Char('/') + base + QStringLiteral(".pdf"),
                                     QStringLiteral("PDFファイル (*.pdf)"));
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    if (!file.isEmpty()) pdfFolder() = QFileInfo(file).absolutePath();
    return file;
}
