// What the settings file takes from the program stays on its own lines: a
// value with line breaks (a folder name may hold them) adds no key.

#include "AppFixture.h"
#include "printing/ui/PrintDialogs.h"
#include "FormDriver.h"

#include "app/IniFile.h"
#include "app/MainWindow.h"
#include "canvas/PictureFileDialog.h"
#include "canvas/PriPaint.h"
#include "objects/EncodedPicture.h"

#include <QFile>
#include <QLineEdit>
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

// The sender typed on the settings dialog's 差出人 page is what every
// document's sender fields get at once, and the next start reads it back
// from the settings file; a line break typed into it stays on its line.
TEST(AppSettingsFile, TheSenderIsSetOnceAndKeptForTheNextStart) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm::StartOptions start;
    start.interactive = false;
    start.choice = 1;
    start.file = t;
    start.year = 2027;
    start.month = 1;
    const std::vector<std::pair<const char*, QString>> typed = {
        {"SenderPostal", " 100-0001 "},      {"SenderAddress1", "東京都千代田区千代田1-1"},
        {"SenderAddress2", "千代田ビル3階"}, {"SenderName", "山田 太郎"},
        {"SenderJointName", "花子"},         {"SenderPhone", "03-1234-5678\n[Screen]"},
    };
    {
        TPrintMainForm w;
        ASSERT_TRUE(w.Start(start));
        FormDriver driver([&](QDialog& d) {
            for (const auto& [name, text] : typed) {
                auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
                ASSERT_NE(edit, nullptr) << name;
                edit->setText(text);
            }
            d.accept();
        });
        w.EditSettings();
        EXPECT_TRUE(driver.drove());
        const TSenderLookup& lookup = w.Canvas()->Core().SenderLookup();
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup(sender::kPostal), QStringLiteral("100-0001"));
        EXPECT_EQ(lookup(sender::kName), QStringLiteral("山田 太郎"));
        EXPECT_EQ(lookup(sender::kJointName), QStringLiteral("花子"));
        // No sender category: nothing.
        EXPECT_EQ(lookup(-1), QString());
    }
    EXPECT_TRUE(readAll(TPrintMainForm::SettingsPath()).contains("[Sender]"));
    TPrintMainForm again;
    ASSERT_TRUE(again.Start(start));
    const TSenderSettings& s = again.Sender();
    EXPECT_EQ(s.Postal, QStringLiteral("100-0001"));
    EXPECT_EQ(s.Address1, QStringLiteral("東京都千代田区千代田1-1"));
    EXPECT_EQ(s.Address2, QStringLiteral("千代田ビル3階"));
    EXPECT_EQ(s.Name, QStringLiteral("山田 太郎"));
    EXPECT_EQ(s.JointName, QStringLiteral("花子"));
    EXPECT_EQ(s.Phone, QStringLiteral("03-1234-5678 [Screen]"));
    EXPECT_EQ(again.Canvas()->Core().SenderLookup()(sender::kAddress2),
              QStringLiteral("千代田ビル3階"));
}
