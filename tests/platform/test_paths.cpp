#include "platform/AppFolder.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// A home folder with its XDG variables, and an application folder; the
// environment and the application folder are put back afterwards.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVars)
            saved_.append(qgetenv(v));
        previousApp_ = applicationFolder();
        home_ = tmp_.path() + "/home";
        QDir().mkpath(home_);
        qputenv("HOME", QFile::encodeName(home_));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_ + "/data"));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home_ + "/state"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp_.path() + "/run"));
        qunsetenv("XDG_DOCUMENTS_DIR");
        QDir().mkpath(tmp_.path() + "/run");
    }
    void TearDown() override {
        setApplicationFolder(previousApp_);
        for (int i = 0; i < int(std::size(kVars)); ++i) {
            if (saved_[i].isNull())
                qunsetenv(kVars[i]);
            else
                qputenv(kVars[i], saved_[i]);
        }
    }

    // An installation as `cmake --install` lays it out below a prefix.
    QString install() {
        const QString prefix = tmp_.path() + "/prefix";
        QDir().mkpath(prefix + "/bin");
        QDir().mkpath(prefix + "/lib/velmora");
        write(prefix + "/share/velmora/settings/outmessage.txt", "x");
        QDir().mkpath(prefix + "/share/velmora/recordfile");
        setApplicationFolder(prefix + "/bin/");
        return prefix;
    }

    static constexpr const char* kVars[] = {
        "HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
        "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR"};
    QTemporaryDir tmp_;
    QString home_;
    QString previousApp_;
    QList<QByteArray> saved_;
};

TEST_F(PathsTest, WritableFolderKeepsEverythingBelowItself) {
    const QString app = tmp_.path() + "/portable/";
    QDir().mkpath(app);
    setApplicationFolder(app);
    EXPECT_EQ(paths::layout(), paths::Layout::Portable);
    EXPECT_EQ(paths::dataFolder(), app);
    EXPECT_EQ(paths::moduleFolder(), app);
    EXPECT_EQ(paths::templateFolder("Meishi"), app + "Template/Meishi");
    EXPECT_EQ(paths::holidayFile(), app + "HolidayList/holiday.dat");
    EXPECT_EQ(paths::messageFile(), app + "settings/outmessage.txt");
    EXPECT_EQ(paths::settingsFile(), app + "settings/settings.ini");
    EXPECT_EQ(paths::printerChoiceFile(), app + "settings/printer.dat");
    EXPECT_EQ(paths::userCardPaperFile(), app + "settings/usercarddata.cdd");
    EXPECT_EQ(paths::historyDatabase(), app + "settings/history.sqlite");
    EXPECT_EQ(paths::documentsFolder(), app + "UserData");
    EXPECT_EQ(paths::recordFileFolders(), QStringList{app + "recordfile/"});
    EXPECT_EQ(paths::fieldFileFolders(), QStringList{app + "fieldfile/"});
    EXPECT_EQ(paths::tempFolder(), app + "temp/");
    EXPECT_EQ(modeOf(app + "temp"), 0700);
    // Nothing of it went to the home folder.
    EXPECT_TRUE(QDir(home_).isEmpty());
}

