#include "canvas/AddressColumnsDlg.h"

#include "merge/AddressColumns.h"
#include "merge/FieldColumns.h"
#include "merge/RecordFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AddressColumnsDlg::AddressColumnsDlg(const TRecordFile& file, const QString& fileName,
                                     const std::vector<int>& categories,
                                     const std::map<int, int>& start, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("宛名の項目"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("レコードファイル「%1」のどの列を宛名のどこに印刷するか選んでください。")
            .arg(fileName),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    // The columns as the field chooser lists them; its date entries are no
    // columns.
    std::vector<TFieldColumnChoice> columns;
    for (TFieldColumnChoice& c : FieldColumnChoices(&file))
        if (c.CategoryNum >= 0) columns.push_back(std::move(c));
    QStringList names;
    for (const TFieldColumnChoice& c : columns)
        names << c.CategoryName;
    for (const int category : categories) {
        QString label;
        for (const TAddressCategory& c : AddressCategories())
            if (c.Category == category) label = c.Name;
        if (label.isEmpty()) continue;
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("AddressColumn") + QString::number(-category));
        combo->setAccessibleName(label);
        combo->addItem(QStringLiteral("（印刷しない）"), -1);
        for (const TFieldColumnChoice& c : columns)
            combo->addItem(c.Label, c.CategoryNum);
        const auto given = start.find(category);
        int column = given != start.end() ? given->second : -1;
        if (column < 0 || column >= int(columns.size()))
            column = PresetAddressColumn(category, names);
        combo->setCurrentIndex(std::max(0, combo->findData(column)));
        form->addRow(label, combo);
        combos_[category] = combo;
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::map<int, int> AddressColumnsDlg::Chosen() const {
    std::map<int, int> out;
    for (const auto& [category, combo] : combos_)
        out[category] = combo->currentData().toInt();
    return out;
}

QComboBox* AddressColumnsDlg::Combo(int category) const {
    const auto it = combos_.find(category);
    return it == combos_.end() ? nullptr : it->second;
}
