// What the settings file takes from the program stays on its own lines: a
// value with line breaks (a folder name may hold them) adds no key.

#include "AppFixture.h"
#include "printing/ui/PrintDialogs.h"

#include "app/IniFile.h"
#include "app/MainWindow.h"
#include "canvas/PictureFileDialog.h"
#include "canvas/PriPaint.h"
#include "objects/EncodedPicture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AppSettingsFile, LineBreaksInWhatIsWrittenAddNoKeysOrSections) {
    struct Case {
        QString section, key, value;
        QString readsBack; // under the one-line names
    } cases[] = {
        {"Folders", "Picture", "/home/u/a\n[Screen]\nGridCheck=1",
         "/home/u/a [Screen] GridCheck=1"},
        {"Folders", "Picture", "/x\r\nInjected=1\r", "/x  Injected=1"},
        {"Folders", "Picture\nInjected", "2", "2"},
        {"Folders]\n[Screen", "GridCheck", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        IniFile ini;
        ini.writeInt("Screen", "FontSize", 11);
        ini.writeString(c.section, c.key, c.value);
        ASSERT_TRUE(ini.save(path));

        IniFile back;
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(back.readInt("Screen", "GridCheck", -1), -1);
        EXPECT_EQ(back.readString("Folders", "Injected", "none"), "none");
        EXPECT_EQ(back.readInt("Screen", "FontSize", -1), 11);
        const auto oneLine = [](QString s) { return s.replace('\r', ' ').replace('\n', ' '); };
        EXPECT_EQ(back.readString(oneLine(c.section), oneLine(c.key), "none"), c.readsBack);
        // This session sees it on one line too.
        EXPECT_EQ(ini.readString(oneLine(c.section), oneLine(c.key), "none").trimmed(),
                  c.readsBack);
        // Three sections' worth of lines: two headers, two keys, two blank.
        EXPECT_EQ(readAll(path).count('\n'), 6) << readAll(path).toStdString();
    }
}

// The window writes the last picture folder into the settings when it
// closes; a name with a line break must not set the picture memory (a key
// the window reads but never writes) for the next start.
TEST(AppSettingsFile, APictureFolderWithALineBreakSetsNothingElse) {
    const int64_t budget = pictureCache::budget();
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm::StartOptions start;
    start.interactive = false;
    start.choice = 1;
    start.file = t;
    start.year = 2027;
    start.month = 1;
    {
        TPrintMainForm w;
        ASSERT_TRUE(w.Start(start));
        picturedialog::setLastFolder(QStringLiteral("/tmp/写真\n[Picture]\nCacheMB=16"));
    }
    picturedialog::setLastFolder(QString());
    EXPECT_FALSE(readAll(TPrintMainForm::SettingsPath()).contains("\nCacheMB="))
        << readAll(TPrintMainForm::SettingsPath()).toStdString();
    {
        TPrintMainForm again;
        ASSERT_TRUE(again.Start(start));
        EXPECT_EQ(pictureCache::budget(), pictureCache::kDefaultBudgetBytes);
    }
    pictureCache::setBudget(budget);
}

// The folder of the last PDF file comes back at the next start.
TEST(AppSettingsFile, TheLastPdfFolderIsKeptForTheNextStart) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    QTemporaryDir pdfs;
    TPrintMainForm::StartOptions start;
    start.interactive = false;
    start.choice = 1;
    start.file = t;
    start.year = 2027;
    start.month = 1;
    {
        TPrintMainForm w;
        ASSERT_TRUE(w.Start(start));
        setLastPdfFolder(pdfs.path());
    }
    setLastPdfFolder(QString());
    {
        TPrintMainForm again;
        ASSERT_TRUE(again.Start(start));
        EXPECT_EQ(lastPdfFolder(), pdfs.path());
    }
    setLastPdfFolder(QString());
}
