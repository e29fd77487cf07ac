#include "canvas/BarcodeSettingsDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool isEan(TBarcodeKind kind) {
    return kind == bkEan8 || kind == bkEan13;
}

// A spin box whose lowest step reads "標準" and stands for 0: the sizes
// below the range are not sizes a field can take.
QSpinBox* sizeBox(QWidget* parent, const char* name, int min, int max, int value,
                  const QString& suffix) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(min - 1, max);
    box->setSpecialValueText(QStringLiteral("標準"));
    box->setSuffix(suffix);
    box->setValue(value <= 0 ? min - 1 : std::clamp(value, min, max));
    return box;
}

int sizeOf(const QSpinBox* box) {
    return box->value() == box->minimum() ? 0 : box->value();
}

} // namespace

QString BarcodeSettingsDlg::KindLabel(TBarcodeKind kind) {
    switch (kind) {
    case bkNone:
        return QStringLiteral("データで指定（コード 種類 チェック 文字）");
    case bkEan8:
        return QStringLiteral("JAN短縮 (EAN-8)");
    case bkEan13:
        return QStringLiteral("JAN標準 (EAN-13)");
    case bkItf:
        return QStringLiteral("ITF");
    case bkCodabar:
        return QStringLiteral("NW-7 (Codabar)");
    case bkQr:
        return QStringLiteral("QRコード");
    case bkCode128:
        return QStringLiteral("Code 128");
    case bkGs1128:
        return QStringLiteral("GS1-128");
    case bkDataMatrix:
        return QStringLiteral("データマトリックス");
    case bkJapanPost:
        return QStringLiteral("郵便カスタマバーコード");
    }
    return {};
}

BarcodeSettingsDlg::BarcodeSettingsDlg(const TBarcodeSettings& settings, int moduleUm,
                                       int magnification, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("バーコード設定"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("Combo_Kind"));
    for (int k = 0; k < kBarcodeKindCount; ++k)
        kind_->addItem(KindLabel(static_cast<TBarcodeKind>(k)), k);
    kind_->setCurrentIndex(kind_->findData(int(settings.Kind)));
    form->addRow(QStringLiteral("種類"), kind_);
    check_ = new QCheckBox(QStringLiteral("チェック文字を付ける"), this);
    check_->setObjectName(QStringLiteral("Check_CheckDigit"));
    check_->setChecked(settings.CheckDigit);
    form->addRow(QString(), check_);
    text_ = new QCheckBox(QStringLiteral("読める文字を下に印刷する"), this);
    text_->setObjectName(QStringLiteral("Check_Text"));
    text_->setChecked(settings.Text);
    form->addRow(QString(), text_);
    module_ = sizeBox(this, "Spin_ModuleUm", TPriField::kMinModuleUm, TPriField::kMaxModuleUm,
                      moduleUm, QStringLiteral(" µm"));
    form->addRow(QStringLiteral("モジュール幅"), module_);
    magnification_ = sizeBox(this, "Spin_Magnification", TPriField::kMinMagnification,
                             TPriField::kMaxMagnification, magnification, QStringLiteral(" %"));
    form->addRow(QStringLiteral("倍率 (JAN)"), magnification_);
    root->addLayout(form);
    example_ = new QLabel(this);
    example_->setObjectName(QStringLiteral("Label_Example"));
    example_->setWordWrap(true);
    root->addWidget(example_);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(box);

    connect(kind_, &QComboBox::currentIndexChanged, this, &BarcodeSettingsDlg::kindChanged);
    connect(check_, &QCheckBox::toggled, this, &BarcodeSettingsDlg::kindChanged);
    kindChanged();
}

void BarcodeSettingsDlg::kindChanged() {
    const TBarcodeKind kind = static_cast<TBarcodeKind>(kind_->currentData().toInt());
    const bool own = kind != bkNone;
    check_->setEnabled(own);
    text_->setEnabled(own);
    // EAN is sized by its magnification, every other kind by its module;
    // a value that names its own kind may be either.
    module_->setEnabled(!isEan(kind));
    magnification_->setEnabled(!own || isEan(kind));
    example_->setText(
        own ? QStringLiteral("セルの値がそのままコードになります。例: %1")
                  .arg(TPriField::BarcodeSample(kind, check_->isChecked()))
            : QStringLiteral("セルの値に「コード 種類 チェック 文字」を空白で区切って書きます。"
                             "例: 490123456789 1 1 1"));
}

TBarcodeSettings BarcodeSettingsDlg::Settings() const {
    TBarcodeSettings s;
    s.Kind = static_cast<TBarcodeKind>(kind_->currentData().toInt());
    if (s.Kind == bkNone) return s;
    s.CheckDigit = check_->isChecked();
    s.Text = text_->isChecked();
    return s;
}

int BarcodeSettingsDlg::ModuleUm() const {
    return module_->isEnabled() ? sizeOf(module_) : 0;
}

int BarcodeSettingsDlg::Magnification() const {
    return magnification_->isEnabled() ? sizeOf(magnification_) : 0;
}
