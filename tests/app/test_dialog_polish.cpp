// What every dialog gets as it is first shown, whichever library made it:
// no minimise or maximise buttons, a message box wide enough for its title,
// and Qt's file dialog speaking Japanese and listing only folders that exist.

#include "app/DialogPolish.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Qt::WindowFlags kMinMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

void writeBytes(const QString& path, int size, char fill = 'x') {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, fill));
}

// The row of the file dialog's list that shows name, as the user reads it.
QStringList shownRow(QFileDialog& dialog, const QString& name) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model()) return {};
    QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() != name) continue;
        QStringList columns;
        for (int c = 0; c < 4; ++c)
            columns << model->index(row, c, root).data().toString();
        return columns;
    }
    return {};
}

} // namespace

TEST(DialogPolish, EveryDialogShowsWithoutMinimiseAndMaximiseButtons) {
    DialogPolish::install();
    constexpr Qt::WindowFlags kChosen = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    struct Case {
        std::unique_ptr<QDialog> dialog;
        bool closeButton;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<QDialog>(), true});
    // Hints without CustomizeWindowHint: the window manager's own buttons.
    cases.push_back({std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                                            Qt::WindowSystemMenuHint | kMinMax),
                     true});
    cases.push_back({std::make_unique<QDialog>(nullptr, Qt::Window), true});
    // A dialog that left out its close button on purpose (the wizard).
    cases.push_back({std::make_unique<QDialog>(nullptr, kChosen), false});
    cases.push_back(
        {std::make_unique<QDialog>(nullptr, kChosen | Qt::WindowMaximizeButtonHint), false});
    cases.push_back(
        {std::make_unique<QMessageBox>(QMessageBox::Information, "Velmora", "保存しました。"),
         true});
    auto files = std::make_unique<QFileDialog>();
    files->setOption(QFileDialog::DontUseNativeDialog, true);
    cases.push_back({std::move(files), true});
    for (size_t i = 0; i < cases.size(); ++i) {
        QDialog& d = *cases[i].dialog;
        SCOPED_TRACE(i);
        d.show();
        ASSERT_TRUE(d.isVisible());
        EXPECT_FALSE(d.windowFlags() & kMinMax);
        EXPECT_EQ(bool(d.windowFlags() & Qt::WindowCloseButtonHint), cases[i].closeButton);
        EXPECT_TRUE(d.windowFlags() & Qt::WindowTitleHint);
        ASSERT_NE(d.windowHandle(), nullptr);
        // What the window manager is told, not only what the widget keeps.
        EXPECT_FALSE(d.windowHandle()->flags() & kMinMax);
        EXPECT_EQ(bool(d.windowHandle()->flags() & Qt::WindowCloseButtonHint),
                  cases[i].closeButton);
        d.hide();
    }
}

TEST(DialogPolish, AMessageBoxWithAShortTextLeavesItsTitleRoom) {
    DialogPolish::install();
    for (const char* title : {"Velmora", "保存", "とても長いタイトルのメッセージボックスです"}) {
        QMessageBox box(QMessageBox::Information, QString::fromUtf8(title),
                        QStringLiteral("保存しました。"));
        box.show();
        const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle());
        EXPECT_GE(box.width(), titleWidth + 140) << title;
        EXPECT_GE(box.width(), 260) << title;
        box.hide();
    }
}

TEST(DialogPolish, TheFileDialogSaysSizesKindsAndDatesInJapanese) {
    DialogPolish::install();
    // As the program runs: Japanese, whatever the system's locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("写真"));
    writeBytes(dir.filePath("カレンダー.tda"), 61);
    writeBytes(dir.filePath("名簿.csv"), 5000);
    writeBytes(dir.filePath("メモ.zzq"), 3 * 1024 * 1024, '\0');
    QFileDialog dialog(nullptr, QStringLiteral("開く"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    const struct {
        const char* name;
        const char* size;
        const char* kind;
    } cases[] = {
        {"写真", "", "フォルダー"},
        {"カレンダー.tda", "61 バイト", "Velmora ドキュメント"},
        {"名簿.csv", "4.9 KB", nullptr}, // the system's name for CSV
        {"メモ.zzq", "3.0 MB", nullptr}, // whatever the system makes of its bytes
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        QStringList row;
        QTRY_VERIFY_WITH_TIMEOUT(!(row = shownRow(dialog, name)).isEmpty(), 5000);
        ASSERT_EQ(row.size(), 4) << c.name;
        EXPECT_EQ(row[1], QString::fromUtf8(c.size)) << c.name;
        if (c.kind) {
            EXPECT_EQ(row[2], QString::fromUtf8(c.kind)) << c.name;
        }
        for (const QString& column : row.mid(1))
            EXPECT_FALSE(column.contains(QRegularExpression("bytes|KiB|MiB|Folder|Unknown|不明")))
                << c.name << " " << column.toStdString();
        const QDateTime modified = QFileInfo(dir.filePath(name)).lastModified();
        EXPECT_EQ(row[3], modified.toString(QStringLiteral("yyyy/MM/dd H:mm"))) << c.name;
    }
    // The kind column is wide enough for the longest kind, not cut short.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const int kind = view->fontMetrics().horizontalAdvance(QStringLiteral("Velmora ドキュメント"));
    QTRY_VERIFY_WITH_TIMEOUT(view->header()->sectionSize(2) >= kind, 5000);
    QLocale::setDefault(before);
}

TEST(DialogPolish, SizesReadAsAJapaneseFileListWritesThem) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 バイト"},
        {61, "61 バイト"},
        {1023, "1,023 バイト"},
        {1024, "1.0 KB"},
        {5000, "4.9 KB"},
        {10 * 1024, "10 KB"},
        {1024 * 1024 - 1, "1,024 KB"},
        {1024 * 1024, "1.0 MB"},
        {3LL << 30, "3.0 GB"},
        {5LL << 40, "5.0 TB"},
        {5LL << 50, "5,120 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogPolish::sizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(DialogPolish, TheFileDialogSidePanelListsOnlyFoldersThatExist) {
    DialogPolish::install();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sozai"));
    const QUrl there = QUrl::fromLocalFile(dir.filePath("sozai"));
    const QUrl gone = QUrl::fromLocalFile(dir.filePath("消えた/sozai"));
    const QUrl goneToo = QUrl::fromLocalFile(dir.filePath("old/sozai"));
    QFileDialog dialog(nullptr, QStringLiteral("開く"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setSidebarUrls({gone, there, goneToo});
    dialog.show();
    EXPECT_EQ(dialog.sidebarUrls(), QList<QUrl>{there});
}
