#include "app/MainSettingDlg.h"

#include "objects/Fonts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QIcon swatchIcon(const QColor& c) {
    QPixmap pm(25, 17);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 24, 16);
    return QIcon(pm);
}

const char* const kSizes[] = {"6",  "7",  "8",  "9",  "10", "12", "14", "16", "18",
                              "20", "22", "24", "28", "30", "36", "48", "72"};

} // namespace

TMainSettingDlg::TMainSettingDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("環境設定"));
    auto* outer = new QVBoxLayout(this);
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("SettingPages"));
    outer->addWidget(pages);
    auto* general = new QWidget;
    auto* layout = new QVBoxLayout(general);
    pages->addTab(general, QStringLiteral("表示と編集"));

    auto* colours = new QGroupBox(QStringLiteral("設定色の変更"));
    auto* grid = new QGridLayout(colours);
    const struct {
        Swatch which;
        const char* label;
    } rows[] = {{kGrid, "グリッドの色"},
                {kMargin, "プリンタ余白線の色"},
                {kMain, "メインの背景色"},
                {kRulerBack, "定規の背景色"},
                {kRulerText, "定規の目盛色"}};
    int row = 0;
    for (const auto& r : rows) {
        auto* b = new QPushButton;
        b->setIconSize(QSize(25, 17));
        b->setFixedSize(40, 27);
        buttons_[r.which] = b;
        connect(b, &QPushButton::clicked, this, [this, w = r.which] { pickColor(w); });
        auto* label = new QLabel(QString::fromUtf8(r.label));
        label->setBuddy(b);
        grid->addWidget(b, row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    }
    rulerText_ = new QCheckBox(QStringLiteral("定規の数字を表示する"));
    grid->addWidget(rulerText_, row, 0, 1, 2);
    layout->addWidget(colours);

    auto* fontBox = new QGroupBox(QStringLiteral("デフォルトフォント設定"));
    auto* form = new QFormLayout(fontBox);
    fontName_ = new QComboBox;
    for (const QString& face : InstalledFontNames())
        fontName_->addItem(FontResolver::instance().displayName(face), face);
    fontName_->setMinimumWidth(180);
    fontSize_ = new QComboBox;
    for (const char* s : kSizes)
        fontSize_->addItem(QString::fromLatin1(s));
    auto* fontColour = new QPushButton;
    fontColour->setIconSize(QSize(25, 17));
    fontColour->setFixedSize(40, 27);
    buttons_[kFontColor] = fontColour;
    connect(fontColour, &QPushButton::clicked, this, [this] { pickColor(kFontColor); });
    form->addRow(QStringLiteral("フォント名"), fontName_);
    form->addRow(QStringLiteral("フォントサイズ"), fontSize_);
    form->addRow(QStringLiteral("フォント色"), fontColour);
    layout->addWidget(fontBox);

    auto* editBox = new QGroupBox(QStringLiteral("編集"));
    auto* editForm = new QFormLayout(editBox);
    undoLimit_ = new QSpinBox;
    undoLimit_->setObjectName(QStringLiteral("UndoLimit"));
    undoLimit_->setRange(1, kMaxUndoLimit);
    undoLimit_->setSuffix(QStringLiteral(" 回"));
    editForm->addRow(QStringLiteral("元に戻せる回数"), undoLimit_);
    layout->addWidget(editBox);
    layout->addStretch(1);

    auto* senderPage = new QWidget;
    senderPage->setObjectName(QStringLiteral("SenderPage"));
    auto* senderLayout = new QVBoxLayout(senderPage);
    auto* senderNote = new QLabel(QStringLiteral(
        "はがきの宛名面の差出人欄に印刷されます。ここで一度設定すれば、どの文書にも使われます。"));
    senderNote->setWordWrap(true);
    senderLayout->addWidget(senderNote);
    auto* senderForm = new QFormLayout;
    auto line = [&](QLineEdit*& edit, const char* name, const char* label, const char* hint) {
        edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(QString::fromUtf8(hint));
        edit->setMinimumWidth(320);
        senderForm->addRow(QString::fromUtf8(label), edit);
    };
    line(senderPostal_, "SenderPostal", "郵便番号", "例: 100-0001");
    line(senderAddress1_, "SenderAddress1", "住所1", "例: 東京都千代田区千代田1-1");
    line(senderAddress2_, "SenderAddress2", "住所2", "例: 千代田ビル3階");
    line(senderName_, "SenderName", "氏名", "例: 山田 太郎");
    line(senderJointName_, "SenderJointName", "連名", "例: 花子");
    line(senderPhone_, "SenderPhone", "電話", "例: 03-1234-5678");
    senderLayout->addLayout(senderForm);
    senderLayout->addStretch(1);
    pages->addTab(senderPage, QStringLiteral("差出人"));

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    for (int i = 0; i < kSwatchCount; ++i)
        setColor(i, Qt::black);
}

QStringList TMainSettingDlg::InstalledFontNames() {
    QStringList names = FontResolver::instance().aliasFaces();
    for (const QString& f : QFontDatabase::families()) {
        if (f.startsWith(QLatin1Char('@')) || !QFontDatabase::isScalable(f)) continue;
        if (QFontDatabase::isPrivateFamily(f)) continue;
        names << FontResolver::withoutFoundry(f);
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

void TMainSettingDlg::setColor(int which, const QColor& c) {
    colors_[which] = c;
    if (buttons_[which]) buttons_[which]->setIcon(swatchIcon(c));
}

void TMainSettingDlg::pickColor(int which) {
    const QColor c = QColorDialog::getColor(colors_[which], this);
    if (c.isValid()) setColor(which, c);
}

int TMainSettingDlg::UndoLimit() const {
    return undoLimit_->value();
}
void TMainSettingDlg::SetUndoLimit(int steps) {
    undoLimit_->setValue(steps);
}

TSenderSettings TMainSettingDlg::Sender() const {
    TSenderSettings s;
    s.Postal = senderPostal_->text().trimmed();
    s.Address1 = senderAddress1_->text().trimmed();
    s.Address2 = senderAddress2_->text().trimmed();
    s.Name = senderName_->text().trimmed();
    s.JointName = senderJointName_->text().trimmed();
    s.Phone = senderPhone_->text().trimmed();
    return s;
}

void TMainSettingDlg::SetSender(const TSenderSettings& s) {
    senderPostal_->setText(s.Postal);
    senderAddress1_->setText(s.Address1);
    senderAddress2_->setText(s.Address2);
    senderName_->setText(s.Name);
    senderJointName_->setText(s.JointName);
    senderPhone_->setText(s.Phone);
}

bool TMainSettingDlg::RulerTextCheck() const {
    return rulerText_->isChecked();
}
void TMainSettingDlg::SetRulerTextCheck(bool v) {
    rulerText_->setChecked(v);
}

void TMainSettingDlg::SetFont(const TFont& f) {
    font_ = f;
    const int name = fontName_->findData(f.Name);
    fontName_->setCurrentIndex(name);
    const int size = fontSize_->findText(QString::number(f.Size));
    fontSize_->setCurrentIndex(size);
    setColor(kFontColor, toQColor(f.Color));
}

void TMainSettingDlg::accept() {
    // A name or size that is not in the lists keeps its value.
    if (fontName_->currentIndex() >= 0) font_.Name = fontName_->currentData().toString();
    if (fontSize_->currentIndex() >= 0) font_.Size = fontSize_->currentText().toInt();
    font_.Color = fromQColor(colors_[kFontColor]);
    QDialog::accept();
}
