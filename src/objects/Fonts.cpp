#include "objects/Fonts.h"

#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Limits.h"

#include <QFile>
#include <QFontDatabase>

namespace {

// The usual faces of Japanese documents and what stands in for them.
const struct {
    const char16_t* face;
    const char* family;
} kBuiltIn[] = {
    {u"ＭＳ Ｐゴシック", "IPAPGothic"}, {u"ＭＳ ゴシック", "IPAGothic"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},     {u"ＭＳ 明朝", "IPAMincho"},
    {u"MS PGothic", "IPAPGothic"},      {u"MS Gothic", "IPAGothic"},
    {u"MS PMincho", "IPAPMincho"},      {u"MS Mincho", "IPAMincho"},
    {u"MS UI Gothic", "IPAPGothic"},    {u"メイリオ", "IPAPGothic"},
    {u"Meiryo", "IPAPGothic"},          {u"Meiryo UI", "IPAPGothic"},
    {u"ＭＳ Ｐゴシック体", "IPAPGothic"}, {u"游ゴシック", "IPAPGothic"},
    {u"游明朝", "IPAPMincho"},          {u"HGｺﾞｼｯｸM", "IPAGothic"},
    {u"HG丸ｺﾞｼｯｸM-PRO", "IPAPGothic"},  {u"HG正楷書体-PRO", "IPAPMincho"},
    {u"HG明朝E", "IPAMincho"},          {u"HG行書体", "IPAPMincho"},
};

QString stripVertical(const QString& face) {
    return face.startsWith(QLatin1Char('@')) ? face.mid(1) : face;
}

} // namespace

FontResolver& FontResolver::instance() {
    static FontResolver r;
    return r;
}

FontResolver::FontResolver() {
    for (const auto& e : kBuiltIn)
        aliases_.insert(QString::fromUtf16(e.face), QString::fromLatin1(e.family));
}

bool FontResolver::installed(const QString& family) {
    auto it = installedCache_.constFind(family);
    if (it != installedCache_.constEnd()) return *it;
    bool found = false;
    // Qt names a family that several foundries make once per foundry
    // ("Nimbus Sans [urw]"); the plain name is the family all the same.
    for (const QString& f : QFontDatabase::families())
        if (f.compare(family, Qt::CaseInsensitive) == 0 ||
            withoutFoundry(f).compare(family, Qt::CaseInsensitive) == 0) {
            found = true;
            break;
        }
    installedCache_.insert(family, found);
    return found;
}

void FontResolver::addAlias(const QString& face, const QString& family) {
    aliases_.insert(stripVertical(face), family);
    resolved_.clear();
    ++generation_;
}

QList<QPair<QString, QString>> FontResolver::parseAliases(const QByteArray& bytes) {
    QList<QPair<QString, QString>> out;
    const QString text = cp932::decodeText(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        out.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return out;
}

bool FontResolver::loadAliases(const QString& path) {
    QByteArray bytes;
    if (!limits::readWholeFile(path, limits::kMaxAliasFileBytes, bytes, nullptr)) return false;
    for (const auto& [face, family] : parseAliases(bytes))
        addAlias(face, family);
    return true;
}

QString FontResolver::family(const QString& faceName) {
    if (!loaded_) {
        loaded_ = true;
        loadAliases(paths::fontAliasFile());
    }
    const QString face = stripVertical(faceName);
    auto it = resolved_.constFind(face);
    if (it != resolved_.constEnd()) return *it;
    QString result;
    auto alias = aliases_.constFind(face);
    if (alias != aliases_.constEnd() && installed(*alias))
        result = *alias;
    else if (!face.isEmpty() && installed(face))
        result = face;
    else
        result = fallbackFamily();
    resolved_.insert(face, result);
    return result;
}

QFont documentFont(const QString& faceName, int pixelSize, bool bold, bool italic) {
    const QString family = FontResolver::instance().family(faceName);
    QFont font(family);
    // Glyphs the face lacks come from the Japanese fallback, never from an
    // arbitrary font of the system.
    if (family != FontResolver::fallbackFamily())
        font.setFamilies({family, FontResolver::fallbackFamily()});
    // Sizes come from documents; a damaged one must not ask for a glyph
    // cache the size of a house.
    font.setPixelSize(std::clamp(pixelSize, 1, 20000));
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferDefault);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QStringList FontResolver::aliasFaces() {
    family(QString()); // loads the user's table on first use
    QStringList faces;
    for (auto it = aliases_.cbegin(); it != aliases_.cend(); ++it)
        if (installed(it.value())) faces << it.key();
    faces.sort();
    return faces;
}

QString FontResolver::displayName(const QString& faceName) {
    const QString drawn = family(faceName);
    if (drawn == stripVertical(faceName)) return faceName;
    return faceName + QString::fromUtf16(kArrow) + drawn;
}

QString FontResolver::faceOf(const QString& displayName) {
    const qsizetype at = displayName.indexOf(QString::fromUtf16(kArrow));
    return at < 0 ? displayName : displayName.left(at);
}

QString FontResolver::withoutFoundry(const QString& family) {
    const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
    if (open > 0 && family.endsWith(QLatin1Char(']'))) return family.left(open);
    return family;
}
