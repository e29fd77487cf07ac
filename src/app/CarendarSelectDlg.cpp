#include "app/CarendarSelectDlg.h"

#include "app/IniFile.h"
#include "app/ViewControls.h"
#include "document/DocumentCore.h"
#include "platform/Limits.h"
#include "art/Artwork.h"
#include "document/DocumentCore.h"
#include "platform/AppFolder.h"
#include "platform/Paths.h"
#include "platform/TemplateNumbers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>
#include <algorithm>

namespace {

// A number box that takes whatever digits are typed and makes a number past
// either end the nearest limit, instead of refusing the keystroke; a box
// left empty holds its minimum.
class TClampingSpinBox : public QSpinBox {
public:
    TClampingSpinBox(int minimum, int maximum) { setRange(minimum, maximum); }

protected:
    QValidator::State validate(QString& text, int&) const override {
        if (text.isEmpty()) return QValidator::Intermediate;
        if (text.size() > 18) return QValidator::Invalid;
        for (const QChar c : std::as_const(text))
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QValidator::Invalid;
        return QValidator::Acceptable;
    }
    void fixup(QString& text) const override {
        if (text.isEmpty()) text = QString::number(minimum());
    }
    int valueFromText(const QString& text) const override {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!ok) return minimum();
        return int(std::clamp<qlonglong>(v, minimum(), maximum()));
    }
};

} // namespace

const std::array<const char*, 5> TCarendarSelectDlg::kFolders = {"A4", "A5", "Hagaki", "L",
                                                                 "Meishi"};
const std::array<const char*, 5> TCarendarSelectDlg::kCaptions = {"A4", "A5", "はがき", "L判",
                                                                  "名刺"};

namespace {

constexpr int kButton = 130;

// A background picture behind the dialog's own widgets, in the window
// colour of the palette, so that the labels on it read in the palette's
// text colour, light theme or dark.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, art::wizardBackground(size(), palette().color(QPalette::Window)));
    }
};

} // namespace

TCarendarSelectDlg::TCarendarSelectDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("カレンダーウィザード"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new Backdrop;
    outer->addWidget(back);
    auto* main = new QHBoxLayout(back);

    auto* left = new QVBoxLayout;
    tabs_ = new QTabBar;
    for (const char* c : kCaptions) tabs_->addTab(QString::fromUtf8(c));
    tabs_->setExpanding(false);
    left->addWidget(tabs_);
    pages_ = new QStackedWidget;
    for (int i = 0; i < 5; ++i) {
        auto* area = new QScrollArea;
        // Two buttons a row, scrolled down only: a sideways bar would be a
        // squeezed strip with nothing to scroll.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setFixedWidth(2 * kButton + area->verticalScrollBar()->sizeHint().width() +
                            2 * area->frameWidth() + 4);
        area->setWidget(new QWidget);
        area->setWidgetResizable(false);
        pages_->addWidget(area);
        groups_[static_cast<size_t>(i)] = new QButtonGroup(this);
        groups_[static_cast<size_t>(i)]->setExclusive(true);
    }
    pages_->setMinimumHeight(420);
    left->addWidget(pages_, 1);
    main->addLayout(left);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("プレビュー画像")));
    auto* frame = new QWidget;
    frame->setFixedSize(361, 385);
    frame->setAutoFillBackground(true);
    auto* frameLayout = new QVBoxLayout(frame);
    preview_ = new QLabel;
    preview_->setFixedSize(345, 345);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setObjectName(QStringLiteral("TemplatePreview"));
    noPreview_ = new QLabel(QStringLiteral("画像なし"));
    noPreview_->setAlignment(Qt::AlignCenter);
    name_ = new TLabelSX;
    name_->setFixedSize(345, 17);
    name_->SetSidePos(psCenter);
    name_->SetLongPos(tlCenter);
    frameLayout->addWidget(preview_);
    frameLayout->addWidget(noPreview_);
    frameLayout->addWidget(name_);
    right->addWidget(frame);

    auto* dateBox = new QGroupBox(QStringLiteral("カレンダー年月"));
    auto* dateRow = new QHBoxLayout(dateBox);
    year_ = new TClampingSpinBox(1900, 2500);
    year_->setObjectName(QStringLiteral("SpinEdit_Year"));
    month_ = new TClampingSpinBox(1, 12);
    month_->setObjectName(QStringLiteral("SpinEdit_Month"));
    // A calendar is usually made for the year ahead: from October on the
    // wizard starts with the next year.
    const QDate today = QDate::currentDate();
    year_->setValue(today.month() >= 10 ? today.year() + 1 : today.year());
    month_->setValue(1);
    dateRow->addWidget(year_);
    dateRow->addWidget(new QLabel(QStringLiteral("年")));
    dateRow->addSpacing(12);
    dateRow->addWidget(month_);
    dateRow->addWidget(new QLabel(QStringLiteral("月")));
    dateRow->addStretch();
    right->addWidget(dateBox);
    right->addStretch();
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);
    main->addLayout(right);

    connect(tabs_, &QTabBar::currentChanged, this, &TCarendarSelectDlg::tabChanged);
    // Drawing a template takes a moment (its photos are decoded), so a
    // quick run through the months draws only where it stops.
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(150);
    connect(previewTimer_, &QTimer::timeout, this, &TCarendarSelectDlg::UpdatePreviewNow);
    connect(year_, &QSpinBox::valueChanged, this, &TCarendarSelectDlg::schedulePreview);
    connect(month_, &QSpinBox::valueChanged, this, &TCarendarSelectDlg::schedulePreview);
}

