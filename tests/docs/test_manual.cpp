// The user's guide as the build makes it: every link leads to a page and a
// heading that are there, every picture is there and was taken by the
// build, and no picture is left over from an older guide.

#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString builtManual() {
    return applicationFolder() + QStringLiteral("manual/");
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The values of every ATTRIBUTE="..." in HTML.
QStringList attributes(const QString& html, const QString& attribute) {
    QStringList values;
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(attribute),
                                QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(html); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

// The pages of the guide: index.html and every page a link reaches.
QStringList pages() {
    QStringList found{QStringLiteral("index.html")};
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QString html = readAll(builtManual() + found[i]);
        for (const QString& href : attributes(html, QStringLiteral("href"))) {
            const QString file = QUrl(href).path();
            if (!file.isEmpty() && file.endsWith(QStringLiteral(".html")) && !found.contains(file))
                found << file;
        }
    }
    return found;
}

// A link's place: the page and the heading it names, each there. Anything
// with a scheme (a web address) is no file of the guide and is left alone.
QString brokenLink(const QString& page, const QString& href) {
    const QUrl url(href);
    if (!url.scheme().isEmpty()) return QString();
    const QString file = url.path().isEmpty() ? page : url.path();
    const QString target = readAll(builtManual() + file);
    if (target.isEmpty()) return QStringLiteral("%1: %2 leads to no page").arg(page, href);
    if (url.hasFragment() && !attributes(target, QStringLiteral("id")).contains(url.fragment()) &&
        !attributes(target, QStringLiteral("name")).contains(url.fragment()))
        return QStringLiteral("%1: %2 leads to no heading of %3").arg(page, href, file);
    return QString();
}

} // namespace

TEST(Manual, EveryLinkLeadsToAPageAndHeadingThatAreThere) {
    const QStringList all = pages();
    ASSERT_FALSE(readAll(builtManual() + "index.html").isEmpty())
        << "no guide in " << builtManual().toStdString();
    int links = 0;
    for (const QString& page : all)
        for (const QString& href :
             attributes(readAll(builtManual() + page), QStringLiteral("href"))) {
            ++links;
            const QString broken = brokenLink(page, href);
            EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
        }
    EXPECT_GT(links, 0) << "the guide has no contents list";
}

// The check itself finds what it is for: a page or a heading that is not
// there.
TEST(Manual, ALinkToNothingIsFound) {
    EXPECT_FALSE(brokenLink("index.html", "#no-such-heading").isEmpty());
    EXPECT_FALSE(brokenLink("index.html", "missing.html").isEmpty());
    EXPECT_FALSE(brokenLink("index.html", "index.html#no-such-heading").isEmpty());
    EXPECT_TRUE(brokenLink("index.html", "https://example.org/").isEmpty());
}

TEST(Manual, EveryPictureIsThereAndNoneIsLeftOver) {
    QSet<QString> shown;
    for (const QString& page : pages())
        for (const QString& src :
             attributes(readAll(builtManual() + page), QStringLiteral("src"))) {
            shown.insert(QDir::cleanPath(src));
            const QImage picture(builtManual() + src);
            ASSERT_FALSE(picture.isNull())
                << page.toStdString() << ": " << src.toStdString() << " is no picture";
            // Taken from a real window: a few hundred pixels, not one colour.
            EXPECT_GE(picture.width(), 200) << src.toStdString();
            EXPECT_GE(picture.height(), 150) << src.toStdString();
            QSet<QRgb> colours;
            for (int y = 0; y < picture.height(); y += 7)
                for (int x = 0; x < picture.width(); x += 7)
                    colours.insert(picture.pixel(x, y));
            EXPECT_GT(colours.size(), 8) << src.toStdString() << " is blank";
        }
    ASSERT_FALSE(shown.isEmpty());
    for (const QFileInfo& file :
         QDir(builtManual() + "images").entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        EXPECT_TRUE(shown.contains("images/" + file.fileName()))
            << "images/" << file.fileName().toStdString() << " is in no page";
}

// The guide the build shows is the one in the sources.
TEST(Manual, TheBuiltPagesAreTheSources) {
    for (const QString& page : pages())
        EXPECT_EQ(readAll(builtManual() + page),
                  readAll(QStringLiteral(VELMORA_SOURCE_DIR "/manual/") + page))
            << page.toStdString();
}
