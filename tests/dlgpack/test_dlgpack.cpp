// The dialog module as the program meets it: loaded from the application
// folder by name, its exports resolved and called, each dialog driven by a
// timer that finds the modal form, checks it and answers it like a user.

#include "dlgpack/DlgPackApi.h"
#include "dlgpack/PositionAlign.h"
#include "dlgpack/RecordSettingForm.h"
#include "dlgpack/SetTemplateNumForm.h"
#include "history/HistoryDb.h"
#include "modules/common/LeakReport.h"
#include "objects/PriBase.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/ModuleLoader.h"

#include "FormDriver.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstring>
#include <dlfcn.h>
#include <functional>

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using dlgpack::kModule;

namespace {

// A leak found as the module unloads would otherwise stop the run at a
// warning box nobody answers; the counter checks below report it instead.
class NoLeakBox : public ::testing::Environment {
    void SetUp() override { qputenv("VELMORA_NO_LEAK_BOX", "1"); }
};
const auto* const kNoLeakBox = ::testing::AddGlobalTestEnvironment(new NoLeakBox);

// ---- driving a modal form -------------------------------------------------

// Calls one export with the module held loaded around it, so its allocation
// counter can be read before, during and after the dialog: nothing live
// before, the form's own blocks while it is open, nothing once it is freed.
template <typename Fn, typename... Args>
int16_t runDialog(const char* exportName, std::function<void(QDialog&)> drive, Args... args) {
    ModuleCall<DlgPackLiveAllocationsFn> live(kModule, dlgpack::kLiveAllocations);
    ModuleCall<Fn> call(kModule, exportName);
    if (!live || !call) {
        ADD_FAILURE() << "dlgpack or " << exportName << " did not resolve";
        return 0;
    }
    EXPECT_EQ(live.fn()(), 0);
    int32_t whileOpen = 0;
    FormDriver driver([&](QDialog& form) {
        whileOpen = live.fn()();
        drive(form);
    });
    const int16_t result = call.fn()(args...);
    EXPECT_TRUE(driver.drove()) << exportName << " showed no modal form";
    EXPECT_FALSE(driver.leftOpen()) << exportName << " was not answered";
    EXPECT_GT(whileOpen, 0);
    EXPECT_EQ(live.fn()(), 0) << exportName << " left blocks behind";
    return result;
}

QAbstractButton* button(QDialog& form, const QString& text) {
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void clickButton(QDialog& form, const QString& text) {
    if (QAbstractButton* b = button(form, text)) b->click();
}

// A key goes where the user's would: to the form's focus widget, and from
// there up to the form when the widget does not take it.
void pressKey(QDialog& form, int key) {
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void mouseClick(QWidget* target, QPoint at, bool twice = false) {
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (twice) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

QByteArray sjis(const QString& text) {
    return cp932::encode(text);
}

// A caller's text buffer, filled with a mark so an untouched buffer shows.
struct OutBuffer {
    explicit OutBuffer(int size) : bytes(static_cast<size_t>(size), '#') {}
    char* data() { return bytes.data(); }
    int32_t size() const { return static_cast<int32_t>(bytes.size()); }
    bool untouched() const {
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '#'; });
    }
    QByteArray text() const { return QByteArray(bytes.data()); }
    std::vector<char> bytes;
};

// ---- the module and its exports -------------------------------------------

TEST(DlgPackModule, ResolvesEveryExport) {
    const char* exports[] = {dlgpack::kEditDlg,
                             dlgpack::kSaveTWAINImageDlg,
                             dlgpack::kEditCategory,
                             dlgpack::kStartCheckDlg,
                             dlgpack::kPositionEditDlg,
                             dlgpack::kRecordSettingDlg,
                             dlgpack::kRecordSettingDlgEx,
                             dlgpack::kSetTemplateNumDlg,
                             dlgpack::kLiveAllocations};
    for (const char* name : exports) {
        ModuleCall<void (*)()> call(kModule, name);
        EXPECT_TRUE(call) << name;
    }
}

TEST(DlgPackModule, MissingExportOrModuleResolvesToNothing) {
    ModuleCall<void (*)()> noExport(kModule, "NoSuchDialog");
    EXPECT_FALSE(noExport);
    EXPECT_EQ(noExport.fn(), nullptr);
    ModuleCall<EditDlgFn> noModule("nosuchpack", dlgpack::kEditDlg);
    EXPECT_FALSE(noModule);
    // The module itself still loads and answers after a failed lookup.
    ModuleCall<DlgPackLiveAllocationsFn> live(kModule, dlgpack::kLiveAllocations);
    ASSERT_TRUE(live);
    EXPECT_EQ(live.fn()(), 0);
}

// The counting operators serve the module's own code only: looking them up
// through the module finds the process-wide ones, never the module's.
TEST(DlgPackModule, KeepsItsAllocationOperatorsToItself) {
    QLibrary lib(modulePath(QString::fromLatin1(kModule)));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    const char* operators[] = {"_Znwm",
                               "_Znam",
                               "_ZdlPv",
                               "_ZdaPv",
                               "_ZdlPvm",
                               "_ZnwmSt11align_val_t",
                               "_ZdlPvSt11align_val_t"};
    for (const char* name : operators) {
        const auto fn = lib.resolve(name);
        ASSERT_NE(fn, nullptr) << name;
        Dl_info info{};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(fn), &info), 0) << name;
        EXPECT_FALSE(
            QString::fromLocal8Bit(info.dli_fname).endsWith(QLatin1String("libdlgpack.so")))
            << name << " comes from " << info.dli_fname;
    }
    lib.unload();
}

// ---- StartCheckDlg --------------------------------------------------------

TEST(DlgPackStartCheck, ShowsTheCallersCaptionsBesideTwoPictures) {
    const QString first = QStringLiteral("テンプレートから作る");
    const QString second = QStringLiteral("保存したカレンダーを開く");
    int32_t choice = 0;
    const int16_t result = runDialog<StartCheckDlgFn>(
        dlgpack::kStartCheckDlg,
        [&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Velmora"));
            EXPECT_EQ(form.parentWidget(), nullptr);
            EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
            auto* newFile = form.findChild<QRadioButton*>(QStringLiteral("RadioButton_New"));
            auto* openFile = form.findChild<QRadioButton*>(QStringLiteral("RadioButton_Open"));
            ASSERT_TRUE(newFile && openFile);
            EXPECT_EQ(newFile->text(), first);
            EXPECT_EQ(openFile->text(), second);
            EXPECT_TRUE(newFile->isChecked());
            int pictures = 0;
            for (QLabel* label : form.findChildren<QLabel*>())
                if (!label->pixmap().isNull()) ++pictures;
            EXPECT_EQ(pictures, 2);
            // Fixed border, at least the designed client size.
            EXPECT_EQ(form.minimumSize(), form.maximumSize());
            EXPECT_GE(form.width(), 250);
            EXPECT_GE(form.height(), 175);
            clickButton(form, QStringLiteral("OK"));
        },
        &choice, sjis(first).constData(), sjis(second).constData());
    EXPECT_EQ(result, kModuleTrue);
    EXPECT_EQ(choice, 1);
}

