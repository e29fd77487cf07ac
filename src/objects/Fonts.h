#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Documents name their fonts by the faces of the system they were made on
// ("ＭＳ Ｐゴシック", "ＭＳ 明朝" ...). This table maps those names to
// installed faces: proportional to proportional, fixed to fixed. A face
// that is neither installed nor in the table falls back to IPA P Gothic, so
// Japanese text never lands on a font without Japanese glyphs.
class FontResolver {
public:
    static FontResolver& instance();

    // The installed family to draw a document face with. A leading "@"
    // (the vertical face of the same font) is ignored.
    QString family(const QString& faceName);
    // Adds or replaces one alias ("document face" -> "installed family").
    void addAlias(const QString& face, const QString& family);
    // Reads "face=family" lines (CP932) from a file; # starts a comment.
    // The installed table is settings/fontalias.txt of the installation
    // data (paths::fontAliasFile()).
    // A file over the size limit for alias lists is not read.
    bool loadAliases(const QString& path);
    // The "face=family" pairs of such a file's bytes, in file order.
    static QList<QPair<QString, QString>> parseAliases(const QByteArray& bytes);

    // Made at run time, not a literal: the dialog modules use this too, and
    // Qt's font cache keeps family names after a module is unloaded.
    static QString fallbackFamily() { return QString::fromLatin1("IPAPGothic"); }
    // The document faces the table knows and whose stand-in is installed:
    // they can be chosen like installed faces.
    QStringList aliasFaces();
    // How a face is offered in the font lists: an installed face by its
    // name, any other with the family that really draws it
    // ("HG行書体 → IPAPMincho"), so no one picks a face unawares that
    // prints as another.
    QString displayName(const QString& faceName);
    // The face of a name displayName made (the part before the arrow).
    static QString faceOf(const QString& displayName);
    // A family as QFontDatabase lists it, without the foundry Qt adds when
    // several foundries have a family of that name ("Nimbus Sans [urw]").
    static QString withoutFoundry(const QString& family);
    // The separator of displayName.
    static constexpr char16_t kArrow[] = u" → ";
    // Changes whenever a face may come to be drawn by another family.
    int generation() const { return generation_; }

private:
    FontResolver();
    bool installed(const QString& family);
    QHash<QString, QString> aliases_;
    QHash<QString, QString> resolved_;
    QHash<QString, bool> installedCache_;
    bool loaded_ = false;
    int generation_ = 0;
};

// A font size in points as whole device pixels at a resolution, rounded as
// the text layout has always done it (to the nearest, halves up).
inline int pointsToPixels(int points, int dpi) {
    const long v = static_cast<long>(points) * dpi;
    return static_cast<int>(v >= 0 ? (v + 36) / 72 : -((-v + 36) / 72));
}

// The QFont for a document face at a pixel size. Kerning is off: the layout
// adds up single character advances, and drawing must match it.
QFont documentFont(const QString& faceName, int pixelSize, bool bold = false, bool italic = false);
