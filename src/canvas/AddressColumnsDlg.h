#pragma once

#include <QDialog>
#include <map>
#include <vector>

class QComboBox;
class TRecordFile;

// 「宛名の項目」: which column of the main record file prints each address
// category the document uses. A row per category with a list of the file's
// columns (their names, or 列1, 列2 … with the first record's value as a
// sample) and 「（印刷しない）」. Each row starts at the column given in
// `start`, else at the column whose name matches (PresetAddressColumn).
class AddressColumnsDlg : public QDialog {
    Q_OBJECT
public:
    AddressColumnsDlg(const TRecordFile& file, const QString& fileName,
                      const std::vector<int>& categories, const std::map<int, int>& start,
                      QWidget* parent = nullptr);

    // The column (from 0) chosen for each category, -1 for none.
    std::map<int, int> Chosen() const;
    // The list of a category's row; null for a category not listed.
    QComboBox* Combo(int category) const;

private:
    std::map<int, QComboBox*> combos_;
};