TEST(DlgPackStartCheck, KeepsItsOwnCaptionsWhenGivenNone) {
    int32_t choice = 0;
    runDialog<StartCheckDlgFn>(
        dlgpack::kStartCheckDlg,
        [](QDialog& form) {
            EXPECT_EQ(form.findChild<QRadioButton*>(QStringLiteral("RadioButton_New"))->text(),
                      QStringLiteral("新規ファイルを作成する"));
            EXPECT_EQ(form.findChild<QRadioButton*>(QStringLiteral("RadioButton_Open"))->text(),
                      QStringLiteral("既存ファイルを開く"));
            pressKey(form, Qt::Key_Escape);
        },
        &choice, nullptr, nullptr);
    EXPECT_EQ(choice, 1);
}

TEST(DlgPackStartCheck, AnswersTheChosenStartOrCancelled) {
    const auto chooseOpen = [](QDialog& form) {
        form.findChild<QRadioButton*>(QStringLiteral("RadioButton_Open"))->click();
    };
    struct Case {
        const char* what;
        std::function<void(QDialog&)> answer;
        int16_t result;
        int32_t choice;
    } cases[] = {
        {"OK keeps the new document", [](QDialog& f) { clickButton(f, QStringLiteral("OK")); },
         kModuleTrue, 1},
        {"Enter presses OK", [](QDialog& f) { pressKey(f, Qt::Key_Return); }, kModuleTrue, 1},
        {"OK after choosing to open",
         [&](QDialog& f) {
             chooseOpen(f);
             clickButton(f, QStringLiteral("OK"));
         },
         kModuleTrue, 2},
        {"cancel after choosing to open",
         [&](QDialog& f) {
             chooseOpen(f);
             clickButton(f, QStringLiteral("キャンセル"));
         },
         kModuleFalse, 1},
        {"Esc cancels", [](QDialog& f) { pressKey(f, Qt::Key_Escape); }, kModuleFalse, 1},
    };
    for (const Case& c : cases) {
        int32_t choice = 77;
        const int16_t result =
            runDialog<StartCheckDlgFn>(dlgpack::kStartCheckDlg, c.answer, &choice, "a", "b");
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(choice, c.choice) << c.what;
    }
}

// ---- SaveTWAINImageDlg ----------------------------------------------------

TEST(DlgPackScanTarget, BothButtonsConfirmOnlyTheCloseBoxCancels) {
    struct Case {
        const char* what;
        std::function<void(QDialog&)> answer;
        int16_t result;
        int32_t target;
    } cases[] = {
        {"背景", [](QDialog& f) { clickButton(f, QStringLiteral("背景")); }, kModuleTrue, 1},
        {"Enter presses the default", [](QDialog& f) { pressKey(f, Qt::Key_Return); }, kModuleTrue,
         1},
        {"画像オブジェクト", [](QDialog& f) { clickButton(f, QStringLiteral("画像オブジェクト")); },
         kModuleTrue, 2},
        {"Esc presses the cancel button", [](QDialog& f) { pressKey(f, Qt::Key_Escape); },
         kModuleTrue, 2},
        {"close box", [](QDialog& f) { f.close(); }, kModuleFalse, 0},
    };
    for (const Case& c : cases) {
        int32_t target = 9;
        const int16_t result = runDialog<SaveTWAINImageDlgFn>(
            dlgpack::kSaveTWAINImageDlg,
            [&](QDialog& form) {
                EXPECT_EQ(form.windowTitle(), QStringLiteral("画像貼り付け選択"));
                bool asked = false;
                for (QLabel* label : form.findChildren<QLabel*>())
                    asked |= label->text() ==
                             QStringLiteral("スキャンした画像をどちらに貼り付けますか?");
                EXPECT_TRUE(asked);
                auto* background = qobject_cast<QPushButton*>(button(form, QStringLiteral("背景")));
                ASSERT_NE(background, nullptr);
                EXPECT_TRUE(background->isDefault());
                c.answer(form);
            },
            &target);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(target, c.target) << c.what;
    }
}

// ---- EditCategory ---------------------------------------------------------

struct Table {
    int32_t number;
    std::vector<std::pair<QString, int32_t>> entries;
};

const std::vector<Table>& categoryTables() {
    static const std::vector<Table> tables = {
        {1,
         {{"苗字", -1},
          {"名前", -2},
          {"連名1", -23},
          {"連名2", -29},
          {"連名3", -35},
          {"連名4", -41},
          {"連名5", -47},
          {"郵便番号", -6},
          {"住所1", -9},
          {"住所2", -10},
          {"TEL", -12},
          {"FAX", -14},
          {"携帯", -16},
          {"URL", -17},
          {"Mail", -19},
          {"メモ", -54},
          {"苗字&名前&連名1&連名2", -68},
          {"連名3&連名4&連名5", -69},
          {"TEL & FAX", -71},
          {"差出人郵便番号", -80},
          {"差出人住所1", -81},
          {"差出人住所2", -82},
          {"差出人氏名", -83},
          {"差出人連名", -84},
          {"差出人電話", -85}}},
        {2, {{"苗字", -1},    {"名前", -2},       {"フリガナ苗字", -4}, {"フリガナ名前", -5},
             {"会社名", -55}, {"所属", -51},      {"役職", -52},        {"郵便番号", -6},
             {"住所1", -9},   {"住所2", -10},     {"TEL1", -12},        {"TEL2", -13},
             {"FAX1", -14},   {"FAX2", -15},      {"携帯", -16},        {"URL", -17},
             {"Mail", -19},   {"苗字&名前", -70}, {"TEL & FAX", -71},   {"TEL2 & FAX2", -72}}},
        {3, {{"メモ", -54}}},
        {4, {{"年", 63}, {"月", 64}, {"日", 65}, {"曜日", 66}, {"通常文", 9999}}},
        {5, {{"メモ", -54}}},
        {6, {{"苗字", 1},       {"名前", 2},       {"フリガナ苗字", 4}, {"フリガナ名前", 5},
             {"会社名", 55},    {"所属", 51},      {"役職", 52},        {"郵便番号", 6},
             {"住所1", 9},      {"住所2", 10},     {"TEL1", 12},        {"TEL2", 13},
             {"FAX1", 14},      {"FAX2", 15},      {"携帯", 16},        {"URL", 17},
             {"Mail", 19},      {"年", 63},        {"月", 64},          {"日", 65},
             {"曜日", 66},      {"時間", 67},      {"金額1", 90},       {"口座番号1", 91},
             {"口座番号2", 92}, {"口座番号3", 93}, {"注文番号", 94},    {"ユーザーID", 95},
             {"注文枚数", 96},  {"通常文", 9999}}},
        {7,
         {{"苗字", -1},
          {"名前", -2},
          {"フリガナ苗字", -4},
          {"フリガナ名前", -5},
          {"会社名", -55},
          {"所属", -51},
          {"役職", -52},
          {"郵便番号", -6},
          {"住所1", -9},
          {"住所2", -10},
          {"TEL1", -12},
          {"TEL2", -13},
          {"FAX1", -14},
          {"FAX2", -15},
          {"携帯", -16},
          {"URL", -17},
          {"Mail", -19}}},
        {8, {{"年", -63}, {"月", -64}}},
    };
    return tables;
}

QListWidget* categoryList(QDialog& form) {
    auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    EXPECT_NE(list, nullptr);
    return list;
}

QPushButton* okButton(QDialog& form) {
    return qobject_cast<QPushButton*>(button(form, QStringLiteral("OK")));
}