TCarendarSelectDlg::~TCarendarSelectDlg() = default;

int TCarendarSelectDlg::Year() const { return year_->value(); }
int TCarendarSelectDlg::Month() const { return month_->value(); }
void TCarendarSelectDlg::SetYear(int y) { year_->setValue(y); }
void TCarendarSelectDlg::SetMonth(int m) { month_->setValue(m); }
int TCarendarSelectDlg::CurrentTab() const { return tabs_->currentIndex(); }
void TCarendarSelectDlg::SelectTab(int tab) { tabs_->setCurrentIndex(tab); }

QString TCarendarSelectDlg::NameWithoutExtension(const QString& path) {
    QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QPoint TCarendarSelectDlg::ButtonPosition(int tab, int index) const {
    const auto* area = static_cast<QScrollArea*>(pages_->widget(tab));
    const auto buttons = area->widget()->findChildren<QToolButton*>();
    for (QToolButton* b : buttons)
        if (b->property("index").toInt() == index) return b->pos();
    return QPoint(-1, -1);
}

bool TCarendarSelectDlg::listFolder(int tab) {
    auto& list = lists_[static_cast<size_t>(tab)];
    const QString folder =
        paths::templateFolder(QString::fromLatin1(kFolders[static_cast<size_t>(tab)]));
    QDir dir(folder);
    if (!dir.exists()) return false;
    const QString templates = paths::dataFolder() + QStringLiteral("Template");
    const std::vector<TemplateNumber> numbers = templatenumbers::read(templates);
    // The file system's own order, names ending exactly in "tda".
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!name.endsWith(QLatin1String("tda"), Qt::CaseSensitive)) continue;
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray head = f.read(8);
        if (head.size() < 8) continue;
        const int32_t magic = qFromLittleEndian<int32_t>(head.constData());
        const int32_t version = qFromLittleEndian<int32_t>(head.constData() + 4);
        if (magic != DocumentCore::kMagic || version < 1 || version > DocumentCore::kWriteVersion)
            continue;
        TTDataUnit unit;
        unit.Path = path;
        unit.Number = templatenumbers::numberOf(numbers, templates, path);
        const QString thumb = folder + QLatin1Char('/') + NameWithoutExtension(name) + QStringLiteral(".jpg");
        if (QFile::exists(thumb) && unit.Thumbnail.load(thumb)) unit.NoThumbnail = false;
        list.push_back(std::move(unit));
    }
    if (list.empty()) return false;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* area = static_cast<QScrollArea*>(pages_->widget(tab));
    QWidget* content = area->widget();
    QButtonGroup* group = groups_[static_cast<size_t>(tab)];
    int top = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        auto* b = new QToolButton(content);
        b->setCheckable(true);
        b->setGeometry(static_cast<int>(i % 2) * kButton, top, kButton, kButton);
        b->setProperty("index", static_cast<int>(i));
        // The template's number and name under its picture, the name
        // shortened to the button; the number is what テンプレート番号から開く
        // takes.
        const QString name = NameWithoutExtension(list[i].Path);
        const QString elided = b->fontMetrics().elidedText(name, Qt::ElideRight, kButton - 10);
        const QString shown =
            list[i].Number.isEmpty() ? elided : list[i].Number + QLatin1Char('\n') + elided;
        const int lines = list[i].Number.isEmpty() ? 1 : 2;
        const int icon = kButton - 12 - lines * b->fontMetrics().height();
        if (list[i].NoThumbnail) {
            b->setText(QStringLiteral("サムネイルなし\n") + shown);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setText(shown);
            b->setIcon(QPixmap::fromImage(list[i].Thumbnail.scaled(
                icon, icon, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            b->setIconSize(QSize(icon, icon));
        }
        b->setToolTip(list[i].Number.isEmpty()
                          ? name
                          : QStringLiteral("%1（テンプレート番号 %2）").arg(name, list[i].Number));
        group->addButton(b, static_cast<int>(i));
        connect(b, &QToolButton::clicked, this, [this, idx = static_cast<int>(i)] {
            showTemplate(CurrentTab(), idx);
        });
        if (i % 2 == 1) top += kButton;
    }
    content->resize(2 * kButton, top + (list.size() % 2 ? kButton : 0));
    QApplication::restoreOverrideCursor();
    return true;
}

bool TCarendarSelectDlg::Prepare() {
    hasTemplates_.fill(true);
    for (int t = 0; t < 5; ++t) hasTemplates_[static_cast<size_t>(t)] = listFolder(t);
    int first = -1;
    for (int t = 0; t < 5 && first < 0; ++t)
        if (hasTemplates_[static_cast<size_t>(t)]) first = t;
    if (first < 0) {
        QMessageBox::critical(this, QStringLiteral("Velmora"), QStringLiteral("起動エラー\r\nインストールしなおして下さい"));
        return false;
    }
    for (int t = 0; t < 5; ++t) tabs_->setTabEnabled(t, hasTemplates_[static_cast<size_t>(t)]);
    lastTab_ = first;
    {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(first);
    }
    showTemplate(first, 0);
    restoreLastChoice();
    UpdatePreviewNow();
    return true;
}

namespace {
const QString kWizardSection = QStringLiteral("Wizard");
}

void TCarendarSelectDlg::restoreLastChoice() {
    IniFile ini;
    if (!ini.load(paths::settingsFile())) return;
    const int tab = ini.readInt(kWizardSection, QStringLiteral("Tab"), -1);
    if (tab < 0 || tab >= 5 || !hasTemplates_[static_cast<size_t>(tab)]) return;
    const int month = ini.readInt(kWizardSection, QStringLiteral("Month"), 0);
    if (month >= 1 && month <= 12) {
        const QSignalBlocker block(month_);
        month_->setValue(month);
    }
    {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(tab);
    }
    lastTab_ = tab;
    const QString name = ini.readString(kWizardSection, QStringLiteral("Template"), QString());
    const auto& list = lists_[static_cast<size_t>(tab)];
    int index = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (NameWithoutExtension(list[i].Path) == name) index = static_cast<int>(i);
    showTemplate(tab, index);
}

void TCarendarSelectDlg::accept() {
    IniFile ini;
    ini.load(paths::settingsFile());
    ini.writeInt(kWizardSection, QStringLiteral("Tab"), CurrentTab());
    ini.writeString(kWizardSection, QStringLiteral("Template"), NameWithoutExtension(filePath_));
    ini.writeInt(kWizardSection, QStringLiteral("Month"), Month());
    ini.save(paths::settingsFile());
    QDialog::accept();
}

QImage TCarendarSelectDlg::RenderTemplate(const QString& path, int year, int month, QSize box) {
    QByteArray data;
    if (!limits::readWholeFile(path, limits::kMaxDocumentFileBytes, data, nullptr) ||
        data.size() < 12)
        return {};
    // The save form is the low byte of the third word of the head.
    const int form = static_cast<uint8_t>(data[8]);
    DocumentCore doc;
    if (!doc.LoadFromBytes(data, form)) return {};
    doc.SetCalendarDate(year, month);
    doc.BltSizeCheck = bsStretch;
    doc.FitToView(0, 0, box.width(), box.height());
    if (doc.CanvasSize().isEmpty()) return {};
    doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());
    doc.RenderPage(nullptr, true);
    return doc.PageBitmap().copy();
}

