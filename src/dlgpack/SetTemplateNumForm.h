#pragma once

#include "history/HistoryDb.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <vector>

namespace dlgpack {

// "テンプレート選択": finds a document by its template number, by a file
// dialog, or from the history of saved documents. Widgets are members for
// the module's allocation count (see StartCheckForm).
class TSetTemplateNumForm : public QDialog {
public:
    // category: -2 to 5 as the caller passes it; anything else is 0.
    explicit TSetTemplateNumForm(int category);
    ~TSetTemplateNumForm() override;

    // Lists the rows whose documents exist. Says "DBファイルが見つかりません"
    // or "DBアクセスに失敗しました" and answers false when it cannot.
    bool ReadHistory(const QString& database);
    // After the history: the enabling rules and the captions for the
    // category, on the start page (or the number page for -2).
    void Prepare();

    int Mode() const { return mode_; }
    int iCategory() const { return iCategory_; }
    const QString& sFilePath() const { return sFilePath_; }
    int historyCount() const { return ListView1.topLevelItemCount(); }

    // The letter index of a number's first character: a = 1 ... z = 26,
    // 0 for anything else.
    static int LetterIndex(const QString& number);
    // The first .tda file of base/<first letter> whose first six characters
    // are the number's; empty when there is none.
    static QString FindNumber(const QString& base, const QString& number);

    void ShowPage(int mode);

private:
    void okClicked();
    void templateClicked();
    void backClicked();
    void radioChanged();
    bool lookUp(const QString& number);

    int mode_ = 0;
    int iCategory_ = 0;
    QString sFilePath_;
    std::vector<HistoryRow> rows_;

    QWidget startPage_;
    QPushButton BitBtn_Template;
    QPushButton BitBtn_History;
    QPushButton Button_Cancel;
    QWidget TabSheet2;
    QRadioButton RadioButton1;
    QRegularExpressionValidator validator_;
    QLineEdit Edt_Template;
    QRadioButton RadioButton2;
    QWidget TabSheet1;
    QTreeWidget ListView1;
    // The list rows are ours to free, not the list's. They live in plain
    // malloc'd memory: a row's destructor is Qt's, so a row made with the
    // module's counted new would be freed past the count.
    struct RowDeleter {
        void operator()(QTreeWidgetItem* row) const;
    };
    std::vector<std::unique_ptr<QTreeWidgetItem, RowDeleter>> items_;
    QPushButton Button_OK;
    QPushButton Button_Back;
};

} // namespace dlgpack