int selectedRow(QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void clickRow(QListWidget* list, int row, bool twice = false) {
    mouseClick(list->viewport(), list->visualItemRect(list->item(row)).center(), twice);
}

// Below the last entry: the list is far taller than the two entries of table 8.
void clickBelowEntries(QListWidget* list, bool twice = false) {
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    mouseClick(list->viewport(), QPoint(last.center().x(), last.bottom() + 40), twice);
}

struct CategoryCall {
    int16_t result;
    int32_t category;
    QByteArray name; // empty when the buffer was left alone
};

CategoryCall editCategory(int32_t table, int32_t category, int32_t size,
                          std::function<void(QDialog&)> drive) {
    OutBuffer name(std::max(size, 1));
    OutBuffer spare(16);
    const int16_t result = runDialog<EditCategoryFn>(dlgpack::kEditCategory, std::move(drive),
                                                     sjis("区分").constData(), table, &category,
                                                     spare.data(), name.data(), size);
    EXPECT_TRUE(spare.untouched());
    return {result, category, name.untouched() ? QByteArray() : name.text()};
}

TEST(DlgPackEditCategory, ListsEveryTableInOrder) {
    std::vector<Table> tables = categoryTables();
    tables.push_back({0, {}});
    tables.push_back({9, {}});
    for (const Table& t : tables) {
        const CategoryCall r = editCategory(t.number, 0, 64, [&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("区分"));
            QListWidget* list = categoryList(form);
            ASSERT_NE(list, nullptr);
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names << list->item(i)->text();
            QStringList expected;
            for (const auto& [name, number] : t.entries)
                expected << name;
            EXPECT_EQ(names, expected) << "table " << t.number;
            EXPECT_EQ(selectedRow(list), -1);
            EXPECT_FALSE(okButton(form)->isEnabled());
            clickButton(form, QStringLiteral("キャンセル"));
        });
        EXPECT_EQ(r.result, kModuleFalse);
        EXPECT_EQ(r.category, 0);
        EXPECT_TRUE(r.name.isEmpty());
    }
}

TEST(DlgPackEditCategory, EveryEntryAnswersItsNumberAndName) {
    for (const Table& t : categoryTables()) {
        for (int row = 0; row < static_cast<int>(t.entries.size()); ++row) {
            const CategoryCall r = editCategory(t.number, 0, 64, [&](QDialog& form) {
                clickRow(categoryList(form), row);
                clickButton(form, QStringLiteral("OK"));
            });
            const auto& [name, number] = t.entries[static_cast<size_t>(row)];
            EXPECT_EQ(r.result, kModuleTrue) << "table " << t.number << " row " << row;
            EXPECT_EQ(r.category, number) << "table " << t.number << " row " << row;
            EXPECT_EQ(r.name, sjis(name)) << "table " << t.number << " row " << row;
        }
    }
}

TEST(DlgPackEditCategory, PreselectsTheCallersCategoryExceptInTable6) {
    struct Case {
        int32_t table;
        int32_t category;
        int row; // -1: nothing selected, OK disabled
    } cases[] = {
        {8, -63, 0},  {8, -64, 1},  {8, 0, -1},   {8, 63, -1},  {4, 9999, 4},
        {4, -63, -1}, {1, -71, 18}, {2, -72, 19}, {3, -54, 0},  {5, -54, 0},
        {7, -19, 16}, {6, 63, -1},  {6, 1, -1},   {9, -63, -1},
    };
    for (const Case& c : cases) {
        const CategoryCall r = editCategory(c.table, c.category, 64, [&](QDialog& form) {
            QListWidget* list = categoryList(form);
            EXPECT_EQ(selectedRow(list), c.row) << c.table << "/" << c.category;
            EXPECT_EQ(okButton(form)->isEnabled(), c.row >= 0) << c.table << "/" << c.category;
            // Enter confirms when OK is available and does nothing otherwise.
            pressKey(form, Qt::Key_Return);
            if (form.isVisible()) clickButton(form, QStringLiteral("キャンセル"));
        });
        EXPECT_EQ(r.result, c.row >= 0 ? kModuleTrue : kModuleFalse)
            << c.table << "/" << c.category;
        EXPECT_EQ(r.category, c.category);
    }
}

TEST(DlgPackEditCategory, ClickEnablesOkAndDoubleClickConfirms) {
    struct Case {
        const char* what;
        std::function<void(QDialog&)> answer;
        int16_t result;
        int32_t category;
        QString name;
    } cases[] = {
        {"click then OK",
         [](QDialog& f) {
             EXPECT_FALSE(okButton(f)->isEnabled());
             clickRow(categoryList(f), 1);
             EXPECT_TRUE(okButton(f)->isEnabled());
             clickButton(f, QStringLiteral("OK"));
         },
         kModuleTrue, -64, QStringLiteral("月")},
        {"double click", [](QDialog& f) { clickRow(categoryList(f), 0, true); }, kModuleTrue, -63,
         QStringLiteral("年")},
        {"click below the entries makes OK available with nothing chosen",
         [](QDialog& f) {
             clickBelowEntries(categoryList(f));
             EXPECT_EQ(selectedRow(categoryList(f)), -1);
             EXPECT_TRUE(okButton(f)->isEnabled());
             clickButton(f, QStringLiteral("OK"));
         },
         kModuleFalse, 0, QString()},
        {"double click below the entries with nothing chosen stays open",
         [](QDialog& f) {
             clickBelowEntries(categoryList(f), true);
             EXPECT_TRUE(f.isVisible());
             pressKey(f, Qt::Key_Escape);
         },
         kModuleFalse, 0, QString()},
        {"cancel after a choice",
         [](QDialog& f) {
             clickRow(categoryList(f), 1);
             clickButton(f, QStringLiteral("キャンセル"));
         },
         kModuleFalse, 0, QString()},
    };
    for (const Case& c : cases) {
        const CategoryCall r = editCategory(8, 0, 64, c.answer);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.category, c.category) << c.what;
        EXPECT_EQ(r.name, sjis(c.name)) << c.what;
    }
}

TEST(DlgPackEditCategory, NameMustBeShorterThanTheBuffer) {
    // "年" is two bytes in CP932: it needs a buffer of three.
    struct Case {
        int32_t size;
        int16_t result;
        int32_t category;
    } cases[] = {{2, kModuleFalse, 0}, {3, kModuleTrue, -63}, {0, kModuleFalse, 0}};
    for (const Case& c : cases) {
        const CategoryCall r = editCategory(8, 0, c.size, [](QDialog& form) {
            clickRow(categoryList(form), 0);
            clickButton(form, QStringLiteral("OK"));
        });
        EXPECT_EQ(r.result, c.result) << c.size;
        EXPECT_EQ(r.category, c.category) << c.size;
        EXPECT_EQ(r.name, c.result ? QByteArray("\x94\x4E") : QByteArray()) << c.size;
    }
}

TEST(DlgPackEditCategory, ArrowKeysChooseAndEnterConfirms) {
    QString chosen;
    const CategoryCall r = editCategory(6, 0, 64, [&](QDialog& form) {
        QListWidget* list = categoryList(form);
        EXPECT_EQ(form.focusWidget(), list);
        pressKey(form, Qt::Key_Down);
        ASSERT_NE(selectedRow(list), -1);
        EXPECT_TRUE(okButton(form)->isEnabled());
        chosen = list->item(selectedRow(list))->text();
        pressKey(form, Qt::Key_Return);
    });
    const auto& entries = categoryTables()[5].entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const auto& e) { return e.first == chosen; });
    ASSERT_NE(it, entries.end()) << chosen.toStdString();
    EXPECT_EQ(r.result, kModuleTrue);
    EXPECT_EQ(r.category, it->second);
    EXPECT_EQ(r.name, sjis(chosen));
}

