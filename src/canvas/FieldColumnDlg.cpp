#include "canvas/FieldColumnDlg.h"

#include "merge/RecordFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FieldColumnDlg::FieldColumnDlg(const QString& caption, int category, QWidget* parent)
    : QDialog(parent), category_(category) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("RecordFileNote"));
    note_->setWordWrap(true);
    layout->addWidget(note_);
    chooseButton_ = new QPushButton(QStringLiteral("レコードファイルを選ぶ..."), this);
    chooseButton_->setObjectName(QStringLiteral("ChooseRecordFile"));
    layout->addWidget(chooseButton_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ColumnList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(260, 240);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemSelectionChanged, this, &FieldColumnDlg::updateOk);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (Chosen()) accept();
    });
    connect(chooseButton_, &QPushButton::clicked, this, [this] {
        if (choose_) choose_();
    });
    SetFile(nullptr, QStringLiteral("レコードファイルが指定されていません"));
}

void FieldColumnDlg::SetFile(const TRecordFile* file, const QString& note) {
    // A choice made before stays chosen when its category is listed again.
    if (const std::optional<TFieldColumnChoice> was = Chosen()) category_ = was->CategoryNum;
    choices_ = FieldColumnChoices(file);
    note_->setText(note);
    chooseButton_->setVisible(!file);
    list_->clear();
    for (const TFieldColumnChoice& c : choices_)
        list_->addItem(c.Label);
    for (size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i].CategoryNum == category_) {
            list_->setCurrentRow(int(i));
            break;
        }
    updateOk();
}

std::optional<TFieldColumnChoice> FieldColumnDlg::Chosen() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    const int row = list_->row(selected.front());
    if (row < 0 || size_t(row) >= choices_.size()) return std::nullopt;
    return choices_[size_t(row)];
}

QStringList FieldColumnDlg::Labels() const {
    QStringList out;
    for (const TFieldColumnChoice& c : choices_)
        out << c.Label;
    return out;
}

QString FieldColumnDlg::Note() const {
    return note_->text();
}

void FieldColumnDlg::updateOk() {
    ok_->setEnabled(Chosen().has_value());
}

RecordHeaderBox::RecordHeaderBox(const QString& fileName, const TRecordFile& asWritten, bool preset,
                                 QWidget* parent)
    : QMessageBox(QMessageBox::Question, QStringLiteral("Velmora"), QString(), QMessageBox::Ok,
                  parent) {
    // The line itself, so the user sees whether it is names or a record.
    QString first = asWritten.TextLine(0).join(QStringLiteral(", "));
    constexpr int kMaxShown = 120;
    if (first.size() > kMaxShown) first = first.left(kMaxShown - 1) + QChar(0x2026);
    setText(QStringLiteral("レコードファイル「%1」の1行目：\n%2\n\n"
                           "1行目が項目名なら、その行は印刷されず、"
                           "フィールドの選択に項目名が表示されます。")
                .arg(fileName, first));
    auto* check = new QCheckBox(QStringLiteral("1行目は項目名"), this);
    check->setObjectName(QStringLiteral("RecordHeaderCheck"));
    check->setChecked(preset);
    setCheckBox(check);
}

bool RecordHeaderBox::Header() const {
    return checkBox() && checkBox()->isChecked();
}
