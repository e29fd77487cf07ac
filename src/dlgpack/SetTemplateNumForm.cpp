#include "dlgpack/SetTemplateNumForm.h"

#include "platform/AppFolder.h"
#include "platform/FileFilters.h"
#include "platform/Paths.h"
#include "platform/TemplateNumbers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <cstdlib>
#include <new>

namespace dlgpack {

namespace {

void say(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("テンプレート選択"), text);
}

} // namespace

TSetTemplateNumForm::TSetTemplateNumForm(int category)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      startPage_(this), BitBtn_Template(QStringLiteral("テンプレート番号から開く"), &startPage_),
      BitBtn_History(QStringLiteral("ユーザー保存データを開く"), &startPage_),
      Button_Cancel(QStringLiteral("キャンセル"), this), TabSheet2(this),
      RadioButton1(QStringLiteral("テンプレート番号から選択する"), &TabSheet2),
      validator_(QRegularExpression(QStringLiteral("[A-Za-z0-9]*"))), Edt_Template(&TabSheet2), RadioButton2(QStringLiteral("既存ファイルから選択する"), &TabSheet2),
      TabSheet1(this), ListView1(&TabSheet1), Button_OK(QStringLiteral("OK"), this),
      Button_Back(QStringLiteral("<  戻る"), this) {
    iCategory_ = category >= -2 && category <= 5 ? category : 0;
    setWindowTitle(QStringLiteral("テンプレート選択"));
    BitBtn_Template.setObjectName(QStringLiteral("BitBtn_Template"));
    BitBtn_History.setObjectName(QStringLiteral("BitBtn_History"));
    Button_Cancel.setObjectName(QStringLiteral("Button_Cancel"));
    RadioButton1.setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2.setObjectName(QStringLiteral("RadioButton2"));
    Edt_Template.setObjectName(QStringLiteral("Edt_Template"));
    ListView1.setObjectName(QStringLiteral("ListView1"));
    Button_OK.setObjectName(QStringLiteral("Button_OK"));
    Button_Back.setObjectName(QStringLiteral("Button_Back"));

    startPage_.setGeometry(0, 0, 400, 140);
    BitBtn_Template.setGeometry(30, 40, 161, 73);
    BitBtn_History.setGeometry(205, 40, 161, 73);
    Button_Cancel.setGeometry(141, 141, 110, 28);

    // The two radio buttons exclude each other by hand, as their clicks say.
    RadioButton1.setAutoExclusive(false);
    RadioButton2.setAutoExclusive(false);
    RadioButton1.setGeometry(16, 16, 330, 24);
    Edt_Template.setGeometry(40, 48, 200, 36);
    QFont big = Edt_Template.font();
    big.setPixelSize(20);
    Edt_Template.setFont(big);
    Edt_Template.setAttribute(Qt::WA_InputMethodEnabled, false);
    Edt_Template.setValidator(&validator_);
    connect(&Edt_Template, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toLower()) Edt_Template.setText(t.toLower());
    });
    RadioButton2.setGeometry(16, 110, 330, 24);
    RadioButton1.setChecked(true);
    RadioButton2.setChecked(false);
    connect(&RadioButton1, &QRadioButton::clicked, this, [this] {
        RadioButton1.setChecked(true);
        RadioButton2.setChecked(false);
        radioChanged();
    });
    connect(&RadioButton2, &QRadioButton::clicked, this, [this] {
        RadioButton2.setChecked(true);
        RadioButton1.setChecked(false);
        radioChanged();
    });

    ListView1.setColumnCount(3);
    ListView1.setHeaderLabels(
        {QStringLiteral("保存日"), QStringLiteral("保存番号"), QStringLiteral("保存ファイル名")});
    ListView1.setRootIsDecorated(false);
    ListView1.setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ListView1.setGeometry(0, 0, 473, 385);
    connect(&ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { Button_OK.setEnabled(!ListView1.selectedItems().isEmpty()); });

    connect(&BitBtn_Template, &QPushButton::clicked, this, &TSetTemplateNumForm::templateClicked);
    connect(&BitBtn_History, &QPushButton::clicked, this, [this] { ShowPage(2); });
    connect(&Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(&Button_Back, &QPushButton::clicked, this, &TSetTemplateNumForm::backClicked);
    connect(&Button_OK, &QPushButton::clicked, this, &TSetTemplateNumForm::okClicked);
    Button_OK.setDefault(true);
    ShowPage(0);
}

TSetTemplateNumForm::~TSetTemplateNumForm() {
    while (ListView1.topLevelItemCount() > 0) ListView1.takeTopLevelItem(0);
}

void TSetTemplateNumForm::RowDeleter::operator()(QTreeWidgetItem* row) const {
    row->~QTreeWidgetItem();
    std::free(row);
}

int TSetTemplateNumForm::LetterIndex(const QString& number) {
    if (number.isEmpty()) return 0;
    const QChar c = number.at(0);
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return c.unicode() - 'a' + 1;
    return 0;
}

QString TSetTemplateNumForm::FindNumber(const QString& base, const QString& number) {
    if (number.isEmpty()) return {};
    const QString sub = QDir(base).filePath(number.left(1).toLower());
    const QDir dir(sub);
    if (!QFileInfo(sub).isDir()) return {};
    // Directory order, as the file system gives it.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        if (f.suffix().toLower() != QStringLiteral("tda")) continue;
        // Six characters each: a shorter number compares its own length
        // against six of the name and so matches nothing.
        if (f.fileName().left(6) == number.left(6) && number.size() >= 6) return f.filePath();
    }
    return {};
}