// ---- EditDlg --------------------------------------------------------------

struct EditCall {
    int16_t result;
    QByteArray text; // empty when the buffer was left alone
};

EditCall editName(int32_t size, std::function<void(QDialog&, QLineEdit&)> answer) {
    OutBuffer out(std::max(size, 1));
    const int16_t result = runDialog<EditDlgFn>(
        dlgpack::kEditDlg,
        [&](QDialog& form) {
            auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
            ASSERT_NE(edit, nullptr);
            answer(form, *edit);
        },
        sjis("名前を付けて保存").constData(), out.data(), size);
    return {result, out.untouched() ? QByteArray() : out.text()};
}

void typeJapanese(QLineEdit& edit, const QString& text) {
    // What an input method sends when the user commits a composition.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(&edit, &commit);
}

TEST(DlgPackEditDlg, ShowsThePromptAndALargeJapaneseEditBox) {
    const EditCall r = editName(64, [](QDialog& form, QLineEdit& edit) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("名前を付けて保存"));
        bool prompted = false;
        for (QLabel* label : form.findChildren<QLabel*>())
            prompted |= label->text() == QStringLiteral("ファイル名を入力してください");
        EXPECT_TRUE(prompted);
        EXPECT_EQ(edit.maxLength(), 200);
        EXPECT_EQ(edit.font().pixelSize(), 19);
        EXPECT_TRUE(edit.testAttribute(Qt::WA_InputMethodEnabled));
        EXPECT_EQ(form.focusWidget(), &edit);
        EXPECT_TRUE(okButton(form)->isDefault());
        EXPECT_GE(form.width(), 297);
        EXPECT_GE(form.height(), 178);
        clickButton(form, QStringLiteral("キャンセル"));
    });
    EXPECT_EQ(r.result, kModuleFalse);
    EXPECT_TRUE(r.text.isEmpty());
}

TEST(DlgPackEditDlg, CopiesTheTextInCp932OnlyWhenItFits) {
    const QString name = QStringLiteral("家族カレンダー2026");
    const int bytes = static_cast<int>(sjis(name).size());
    struct Case {
        const char* what;
        int32_t size;
        int key; // how the user answers
        int16_t result;
    } cases[] = {
        {"fits with room for the terminator", bytes + 1, Qt::Key_Return, kModuleTrue},
        {"as long as the buffer", bytes, Qt::Key_Return, kModuleFalse},
        {"Esc", 64, Qt::Key_Escape, kModuleFalse},
    };
    for (const Case& c : cases) {
        const EditCall r = editName(c.size, [&](QDialog& form, QLineEdit& edit) {
            typeJapanese(edit, name);
            EXPECT_EQ(edit.text(), name);
            pressKey(form, c.key);
        });
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.text, c.result ? sjis(name) : QByteArray()) << c.what;
    }
}

TEST(DlgPackEditDlg, TakesAtMostTwoHundredCharacters) {
    const EditCall r = editName(512, [](QDialog& form, QLineEdit& edit) {
        typeJapanese(edit, QString(250, QChar(u'暦')));
        clickButton(form, QStringLiteral("OK"));
    });
    EXPECT_EQ(r.result, kModuleTrue);
    EXPECT_EQ(r.text, sjis(QString(200, QChar(u'暦'))));
}

// The leak check runs as the module is unloaded, so nothing a dialog does may
// pin it in memory (a thread-local object with a destructor would).
TEST(DlgPackModule, IsReallyUnloadedAfterADialog) {
    const EditCall r = editName(64, [](QDialog& form, QLineEdit& edit) {
        typeJapanese(edit, QStringLiteral("年賀状"));
        pressKey(form, Qt::Key_Return);
    });
    EXPECT_EQ(r.result, kModuleTrue);
    const QByteArray path = modulePath(QString::fromLatin1(kModule)).toLocal8Bit();
    void* stillThere = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_EQ(stillThere, nullptr);
    if (stillThere) dlclose(stillThere);
}

// ---- the leak report ------------------------------------------------------

