// The list of the shipped templates' numbers: what a line must be to count,
// and how a number and a template find each other.

#include "platform/TemplateNumbers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(TemplateNumbers, OnlyWellFormedLinesBelowTheFolderCount) {
    QTemporaryDir dir;
    write(dir.filePath("numbers.tsv"),
          "a00001\tA4/壁掛け.tda\r\n" // CR LF line ends
          "b00002\tA5/卓上.tda\n"
          "\n"
          "# c00001\tHagaki/x.tda\n"      // no number
          "c1\tHagaki/short.tda\n"        // too short
          "C00003\tHagaki/upper.tda\n"    // numbers are small letters
          "c00004 Hagaki/spaces.tda\n"    // no tab
          "c00005\t/etc/passwd.tda\n"     // absolute
          "c00006\t../outside.tda\n"      // above the folder
          "c00007\tHagaki/../../up.tda\n" // above it in a roundabout way
          "c00008\tHagaki/picture.jpg\n"  // no document
          "e00009\tMeishi/名刺.tda");     // no line end at the end
    QString error;
    const std::vector<TemplateNumber> list = templatenumbers::read(dir.path(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(list.size(), 3u);
    const std::pair<const char*, const char*> expected[] = {
        {"a00001", "A4/壁掛け.tda"}, {"b00002", "A5/卓上.tda"}, {"e00009", "Meishi/名刺.tda"}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].Number, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(list[i].Template, QString::fromUtf8(expected[i].second));
    }
}

TEST(TemplateNumbers, ANumberAndItsTemplateFindEachOther) {
    QTemporaryDir dir;
    write(dir.filePath("numbers.tsv"),
          "a00001\tA4/one.tda\na00002\tA4/gone.tda\nc00001\tHagaki/two.tda\n");
    write(dir.filePath("A4/one.tda"), "x");
    write(dir.filePath("Hagaki/two.tda"), "x");
    const std::vector<TemplateNumber> list = templatenumbers::read(dir.path());
    const struct {
        const char* number;
        const char* found;
    } cases[] = {
        {"a00001", "A4/one.tda"},
        {"A00001", "A4/one.tda"},
        {"a000019", "A4/one.tda"},
        {"c00001", "Hagaki/two.tda"},
        {"a00002", ""}, // listed, file gone
        {"a0000", ""},
        {"", ""},
        {"b00001", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(templatenumbers::find(list, dir.path(), QString::fromLatin1(c.number)),
                  c.found[0] ? QDir(dir.path()).filePath(QString::fromUtf8(c.found)) : QString())
            << c.number;
    EXPECT_EQ(templatenumbers::numberOf(list, dir.path(), dir.filePath("A4/one.tda")), "a00001");
    EXPECT_EQ(
        templatenumbers::numberOf(list, dir.path() + "/", dir.filePath("Hagaki/../Hagaki/two.tda")),
        "c00001");
    EXPECT_EQ(templatenumbers::numberOf(list, dir.path(), dir.filePath("A4/other.tda")), "");
}

TEST(TemplateNumbers, NoListIsAnEmptyOneAndAListThatIsNoFileIsRefused) {
    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(templatenumbers::read(dir.path(), &error).empty());
    EXPECT_TRUE(error.isEmpty());
    // A folder or a pipe in its place: said, never waited on.
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkdir("numbers.tsv"));
    EXPECT_TRUE(templatenumbers::read(other.path(), &error).empty());
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
    QTemporaryDir piped;
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped.filePath("numbers.tsv")).constData(), 0600), 0);
    error.clear();
    EXPECT_TRUE(templatenumbers::read(piped.path(), &error).empty());
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
}