TEST_F(PathsTest, InstalledProgramReadsThePrefixAndWritesToXdgFolders) {
    const QString prefix = install();
    EXPECT_EQ(paths::layout(), paths::Layout::User);
    EXPECT_EQ(paths::dataFolder(), prefix + "/share/velmora/");
    EXPECT_EQ(paths::moduleFolder(), prefix + "/lib/velmora/");
    EXPECT_EQ(paths::sideImagesFile(), prefix + "/share/velmora/settings/stImage.ims");
    EXPECT_EQ(paths::cardPaperFile(), prefix + "/share/velmora/settings/carddata.cdd");
    EXPECT_EQ(paths::sozaiFolder(), prefix + "/share/velmora/sozai");
    EXPECT_EQ(paths::settingsFile(), home_ + "/config/velmora/settings.ini");
    EXPECT_EQ(paths::userCardPaperFile(), home_ + "/config/velmora/usercarddata.cdd");
    EXPECT_TRUE(QFileInfo(home_ + "/config/velmora").isDir());
    EXPECT_EQ(paths::historyDatabase(), home_ + "/state/velmora/history.sqlite");
    EXPECT_EQ(modeOf(home_ + "/state/velmora"), 0700);
    EXPECT_EQ(paths::documentsFolder(), home_ + "/Documents/Velmora");
    EXPECT_EQ(paths::recordFileFolders(), (QStringList{home_ + "/data/velmora/recordfile/",
                                                       prefix + "/share/velmora/recordfile/"}));
    EXPECT_EQ(paths::fieldFileFolder(), home_ + "/data/velmora/fieldfile/");
    EXPECT_TRUE(QFileInfo(home_ + "/data/velmora/fieldfile").isDir());

    const QString temp = paths::tempFolder();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp.startsWith(tmp_.path() + "/run/velmora-")) << temp.toStdString();
    EXPECT_EQ(modeOf(temp), 0700);
    EXPECT_EQ(paths::tempFolder(), temp);
    // The installation itself got nothing new.
    EXPECT_FALSE(QFileInfo::exists(prefix + "/bin/settings"));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/bin/UserData"));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/share/velmora/settings/settings.ini"));
}

// The user's settings folder holds the history of their documents: only
// they may enter it, whether it is new or was made open before. The
// installation's own folders are left as they are.
TEST_F(PathsTest, TheUsersSettingsFolderIsTheirsAlone) {
    const QString prefix = install();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + "/new/config"));
    EXPECT_EQ(paths::settingsFile(), home_ + "/new/config/velmora/settings.ini");
    EXPECT_EQ(modeOf(home_ + "/new/config/velmora"), 0700);
    EXPECT_EQ(modeOf(home_ + "/new/config"), 0700);

    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + "/config"));
    ASSERT_TRUE(QDir().mkpath(home_ + "/config/velmora"));
    ASSERT_EQ(::chmod(QFile::encodeName(home_ + "/config/velmora").constData(), 0755), 0);
    EXPECT_EQ(paths::settingsFile(), home_ + "/config/velmora/settings.ini");
    EXPECT_EQ(modeOf(home_ + "/config/velmora"), 0700);
    EXPECT_EQ(modeOf(prefix + "/share/velmora/settings"), 0755);

    // A link the user put in its place is theirs to keep as it is.
    const QString elsewhere = home_ + "/dotfiles/velmora";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0750), 0);
    ASSERT_TRUE(QDir().mkpath(home_ + "/linked"));
    ASSERT_TRUE(QFile::link(elsewhere, home_ + "/linked/velmora"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + "/linked"));
    EXPECT_EQ(paths::settingsFile(), home_ + "/linked/velmora/settings.ini");
    EXPECT_EQ(modeOf(elsewhere), 0750);
}

TEST_F(PathsTest, PortableSettingsFolderKeepsItsMode) {
    const QString app = tmp_.path() + "/portable/";
    QDir().mkpath(app + "settings");
    ASSERT_EQ(::chmod(QFile::encodeName(app + "settings").constData(), 0755), 0);
    setApplicationFolder(app);
    EXPECT_EQ(paths::settingsFile(), app + "settings/settings.ini");
    EXPECT_EQ(modeOf(app + "settings"), 0755);
}

TEST_F(PathsTest, DocumentsFolderFollowsTheUserDirsFile) {
    install();
    struct Case {
        QByteArray userDirs; // empty: no user-dirs.dirs
        QByteArray variable;
        QString expected;
    } cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/文書\"\n", "",
         home_ + "/文書/Velmora"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/elsewhere", "/srv/docs/Velmora"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/from/variable", "/from/variable/Velmora"},
        {"", "relative/is/ignored", home_ + "/Documents/Velmora"},
    };
    for (const Case& c : cases) {
        QFile::remove(home_ + "/config/user-dirs.dirs");
        if (!c.userDirs.isEmpty()) write(home_ + "/config/user-dirs.dirs", c.userDirs);
        qputenv("XDG_DOCUMENTS_DIR", c.variable);
        EXPECT_EQ(paths::documentsFolder(), c.expected) << c.userDirs.constData();
    }
}