// Collects what is written to stderr while it lives.
class StderrCapture {
public:
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(file_.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QString text() {
        restore();
        QFile read(file_.fileName());
        read.open(QIODevice::ReadOnly);
        return QString::fromUtf8(read.readAll());
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

TEST(DlgPackLeakReport, WarnsWithTheCountAndWritesItToStderr) {
    qunsetenv("VELMORA_NO_LEAK_BOX");
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool ownerless = false;
    StderrCapture err;
    FormDriver driver([&](QDialog& form) {
        auto* box = qobject_cast<QMessageBox*>(&form);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        ownerless = box->parentWidget() == nullptr;
        box->accept();
    });
    modules::reportLeaks(3, "libdlgpack");
    EXPECT_TRUE(driver.drove());
    EXPECT_EQ(title, QStringLiteral("メモリーリークエラー"));
    EXPECT_EQ(text, QStringLiteral("3 回メモリーを解放し忘れています"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(ownerless);
    EXPECT_TRUE(err.text().contains(QStringLiteral("3 回メモリーを解放し忘れています")));
    qputenv("VELMORA_NO_LEAK_BOX", "1");
}

TEST(DlgPackLeakReport, QuietBelowOneAndBoxlessWhenSwitchedOff) {
    struct Case {
        int32_t live;
        bool boxOff;
        bool written;
    } cases[] = {{0, false, false}, {-2, false, false}, {5, true, true}};
    for (const Case& c : cases) {
        if (c.boxOff)
            qputenv("VELMORA_NO_LEAK_BOX", "1");
        else
            qunsetenv("VELMORA_NO_LEAK_BOX");
        StderrCapture err;
        FormDriver driver([](QDialog& form) { form.reject(); });
        modules::reportLeaks(c.live, "libdlgpack");
        QApplication::processEvents();
        EXPECT_FALSE(driver.drove()) << c.live;
        EXPECT_EQ(err.text().contains(QStringLiteral("回メモリーを解放し忘れています")), c.written)
            << c.live;
    }
    qputenv("VELMORA_NO_LEAK_BOX", "1");
}

// ---- PositionEditDlg ------------------------------------------------------

// Objects at the given screen rectangles (left, top, width, height).
struct Objects {
    explicit Objects(std::initializer_list<QRect> bounds) {
        for (const QRect& r : bounds) {
            owned.push_back(CreateObject(okShape));
            owned.back()->SetBounds(r.x(), r.y(), r.width(), r.height());
            list.push_back(owned.back().get());
        }
    }
    std::vector<QPoint> positions() const {
        std::vector<QPoint> out;
        for (const auto& o : owned)
            out.emplace_back(o->Left(), o->Top());
        return out;
    }
    std::vector<QSize> sizes() const {
        std::vector<QSize> out;
        for (const auto& o : owned)
            out.emplace_back(o->Width(), o->Height());
        return out;
    }
    std::vector<std::unique_ptr<TPriBase>> owned;
    std::vector<TPriBase*> list;
};

TEST(DlgPackPosition, AlignsAndDistributesWithIntegerArithmetic) {
    using namespace dlgpack;
    struct Case {
        const char* what;
        std::initializer_list<QRect> bounds;
        int side, vertical;
        bool moved;
        std::vector<QPoint> after;
    } cases[] = {
        {"left", {{10, 5, 50, 10}, {100, 7, 20, 10}}, alNear, alNothing, true, {{10, 5}, {10, 7}}},
        {"right edges meet at 120",
         {{10, 5, 50, 10}, {100, 7, 20, 10}},
         alFar,
         alNothing,
         true,
         {{70, 5}, {100, 7}}},
        {"centres at (10 + 120) div 2",
         {{10, 5, 50, 10}, {100, 7, 20, 10}},
         alCenter,
         alNothing,
         true,
         {{40, 5}, {55, 7}}},
        {"centre rounds toward zero left of the page",
         {{-11, 0, 5, 5}, {-5, 0, 3, 5}},
         alCenter,
         alNothing,
         true,
         {{-8, 0}, {-7, 0}}},
        {"distribute: gap 35, the middle one to 45",
         {{90, 0, 10, 10}, {0, 1, 10, 10}, {15, 2, 10, 10}},
         alKintou,
         alNothing,
         true,
         {{90, 0}, {0, 1}, {45, 2}}},
        {"distribute walks in order of position with the remainder dropped",
         {{0, 0, 10, 10}, {50, 0, 4, 10}, {12, 0, 8, 10}, {101, 0, 10, 10}},
         alKintou,
         alNothing,
         true,
         {{0, 0}, {70, 0}, {36, 0}, {101, 0}}},
        {"distribute with two objects does nothing",
         {{0, 0, 10, 10}, {90, 0, 10, 10}},
         alKintou,
         alNothing,
         false,
         {{0, 0}, {90, 0}}},
        {"distribute needs a pixel per gap",
         {{0, 0, 10, 10}, {10, 0, 10, 10}, {21, 0, 10, 10}},
         alKintou,
         alNothing,
         false,
         {{0, 0}, {10, 0}, {21, 0}}},
        {"exactly a pixel per gap is enough",
         {{0, 0, 10, 10}, {5, 0, 10, 10}, {22, 0, 10, 10}},
         alKintou,
         alNothing,
         true,
         {{0, 0}, {11, 0}, {22, 0}}},
        {"left with vertical distribute on two moves left only",
         {{30, 0, 10, 10}, {10, 50, 10, 10}},
         alNear,
         alKintou,
         true,
         {{10, 0}, {10, 50}}},
        {"one object: nothing can be aligned",
         {{30, 40, 10, 10}},
         alNear,
         alNear,
         false,
         {{30, 40}}},
        {"vertical: bottom",
         {{0, 10, 5, 50}, {0, 100, 5, 20}},
         alNothing,
         alFar,
         true,
         {{0, 70}, {0, 100}}},
        {"vertical: top and horizontal centre",
         {{0, 10, 10, 50}, {40, 100, 20, 20}},
         alCenter,
         alNear,
         true,
         {{25, 10}, {20, 10}}},
        {"vertical: centre",
         {{0, 10, 5, 50}, {0, 100, 5, 20}},
         alNothing,
         alCenter,
         true,
         {{0, 40}, {0, 55}}},
        {"vertical: distribute",
         {{0, 90, 5, 10}, {0, 0, 5, 10}, {0, 15, 5, 10}},
         alNothing,
         alKintou,
         true,
         {{0, 90}, {0, 0}, {0, 45}}},
        {"nothing and nothing",
         {{1, 2, 3, 4}, {5, 6, 7, 8}},
         alNothing,
         alNothing,
         false,
         {{1, 2}, {5, 6}}},
    };
    for (const Case& c : cases) {
        Objects objects(c.bounds);
        const std::vector<QSize> sizes = objects.sizes();
        const std::vector<TPriBase*> order = objects.list;
        EXPECT_EQ(AlignObjects(objects.list, c.side, c.vertical), c.moved) << c.what;
        EXPECT_EQ(objects.positions(), c.after) << c.what;
        EXPECT_EQ(objects.sizes(), sizes) << c.what; // only left and top change
        EXPECT_EQ(objects.list, order) << c.what;    // the caller's order stays
    }
}

QToolButton* speedButton(QDialog& form, const char* name) {
    auto* b = form.findChild<QToolButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

TEST(DlgPackPosition, ButtonsChooseTheActionsAndOkMovesTheObjects) {
    Objects objects({{10, 0, 50, 10}, {100, 30, 20, 10}, {40, 90, 10, 10}});
    const int16_t result = runDialog<PositionEditDlgFn>(
        dlgpack::kPositionEditDlg,
        [](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("位置変更"));
            EXPECT_EQ(form.minimumSize(), form.maximumSize());
            EXPECT_GE(form.width(), 299);
            EXPECT_GE(form.height(), 304);
            const char* side[] = {"SBtn_Side_Nothing", "SBtn_Side_Left", "SBtn_Side_Center",
                                  "SBtn_Side_Right", "SBtn_Side_Kintou"};
            const char* vertical[] = {"SBtn_Long_Nothing", "SBtn_Long_Top", "SBtn_Long_Center",
                                      "SBtn_Long_Bottom", "SBtn_Long_Kintou"};
            for (const char* const* group : {side, vertical})
                for (int i = 0; i < 5; ++i) {
                    QToolButton* b = speedButton(form, group[i]);
                    ASSERT_NE(b, nullptr);
                    EXPECT_EQ(b->size(), QSize(33, 33)) << group[i];
                    EXPECT_FALSE(b->icon().isNull()) << group[i];
                    EXPECT_EQ(b->isChecked(), i == 0) << group[i];
                }
            QStringList labels;
            for (QLabel* label : form.findChildren<QLabel*>())
                labels << label->text();
            for (const char* text : {"水平位置合わせ", "垂直位置合わせ", "変更なし", "左寄せ",
                                     "中央寄せ", "右寄せ", "均等配置", "上寄せ", "下寄せ"})
                EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
            // A second click in a group replaces the first choice.
            mouseClick(speedButton(form, "SBtn_Side_Left"), QPoint(16, 16));
            mouseClick(speedButton(form, "SBtn_Side_Right"), QPoint(16, 16));
            EXPECT_FALSE(speedButton(form, "SBtn_Side_Left")->isChecked());
            EXPECT_FALSE(speedButton(form, "SBtn_Side_Nothing")->isChecked());
            mouseClick(speedButton(form, "SBtn_Long_Bottom"), QPoint(16, 16));
            clickButton(form, QStringLiteral("OK"));
        },
        &objects.list);
    EXPECT_EQ(result, kModuleTrue);
    // Right edges at 120, bottom edges at 100.
    EXPECT_EQ(objects.positions(), (std::vector<QPoint>{{70, 90}, {100, 90}, {110, 90}}));
}

TEST(DlgPackPosition, CancelOrNothingToDoMovesNothing) {
    struct Case {
        const char* what;
        std::function<void(QDialog&)> answer;
    } cases[] = {
        {"cancel after a choice",
         [](QDialog& f) {
             speedButton(f, "SBtn_Side_Left")->click();
             clickButton(f, QStringLiteral("キャンセル"));
         }},
        {"Esc after a choice",
         [](QDialog& f) {
             speedButton(f, "SBtn_Long_Top")->click();
             pressKey(f, Qt::Key_Escape);
         }},
        {"close box", [](QDialog& f) { f.close(); }},
        {"OK with no change chosen", [](QDialog& f) { pressKey(f, Qt::Key_Return); }},
        {"OK with distribute on two",
         [](QDialog& f) {
             speedButton(f, "SBtn_Side_Kintou")->click();
             clickButton(f, QStringLiteral("OK"));
         }},
    };
    for (const Case& c : cases) {
        Objects objects({{10, 0, 50, 10}, {100, 30, 20, 10}});
        const std::vector<QPoint> before = objects.positions();
        const int16_t result =
            runDialog<PositionEditDlgFn>(dlgpack::kPositionEditDlg, c.answer, &objects.list);
        EXPECT_EQ(result, kModuleFalse) << c.what;
        EXPECT_EQ(objects.positions(), before) << c.what;
    }
}

TEST(DlgPackPosition, EmptyListShowsNoForm) {
    ModuleCall<PositionEditDlgFn> call(kModule, dlgpack::kPositionEditDlg);
    ASSERT_TRUE(call);
    FormDriver driver([](QDialog& form) { form.reject(); });
    std::vector<TPriBase*> empty;
    EXPECT_EQ(call.fn()(&empty), kModuleFalse);
    EXPECT_EQ(call.fn()(nullptr), kModuleFalse);
    QApplication::processEvents();
    EXPECT_FALSE(driver.drove());
}

} // namespace

// ---- RecordSettingDlg -------------------------------------------------------

namespace {

struct RecordCall {
    int16_t result;
    int32_t mode;
    OutBuffer main, detail;
};

RecordCall recordSetting(int32_t mode, const QString& mainIn, const QString& detailIn, int32_t size,
                         std::function<void(QDialog&)> drive) {
    RecordCall r{0, mode, OutBuffer(size), OutBuffer(size)};
    r.result = runDialog<RecordSettingDlgFn>(dlgpack::kRecordSettingDlg, std::move(drive),
                                             sjis(mainIn).constData(), sjis(detailIn).constData(),
                                             r.main.data(), r.detail.data(), size, &r.mode);
    return r;
}

QRadioButton* modeButton(QDialog& form, int mode) {
    return form.findChild<QRadioButton*>(QStringLiteral("Radio_Mode%1").arg(mode));
}

// The mode whose line is chosen; -1 for none.
int shownMode(QDialog& form) {
    for (int m = 0; m < 6; ++m)
        if (modeButton(form, m) && modeButton(form, m)->isChecked()) return m;
    return -1;
}

void chooseMode(QDialog& form, int mode) {
    ASSERT_TRUE(modeButton(form, mode)) << mode;
    modeButton(form, mode)->click();
}

bool enabled(QDialog& form, const char* name) {
    QWidget* w = form.findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w && w->isEnabled();
}

} // namespace

// ---- SetTemplateNumDlg ----------------------------------------------------

namespace {

QWidget* named(QDialog& form, const char* name) {
    auto* w = form.findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void touchFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(DlgPackRecordSetting, EnablesTheFileBoxesByMode) {
    struct Case {
        int32_t given;
        int shown;
        bool main, detail;
    } cases[] = {{0, 0, false, false}, {1, 1, true, true}, {2, 2, true, false},
                 {3, 3, true, false},  {4, 4, true, true}, {5, 5, true, false},
                 {7, 1, true, true},   {-1, 1, true, true}};
    for (const Case& c : cases) {
        recordSetting(c.given, {}, {}, 64, [&](QDialog& form) {
            EXPECT_EQ(shownMode(form), c.shown) << c.given;
            ASSERT_TRUE(modeButton(form, c.shown));
            EXPECT_TRUE(modeButton(form, c.shown)
                            ->text()
                            .startsWith(QStringLiteral("印刷モード") + QChar(0xFF10 + c.shown)));
            EXPECT_EQ(enabled(form, "Edt_MainFile"), c.main) << c.given;
            EXPECT_EQ(enabled(form, "BitBtn_Main"), c.main) << c.given;
            EXPECT_EQ(enabled(form, "Edt_MeisaiFile"), c.detail) << c.given;
            EXPECT_EQ(enabled(form, "BitBtn_Meisai"), c.detail) << c.given;
            clickButton(form, QStringLiteral("キャンセル"));
        });
    }
    // Switching from 2 to 4 enables the detail file again.
    recordSetting(2, {}, {}, 64, [](QDialog& form) {
        EXPECT_FALSE(enabled(form, "Edt_MeisaiFile"));
        chooseMode(form, 4);
        EXPECT_TRUE(enabled(form, "Edt_MeisaiFile"));
        clickButton(form, QStringLiteral("キャンセル"));
    });
}

TEST(DlgPackRecordSetting, AnswersTheModeAndTypedNamesOnlyWhenTheyFit) {
    const QString typed = QStringLiteral("名簿2026.csv");
    struct Case {
        int32_t size;
        const char* button;
        int16_t result;
    } cases[] = {{64, "OK", kModuleTrue},
                 {int32_t(sjis(typed).size()), "OK", kModuleFalse},
                 {64, "キャンセル", kModuleFalse}};
    for (const Case& c : cases) {
        const RecordCall r = recordSetting(
            1, QStringLiteral("古い.csv"), QStringLiteral("明細.tab"), c.size, [&](QDialog& form) {
                auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edt_MainFile"));
                ASSERT_TRUE(edit);
                EXPECT_EQ(edit->text(), QStringLiteral("古い.csv"));
                edit->selectAll();
                typeJapanese(*edit, typed);
                chooseMode(form, 4);
                clickButton(form, QString::fromUtf8(c.button));
            });
        EXPECT_EQ(r.result, c.result) << c.size << c.button;
        if (c.result == kModuleTrue) {
            EXPECT_EQ(r.mode, 4);
            EXPECT_EQ(r.main.text(), sjis(typed));
            EXPECT_EQ(r.detail.text(), sjis(QStringLiteral("明細.tab")));
        } else {
            EXPECT_EQ(r.mode, 1);
            EXPECT_TRUE(r.main.untouched());
            EXPECT_TRUE(r.detail.untouched());
        }
    }
}

// The form says what it is and what each mode prints: one line and one
// picture a mode, pictures that differ where the modes do.
TEST(DlgPackRecordSetting, ExplainsEveryModeInALineAndAPicture) {
    recordSetting(3, {}, {}, 64, [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("印刷レコード設定"));
        QList<QImage> pictures;
        for (int m = 0; m < 6; ++m) {
            SCOPED_TRACE(m);
            ASSERT_TRUE(modeButton(form, m));
            EXPECT_FALSE(modeButton(form, m)->text().contains(QLatin1Char('\n')));
            EXPECT_GT(modeButton(form, m)->text().size(), 12);
            auto* picture = form.findChild<QLabel*>(QStringLiteral("Picture_Mode%1").arg(m));
            ASSERT_TRUE(picture);
            const QImage img = picture->pixmap().toImage();
            ASSERT_FALSE(img.isNull());
            EXPECT_LE(img.width(), 120);
            pictures << img;
        }
        // Mode 5 prints as mode 2 does; every other pair looks different.
        EXPECT_EQ(pictures[2], pictures[5]);
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b)
                if (!(a == 2 && b == 5)) {
                    EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
                }
        clickButton(form, QStringLiteral("キャンセル"));
    });
}

// The newer export: names cross whole, however long and whatever their
// characters; the program decides whether its document keeps them.
TEST(DlgPackRecordSetting, TheNewerExportAnswersWholeNames) {
    const QString longPath =
        QStringLiteral("/home/山田/") + QString(300, QChar(0x540D)) + QStringLiteral("/名簿.csv");
    for (const bool ok : {true, false}) {
        TRecordSettings s;
        s.Mode = 1;
        s.MainFile = QStringLiteral("古い.csv");
        s.DetailFile = QStringLiteral("明細.tab");
        const int16_t r = runDialog<RecordSettingDlgExFn>(
            dlgpack::kRecordSettingDlgEx,
            [&](QDialog& form) {
                auto* main = form.findChild<QLineEdit*>(QStringLiteral("Edt_MainFile"));
                ASSERT_TRUE(main);
                EXPECT_EQ(main->text(), QStringLiteral("古い.csv"));
                main->selectAll();
                typeJapanese(*main, longPath + QStringLiteral("주"));
                chooseMode(form, 3);
                clickButton(form, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"));
            },
            &s);
        EXPECT_EQ(r, ok ? kModuleTrue : kModuleFalse);
        EXPECT_EQ(s.Mode, ok ? 3 : 1);
        EXPECT_EQ(s.MainFile, ok ? longPath + QStringLiteral("주") : QStringLiteral("古い.csv"));
        EXPECT_EQ(s.DetailFile, QStringLiteral("明細.tab"));
    }
}

// Files are chosen from anywhere, of every record file kind; the older
// export keeps only the name, the newer one the whole path.
TEST(DlgPackRecordSetting, TheFileDialogTakesEveryRecordFileFromAnywhere) {
    QTemporaryDir dir;
    touchFile(dir.filePath(QStringLiteral("どこか/名簿.xlsx")));
    const QString chosen = dir.filePath(QStringLiteral("どこか/名簿.xlsx"));
    for (const bool namesOnly : {false, true}) {
        dlgpack::TfrmRecordSetDialog form;
        form.SetRecordFolder(dir.path());
        form.SetNamesOnly(namesOnly);
        form.SetPrintMode(3);
        FormDriver files([&](QDialog& d) {
            auto* fd = qobject_cast<QFileDialog*>(&d);
            ASSERT_TRUE(fd);
            EXPECT_EQ(QDir(fd->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
            // The first filter, the one shown, takes every kind the reader
            // takes; the last takes anything.
            const QStringList filters = fd->nameFilters();
            ASSERT_GE(filters.size(), 2);
            EXPECT_TRUE(filters.first().startsWith(QStringLiteral("レコードファイル (")));
            for (const char* kind : {"csv", "tab", "tsv", "txt", "xlsx", "ods", "vcf"})
                EXPECT_TRUE(filters.first().contains(QStringLiteral("*.%1").arg(QLatin1String(kind))))
                    << kind;
            EXPECT_EQ(filters.last(), QStringLiteral("すべてのファイル (*)"));
            fd->selectFile(chosen);
            QMetaObject::invokeMethod(fd, "accept");
        });
        form.findChild<QPushButton*>(QStringLiteral("BitBtn_Main"))->click();
        EXPECT_TRUE(files.drove());
        EXPECT_EQ(form.MainFile(), namesOnly ? QStringLiteral("名簿.xlsx") : chosen);
        EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Edt_MainFile"))->text(),
                  form.MainFile());
    }
}

TEST(DlgPackTemplateNum, NewDocumentChoiceReturnsAnEmptyPathAndKeepsTheCategory) {
    int32_t category = -1;
    OutBuffer out(260);
    const int16_t result = runDialog<SetTemplateNumDlgFn>(
        dlgpack::kSetTemplateNumDlg,
        [](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("テンプレート選択"));
            EXPECT_EQ(form.size(), QSize(400, 228));
            auto* first = qobject_cast<QPushButton*>(named(form, "BitBtn_Template"));
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->text(), QStringLiteral("新規で作成する"));
            // No history given: nothing to open from it.
            EXPECT_FALSE(named(form, "BitBtn_History")->isEnabled());
            first->click();
        },
        nullptr, &category, out.data(), out.size());
    EXPECT_EQ(result, kModuleTrue);
    EXPECT_EQ(out.text(), QByteArray());
    EXPECT_EQ(category, -1);
}

TEST(DlgPackTemplateNum, CategoryMinusTwoOpensOnTheNumberPageAndBackCancels) {
    int32_t category = -2;
    OutBuffer out(260);
    const int16_t result = runDialog<SetTemplateNumDlgFn>(
        dlgpack::kSetTemplateNumDlg,
        [](QDialog& form) {
            EXPECT_EQ(form.size(), QSize(395, 300));
            EXPECT_TRUE(named(form, "Edt_Template")->isVisible());
            EXPECT_FALSE(named(form, "RadioButton2")->isVisible());
            EXPECT_FALSE(named(form, "BitBtn_Template")->isVisible());
            auto* back = qobject_cast<QPushButton*>(named(form, "Button_Back"));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->text(), QStringLiteral("キャンセル"));
            back->click();
        },
        nullptr, &category, out.data(), out.size());
    EXPECT_EQ(result, kModuleFalse);
    EXPECT_TRUE(out.untouched());
    EXPECT_EQ(category, -2);
}

TEST(DlgPackTemplateNum, HistoryListsOnlyDocumentsThatExistAndOpensTheChosenOne) {
    QTemporaryDir dir;
    const QString database = dir.filePath("history.sqlite");
    const QString kept = dir.filePath("docs/b123456_家族.tda");
    const QString other = dir.filePath("docs/旅行.tda");
    touchFile(kept);
    touchFile(other);
    {
        HistoryDb db(database);
        ASSERT_TRUE(db.record({"2027/01/01", "", "旅行", other}));
        ASSERT_TRUE(db.record({"2027/01/02", "c1", "消した", dir.filePath("docs/gone.tda")}));
        ASSERT_TRUE(db.record({"2027/01/03", "b123456", "家族", kept}));
    }
    int32_t category = 0;
    OutBuffer out(1024);
    const QByteArray name = sjis(database);
    const int16_t result = runDialog<SetTemplateNumDlgFn>(
        dlgpack::kSetTemplateNumDlg,
        [](QDialog& form) {
            auto* history = qobject_cast<QPushButton*>(named(form, "BitBtn_History"));
            ASSERT_TRUE(history && history->isEnabled());
            history->click();
            EXPECT_EQ(form.size(), QSize(500, 480));
            auto* list = form.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("保存日"));
            EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("b123456"));
            EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("家族"));
            QWidget* ok = named(form, "Button_OK");
            EXPECT_FALSE(ok->isEnabled());
            list->setCurrentItem(list->topLevelItem(1));
            EXPECT_TRUE(ok->isEnabled());
            qobject_cast<QPushButton*>(ok)->click();
        },
        name.constData(), &category, out.data(), out.size());
    EXPECT_EQ(result, kModuleTrue);
    EXPECT_EQ(cp932::decode(out.text()), kept);
    EXPECT_EQ(category, 2);                          // b
}