bool TSetTemplateNumForm::ReadHistory(const QString& database) {
    if (!QFileInfo::exists(database)) {
        say(this, QStringLiteral("DBファイルが見つかりません"));
        return false;
    }
    HistoryDb db(database);
    if (!db.openForReading() || !db.rows(rows_)) {
        say(this, QStringLiteral("DBアクセスに失敗しました"));
        return false;
    }
    while (ListView1.topLevelItemCount() > 0) ListView1.takeTopLevelItem(0);
    items_.clear();
    const QString app = applicationFolder(), docs = paths::documentsFolder();
    std::vector<HistoryRow> shown;
    for (const HistoryRow& r : rows_) {
        const QString path = HistoryDb::documentPath(r, app, docs);
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        void* memory = std::malloc(sizeof(QTreeWidgetItem));
        if (!memory) throw std::bad_alloc();
        std::unique_ptr<QTreeWidgetItem, RowDeleter> item(
            new (memory) QTreeWidgetItem(QStringList{r.CreateDate, r.FileNumber, r.FileName}));
        item->setData(0, Qt::UserRole, path);
        ListView1.addTopLevelItem(item.get());
        items_.push_back(std::move(item));
        shown.push_back(r);
    }
    rows_ = std::move(shown);
    return true;
}

void TSetTemplateNumForm::Prepare() {
    BitBtn_History.setEnabled(ListView1.topLevelItemCount() > 0);
    if (iCategory_ == -1) BitBtn_Template.setText(QStringLiteral("新規で作成する"));
    if (iCategory_ == -2) {
        Button_Back.setText(QStringLiteral("キャンセル"));
        RadioButton2.hide();
        ShowPage(1);
    }
}

void TSetTemplateNumForm::ShowPage(int mode) {
    mode_ = mode;
    startPage_.setVisible(mode == 0);
    // Every page can be left with キャンセル; where 戻る already says
    // キャンセル (the number page alone) it is the one button.
    Button_Cancel.setVisible(mode == 0 || iCategory_ != -2);
    TabSheet2.setVisible(mode == 1);
    TabSheet1.setVisible(mode == 2);
    Button_OK.setVisible(mode != 0);
    Button_Back.setVisible(mode != 0);
    switch (mode) {
    case 0:
        setFixedSize(400, 228);
        Button_Cancel.setGeometry(141, 141, 110, 28);
        break;
    case 1:
        setFixedSize(395, 300);
        TabSheet2.setGeometry(8, 8, 369, 200);
        Button_Back.setGeometry(53, 221, 100, 28);
        Button_OK.setGeometry(165, 221, 100, 28);
        Button_Cancel.setGeometry(277, 221, 100, 28);
        Button_OK.setEnabled(true);
        Edt_Template.setFocus();
        break;
    default:
        setFixedSize(500, 480);
        TabSheet1.setGeometry(8, 8, 473, 385);
        Button_Back.setGeometry(171, 405, 100, 28);
        Button_OK.setGeometry(277, 405, 100, 28);
        Button_Cancel.setGeometry(383, 405, 100, 28);
        Button_OK.setEnabled(!ListView1.selectedItems().isEmpty());
        break;
    }
}

void TSetTemplateNumForm::templateClicked() {
    if (iCategory_ == -1) {
        accept();
        return;
    }
    ShowPage(1);
}

void TSetTemplateNumForm::backClicked() {
    if (iCategory_ == -2) {
        reject();
        return;
    }
    ShowPage(0);
}

void TSetTemplateNumForm::radioChanged() {
    const bool number = RadioButton1.isChecked();
    Edt_Template.setEnabled(number);
    Edt_Template.setBackgroundRole(number ? QPalette::Base : QPalette::Button);
}

bool TSetTemplateNumForm::lookUp(const QString& number) {
    // The shipped templates by the numbers the wizard shows.
    const QString shipped = paths::dataFolder() + QStringLiteral("Template");
    const QString listed = templatenumbers::find(templatenumbers::read(shipped), shipped, number);
    if (!listed.isEmpty()) {
        sFilePath_ = listed;
        iCategory_ = LetterIndex(number.toLower());
        return true;
    }
    for (const QString& base :
         {paths::dataFolder() + QStringLiteral("Template"), paths::documentsFolder()}) {
        const QString found = FindNumber(base, number);
        if (found.isEmpty()) continue;
        sFilePath_ = found;
        iCategory_ = LetterIndex(number.toLower());
        return true;
    }
    return false;
}

void TSetTemplateNumForm::okClicked() {
    if (mode_ == 1 && RadioButton1.isChecked()) {
        const QString number = Edt_Template.text();
        if (number.isEmpty()) {
            say(this, QStringLiteral("テンプレート番号を入力してください"));
            return;
        }
        if (lookUp(number))
            accept();
        else
            say(this, QStringLiteral("該当テンプレートが見つかりません"));
        return;
    }
    if (mode_ == 1) {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("開く"), paths::documentsFolder(), filefilters::documents());
        if (file.isEmpty()) return;
        sFilePath_ = file;
        iCategory_ = 0;
        accept();
        return;
    }
    if (mode_ == 2) {
        const QList<QTreeWidgetItem*> chosen = ListView1.selectedItems();
        if (chosen.isEmpty()) return;
        const QString path = chosen.first()->data(0, Qt::UserRole).toString();
        const int row = ListView1.indexOfTopLevelItem(chosen.first());
        if (!QFileInfo(path).isFile() || row < 0 || size_t(row) >= rows_.size()) return;
        sFilePath_ = path;
        iCategory_ = LetterIndex(rows_[size_t(row)].FileNumber);
        accept();
    }
}

} // namespace dlgpack