TEST_F(PathsTest, OldSettingsAreTakenOverOnceAndMoved) {
    const QString prefix = install();
    const QString old = prefix + "/share/velmora/settings/settings.ini";
    write(old, "[Screen]\r\nGridCheck=1\r\n");
    const QString now = paths::settingsFile();
    EXPECT_EQ(readAll(now), QByteArray("[Screen]\r\nGridCheck=1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(old));
    // The user's own file wins from then on, even when an old one turns up.
    write(now, "[Screen]\r\nGridCheck=0\r\n");
    write(old, "stale");
    EXPECT_EQ(readAll(paths::settingsFile()), QByteArray("[Screen]\r\nGridCheck=0\r\n"));
    EXPECT_EQ(readAll(old), QByteArray("stale"));
}

// The history is state: an installed program keeps it in the state folder
// and takes over, once, the one an earlier Velmora kept with the settings.
TEST_F(PathsTest, TheHistoryIsMovedFromTheSettingsFolderToTheStateFolderOnce) {
    install();
    const QString old = home_ + "/config/velmora/history.sqlite";
    const QString now = home_ + "/state/velmora/history.sqlite";
    struct Case {
        const char* what;
        QByteArray oldBytes, nowBytes; // empty: no such file
        QByteArray expectedNow, expectedOld;
    } cases[] = {
        {"only the old one", "old rows", "", "old rows", ""},
        {"both", "old rows", "new rows", "new rows", "old rows"},
        {"only the new one", "", "new rows", "new rows", ""},
    };
    for (const Case& c : cases) {
        QDir(home_ + "/config").removeRecursively();
        QDir(home_ + "/state").removeRecursively();
        if (!c.oldBytes.isEmpty()) write(old, c.oldBytes);
        if (!c.nowBytes.isEmpty()) write(now, c.nowBytes);
        EXPECT_EQ(paths::historyDatabase(), now) << c.what;
        EXPECT_EQ(readAll(now), c.expectedNow) << c.what;
        EXPECT_EQ(QFileInfo::exists(old), !c.expectedOld.isEmpty()) << c.what;
        EXPECT_EQ(readAll(old), c.expectedOld) << c.what;
        EXPECT_EQ(modeOf(home_ + "/state/velmora"), 0700) << c.what;
    }

    // A moved history is the user's alone and keeps its journal beside it.
    QDir(home_ + "/state").removeRecursively();
    write(old, "old rows");
    write(old + "-journal", "journal");
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0644), 0);
    EXPECT_EQ(paths::historyDatabase(), now);
    EXPECT_EQ(modeOf(now), 0600);
    EXPECT_EQ(readAll(now + "-journal"), QByteArray("journal"));
    EXPECT_FALSE(QFileInfo::exists(old + "-journal"));
    // Later calls find it where it is; a new old one is left alone.
    write(old, "stale");
    EXPECT_EQ(paths::historyDatabase(), now);
    EXPECT_EQ(readAll(now), QByteArray("old rows"));
    EXPECT_EQ(readAll(old), QByteArray("stale"));

    // Without XDG_STATE_HOME (or with a relative one) it is the default.
    for (const QByteArray& state : {QByteArray(), QByteArray("relative/state")}) {
        if (state.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", state);
        EXPECT_EQ(paths::historyDatabase(), home_ + "/.local/state/velmora/history.sqlite");
        EXPECT_EQ(modeOf(home_ + "/.local/state/velmora"), 0700);
    }
}

TEST_F(PathsTest, ReadOnlyFolderWithoutInstallationWritesToXdgFolders) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const QString app = tmp_.path() + "/readonly/";
    write(app + "settings/settings.ini", "[MainForm]\r\nToolBar=0\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(app).constData(), 0555), 0);
    setApplicationFolder(app);
    EXPECT_EQ(paths::layout(), paths::Layout::User);
    EXPECT_EQ(paths::dataFolder(), app);
    EXPECT_EQ(paths::moduleFolder(), app);
    EXPECT_EQ(readAll(paths::settingsFile()), QByteArray("[MainForm]\r\nToolBar=0\r\n"));
    EXPECT_EQ(paths::settingsFile(), home_ + "/config/velmora/settings.ini");
    ::chmod(QFile::encodeName(app).constData(), 0755);
}

} // namespace