TEST(DlgPackTemplateNum, AMissingOrDamagedDatabaseIsSaidAndNothingIsShown) {
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.sqlite"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(2048, 'q'));
    bad.close();
    const struct {
        QString database;
        QString message;
    } cases[] = {{dir.filePath("none.sqlite"), QStringLiteral("DBファイルが見つかりません")},
                 {bad.fileName(), QStringLiteral("DBアクセスに失敗しました")}};
    for (const auto& c : cases) {
        int32_t category = 3;
        OutBuffer out(260);
        const QByteArray name = sjis(c.database);
        const int16_t result = runDialog<SetTemplateNumDlgFn>(
            dlgpack::kSetTemplateNumDlg,
            [&](QDialog& box) {
                auto* message = qobject_cast<QMessageBox*>(&box);
                ASSERT_NE(message, nullptr);
                EXPECT_EQ(message->text(), c.message);
                box.accept();
            },
            name.constData(), &category, out.data(), out.size());
        EXPECT_EQ(result, kModuleFalse);
        EXPECT_TRUE(out.untouched());
        EXPECT_EQ(category, 3);
    }
    // The reader leaves a damaged file where it is.
    EXPECT_TRUE(QFile::exists(bad.fileName()));
}

TEST(DlgPackTemplateNum, NumbersAreLookedUpBySixCharactersTemplatesFirst) {
    QTemporaryDir dir;
    const QString templates = dir.filePath("Template"), user = dir.filePath("UserData");
    touchFile(templates + "/a/a12345_wall.tda");
    touchFile(user + "/a/a12345_mine.tda");
    touchFile(user + "/b/b12345_only.tda");
    touchFile(templates + "/1/123456_digits.tda");
    touchFile(templates + "/c/c1.tda");
    touchFile(templates + "/d/d12345_picture.jpg");
    const struct {
        const char* number;
        const char* base;
        const char* found;
    } cases[] = {
        {"a123456", "Template", "Template/a/a12345_wall.tda"}, // seven characters, six compared
        {"a123456", "UserData", "UserData/a/a12345_mine.tda"},
        {"b123450", "Template", ""},
        {"b123450", "UserData", "UserData/b/b12345_only.tda"},
        {"1234567", "Template", "Template/1/123456_digits.tda"},
        {"c1", "Template", ""}, // shorter than six: "c1.tda" is compared, not "c1"
        {"d123456", "Template", ""}, // not a document
        {"", "Template", ""},
    };
    for (const auto& c : cases) {
        const QString found =
            dlgpack::TSetTemplateNumForm::FindNumber(dir.filePath(c.base), QString::fromLatin1(c.number));
        EXPECT_EQ(found, c.found[0] ? dir.filePath(c.found) : QString()) << c.number << " " << c.base;
    }
    EXPECT_EQ(dlgpack::TSetTemplateNumForm::LetterIndex("a1"), 1);
    EXPECT_EQ(dlgpack::TSetTemplateNumForm::LetterIndex("z1"), 26);
    EXPECT_EQ(dlgpack::TSetTemplateNumForm::LetterIndex("1234567"), 0);
    EXPECT_EQ(dlgpack::TSetTemplateNumForm::LetterIndex(""), 0);
}

