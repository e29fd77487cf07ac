#include "app/ProgramOptions.h"
#include "platform/OptionTable.h"

#include <QStringList>
#include <array>
#include <gtest/gtest.h>
#include <ostream>

// A failed comparison shows the texts, not their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

constexpr std::array<options::Entry, 3> kSample{{
    {"--short", "", "a help text short enough for one line"},
    {"render", "FILE OUT.png [--zoom N]",
     "draw the page at that zoom into a file; these words run on for long enough that they "
     "cannot stay on one line of seventy-nine columns and have to be wrapped twice or more"},
    {"--from", "PATH", "reads {file} first"},
}};

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.takeLast(), QString()) << "the text ends with a line break";
    return lines;
}

} // namespace

TEST(OptionTableHelp, ShortNamesShareTheirLineAndLongOnesGoAbove) {
    const QStringList lines = linesOf(options::helpList(kSample, {}));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("  --short      a help text short enough for one line"));
    EXPECT_EQ(lines[1], QStringLiteral("  render FILE OUT.png [--zoom N]"));
    EXPECT_TRUE(
        lines[2].startsWith(QString(15, QLatin1Char(' ')) + QStringLiteral("draw the page")));
}

TEST(OptionTableHelp, WrapsWithinTheWidthKeepingEveryWordInOrder) {
    const QStringList lines = linesOf(options::helpList(kSample, {}));
    QStringList words;
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 79) << lines[i].toStdString();
        // Help lines below a name start at column 15, no sooner, no later.
        if (i == 2 || i == 3 || i == 4) {
            EXPECT_TRUE(lines[i].startsWith(QString(15, QLatin1Char(' '))));
            EXPECT_NE(lines[i][15], QLatin1Char(' ')) << lines[i].toStdString();
        }
        if (i >= 2 && !lines[i].startsWith(QStringLiteral("  -")))
            words += lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    EXPECT_EQ(words.join(QLatin1Char(' ')), QString::fromUtf8(kSample[1].help));
}

TEST(OptionTableHelp, FillsPlaceholdersInEveryForm) {
    const options::Values values{{QStringLiteral("{file}"), QStringLiteral("/usr/share/x.cdd")}};
    for (const QString& text :
         {options::helpList(kSample, values), options::roffList(kSample, values),
          options::markdownList(kSample, values)}) {
        EXPECT_FALSE(text.contains(QStringLiteral("{file}"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("/usr/share/x.cdd")) ||
                    text.contains(QStringLiteral("/usr/share/x.cdd").replace('-', "\\-")))
            << text.toStdString();
    }
}

TEST(OptionTableRoff, MarksNamesArgumentsAndOptionsAndEscapesWhatRoffReads) {
    const std::array<options::Entry, 2> entries{{
        {"render", "FILE [--zoom N]", "a back\\slash and a-hyphen"},
        {"--x", "", ".starts with a dot"},
    }};
    EXPECT_EQ(options::roffList(entries, {}),
              QStringLiteral(".TP\n\\fBrender\\fR \\fIFILE\\fR [\\fB\\-\\-zoom\\fR \\fIN\\fR]\n"
                             "a back\\eslash and a\\-hyphen\n"
                             ".TP\n\\fB\\-\\-x\\fR\n\\&.starts with a dot\n"));
    EXPECT_EQ(options::roffSynopsis("tool", entries),
              QStringLiteral("\\fBtool\\fR \\fBrender\\fR \\fIFILE\\fR [\\fB\\-\\-zoom\\fR "
                             "\\fIN\\fR]\n.br\n\\fBtool\\fR \\fB\\-\\-x\\fR\n"));
}

TEST(OptionTableMarkdown, ListsEachEntryOnceWithItsArgument) {
    EXPECT_EQ(options::markdownList(std::span(kSample).subspan(2), {}),
              QStringLiteral("- `--from PATH`: reads {file} first\n"));
    EXPECT_EQ(options::markdownSynopsis("tool", std::span(kSample).first(2)),
              QStringLiteral("    tool --short\n    tool render FILE OUT.png [--zoom N]\n"));
}

TEST(OptionTableBlock, MarkersNameThePartInEachSyntax) {
    EXPECT_EQ(options::block(QStringLiteral("opts"), QStringLiteral("body\n"), true),
              QStringLiteral("<!-- BEGIN opts: scripts/update-docs writes this part from the "
                             "program's option table -->\nbody\n<!-- END opts -->\n"));
    EXPECT_EQ(options::block(QStringLiteral("opts"), QStringLiteral("body\n"), false),
              QStringLiteral(".\\\" BEGIN opts: scripts/update-docs writes this part from the "
                             "program's option table\nbody\n.\\\" END opts\n"));
}

// The program accepts what its table lists, each name of an entry of
// several, the hidden ones, and nothing that merely begins like one.
TEST(ProgramOptions, AcceptsTheTableAndNothingNearIt) {
    struct Case {
        const char* arg;
        bool accepted;
    };
    const Case cases[] = {
        {"--no-splash", true},
        {"-h", true},
        {"--help", true},
        {"--version", true},
        {"--save-and-quit=x", true},
        {"--bench-startup", true},
        {"--bench-startup=wizard", true},
        {"--help-man", true},
        {"--no-splashy", false},
        {"--no-splas", false},
        {"-x", false},
        {"--save-and-quit", false},
        {"-h,", false},
        {"--help, --x", false},
        {"", false},
        {"--", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programoptions::isOption(c.arg), c.accepted) << c.arg;
}