void TCarendarSelectDlg::schedulePreview() { previewTimer_->start(); }

void TCarendarSelectDlg::UpdatePreviewNow() {
    previewTimer_->stop();
    if (filePath_.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rendered_ = RenderTemplate(filePath_, Year(), Month(), preview_->size());
    QApplication::restoreOverrideCursor();
    if (rendered_.isNull()) return; // the thumbnail stays
    preview_->setPixmap(QPixmap::fromImage(rendered_));
    preview_->show();
    noPreview_->hide();
}

void TCarendarSelectDlg::tabChanged(int tab) {
    if (tab < 0 || tab >= 5) return;
    if (!hasTemplates_[static_cast<size_t>(tab)]) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(lastTab_);
        return;
    }
    lastTab_ = tab;
    showTemplate(tab, 0);
}

void TCarendarSelectDlg::SelectTemplate(int index) { showTemplate(CurrentTab(), index); }

void TCarendarSelectDlg::showTemplate(int tab, int index) {
    const auto& list = lists_[static_cast<size_t>(tab)];
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    const TTDataUnit& unit = list[static_cast<size_t>(index)];
    pages_->setCurrentIndex(tab);
    if (QAbstractButton* b = groups_[static_cast<size_t>(tab)]->button(index)) b->setChecked(true);
    if (unit.NoThumbnail) {
        preview_->clear();
        preview_->hide();
        noPreview_->show();
    } else {
        preview_->setPixmap(QPixmap::fromImage(unit.Thumbnail.scaled(
            preview_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        preview_->show();
        noPreview_->hide();
    }
    filePath_ = unit.Path;
    name_->setText(
        unit.Number.isEmpty()
            ? NameWithoutExtension(unit.Path)
            : QStringLiteral("%1　番号 %2").arg(NameWithoutExtension(unit.Path), unit.Number));
    schedulePreview();
}

// ---------------------------------------------------------------- name dialog

TSaveTempLateDlg::TSaveTempLateDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("名前を付けて保存"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("保存するファイル名を入力して下さい")));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("ファイル名"));
    edit_ = new QLineEdit;
    edit_->setMinimumWidth(160);
    label->setBuddy(edit_);
    row->addWidget(label);
    row->addWidget(edit_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    edit_->setFocus();
}

QString TSaveTempLateDlg::text() const { return edit_->text(); }
void TSaveTempLateDlg::setText(const QString& t) { edit_->setText(t); }

void TSaveTempLateDlg::accept() {
    if (edit_->text().isEmpty()) {
        QMessageBox::information(this, QStringLiteral("名前を付けて保存"),
                                 QStringLiteral("ファイル名を入力して下さい"));
        return;
    }
    QDialog::accept();
}