TEST(DlgPackTemplateNum, OkOnTheNumberPageFindsTheTemplateOrSaysWhy) {
    QTemporaryDir dir;
    const QString previous = applicationFolder();
    setApplicationFolder(dir.path() + "/");
    touchFile(dir.filePath("Template/a/a12345_wall.tda"));
    touchFile(dir.filePath("UserData/a/a12345_mine.tda"));
    {
        dlgpack::TSetTemplateNumForm form(0);
        form.Prepare();
        form.show();
        qobject_cast<QPushButton*>(named(form, "BitBtn_Template"))->click();
        EXPECT_EQ(form.Mode(), 1);
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edt_Template"));
        auto* ok = qobject_cast<QPushButton*>(named(form, "Button_OK"));
        QString said;
        auto answer = [&said](QDialog& box) {
            said = qobject_cast<QMessageBox*>(&box) ? static_cast<QMessageBox&>(box).text() : "";
            box.accept();
        };
        {
            FormDriver driver(answer);
            ok->click(); // nothing typed
        }
        EXPECT_EQ(said, QStringLiteral("テンプレート番号を入力してください"));
        edit->setText("z999999");
        {
            FormDriver driver(answer);
            ok->click();
        }
        EXPECT_EQ(said, QStringLiteral("該当テンプレートが見つかりません"));
        EXPECT_TRUE(form.isVisible());
        edit->setText("a123456");
        ok->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.sFilePath(), dir.filePath("Template/a/a12345_wall.tda"));
        EXPECT_EQ(form.iCategory(), 1);
    }
    setApplicationFolder(previous);
}

TEST(DlgPackTemplateNum, AShippedTemplateIsFoundByTheNumberItsListGivesIt) {
    QTemporaryDir dir;
    const QString previous = applicationFolder();
    setApplicationFolder(dir.path() + "/");
    touchFile(dir.filePath("Template/Hagaki/年賀.tda"));
    touchFile(dir.filePath("Template/A4/壁.tda"));
    {
        QFile list(dir.filePath("Template/numbers.tsv"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("a00001\tA4/壁.tda\nc00003\tHagaki/年賀.tda\nc00004\tHagaki/消えた.tda\n"
                   "c00005\t../outside.tda\n");
    }
    touchFile(dir.filePath("outside.tda"));
    const struct {
        const char* typed;
        const char* found; // empty: not found
        int category;
    } cases[] = {
        {"c00003", "Template/Hagaki/年賀.tda", 3},
        {"A00001", "Template/A4/壁.tda", 1},  // the box takes capitals as small letters
        {"a000011", "Template/A4/壁.tda", 1}, // six characters compared
        {"c0000", "", 0},
        {"c00004", "", 0}, // listed, but the file is gone
        {"c00005", "", 0}, // not below the template folder
        {"b00001", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dlgpack::TSetTemplateNumForm form(0);
        form.Prepare();
        form.show();
        qobject_cast<QPushButton*>(named(form, "BitBtn_Template"))->click();
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edt_Template"));
        // Typed key by key, as the box's lower-casing follows typing.
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        QString said;
        {
            FormDriver driver([&said](QDialog& box) {
                said =
                    qobject_cast<QMessageBox*>(&box) ? static_cast<QMessageBox&>(box).text() : "";
                box.accept();
            });
            qobject_cast<QPushButton*>(named(form, "Button_OK"))->click();
        }
        if (c.found[0]) {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.sFilePath(), dir.filePath(QString::fromUtf8(c.found)));
            EXPECT_EQ(form.iCategory(), c.category);
            EXPECT_TRUE(said.isEmpty());
        } else {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(said, QStringLiteral("該当テンプレートが見つかりません"));
        }
    }
    setApplicationFolder(previous);
}

TEST(DlgPackTemplateNum, EveryPageCanBeCancelled) {
    const struct {
        int category;
        const char* page; // the button that leads to the page, or none
    } cases[] = {{0, nullptr}, {0, "BitBtn_Template"}, {-2, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        dlgpack::TSetTemplateNumForm form(c.category);
        form.Prepare();
        form.show();
        if (c.page) qobject_cast<QPushButton*>(named(form, c.page))->click();
        // The one visible キャンセル, whichever button carries it.
        std::vector<QPushButton*> cancels;
        for (QPushButton* b : form.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == QStringLiteral("キャンセル")) cancels.push_back(b);
        ASSERT_EQ(cancels.size(), 1u);
        // Inside the window and clear of the other buttons.
        EXPECT_TRUE(form.rect().contains(cancels[0]->geometry()));
        for (QPushButton* b : form.findChildren<QPushButton*>()) {
            if (b != cancels[0] && b->isVisible() &&
                b->parentWidget() == cancels[0]->parentWidget()) {
                EXPECT_FALSE(b->geometry().intersects(cancels[0]->geometry()))
                    << b->text().toStdString();
            }
        }
        cancels[0]->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
    }
}
