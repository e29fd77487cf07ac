#include "objects/TextMeasure.h"

#include "objects/Fonts.h"
#include "objects/VerticalGlyphs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <QHash>
#include <mutex>
#include <unordered_map>

struct TextMeasure::Cache {
    std::unordered_map<char32_t, int> advances;
};

namespace {

// One advance table per font description, shared by all text objects.
struct CacheTable {
    std::mutex lock;
    QHash<QString, TextMeasure::Cache*> byKey;
    ~CacheTable() { qDeleteAll(byKey); }
};

TextMeasure::Cache* cacheFor(const QFont& font, bool vertical) {
    static CacheTable table;
    std::lock_guard<std::mutex> guard(table.lock);
    const QString key = font.key() + (vertical ? QStringLiteral("|v") : QString());
    auto it = table.byKey.find(key);
    if (it == table.byKey.end()) it = table.byKey.insert(key, new TextMeasure::Cache);
    return *it;
}
// A font as a text object asks for it, made and measured once: laying out a
// card's fields again for every record of a merged print asks for the same
// few fonts thousands of times, and building a font and finding its engine
// costs more than the layout itself.
struct MeasuredFont {
    QFont font;
    int height = 0;
    int ascent = 0;
    TextMeasure::Cache* advances[2] = {}; // across, down
};

struct MeasuredFontKey {
    QString face;
    int pixels = 0;
    bool bold = false, italic = false;
    bool operator==(const MeasuredFontKey&) const = default;
};

size_t qHash(const MeasuredFontKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.face, k.pixels, k.bold, k.italic);
}

struct MeasuredFontTable {
    std::mutex lock;
    QHash<MeasuredFontKey, MeasuredFont> byKey;
    int generation = 0; // of the font resolver the entries were made with
};

MeasuredFont measuredFont(const QString& face, int pixels, bool bold, bool italic) {
    // A font outliving the application object at exit is safe to destroy:
    // the font cache leaves engines a font still holds to that font.
    static MeasuredFontTable table;
    FontResolver& resolver = FontResolver::instance();
    resolver.family(QString()); // the user's alias table is read first
    const MeasuredFontKey key{face, pixels, bold, italic};
    std::lock_guard<std::mutex> guard(table.lock);
    // A changed alias may draw a face with another family.
    // A document asking for endless sizes must not grow the table forever.
    if (table.generation != resolver.generation() || table.byKey.size() > 4096) {
        table.byKey.clear();
        table.generation = resolver.generation();
    }
    auto it = table.byKey.constFind(key);
    if (it != table.byKey.constEnd()) return *it;
    MeasuredFont m;
    m.font = documentFont(face, pixels, bold, italic);
    const QFontMetrics metrics(m.font);
    m.height = metrics.height();
    m.ascent = metrics.ascent();
    m.advances[0] = cacheFor(m.font, false);
    m.advances[1] = cacheFor(m.font, true);
    table.byKey.insert(key, m);
    return m;
}

} // namespace

TextMeasure::TextMeasure() = default;
TextMeasure::~TextMeasure() = default;

void TextMeasure::setFont(const QString& face, int points, bool bold, bool italic, int dpi) {
    points_ = points;
    dpi_ = dpi;
    const MeasuredFont m = measuredFont(face, pointsToPixels(points, dpi), bold, italic);
    font_ = m.font;
    metrics_ = std::make_unique<QFontMetrics>(font_);
    caches_[0] = m.advances[0];
    caches_[1] = m.advances[1];
    cache_ = caches_[vertical_ ? 1 : 0];
    height_ = m.height;
    ascent_ = m.ascent;
}

void TextMeasure::setVertical(bool vertical) {
    vertical_ = vertical;
    if (metrics_) cache_ = caches_[vertical_ ? 1 : 0];
}

int TextMeasure::charWidth(char32_t c) {
    if (!metrics_) return extra_;
    auto it = cache_->advances.find(c);
    int adv;
    if (it != cache_->advances.end()) {
        adv = it->second;
    } else {
        if (vertical_ && vertical::isUpright(c))
            adv = static_cast<int>(std::lround(vertical::verticalAdvance(font_, c)));
        else
            adv = metrics_->horizontalAdvance(fromU32(std::u32string_view(&c, 1)));
        cache_->advances.emplace(c, adv);
    }
    return adv + extra_;
}

int TextMeasure::textWidth(std::u32string_view s) {
    // In 64 bits: a long text with wide spacing may pass the end of int.
    int64_t w = 0;
    for (char32_t c : s) w += charWidth(c);
    return int(std::clamp<int64_t>(w, INT_MIN, INT_MAX));
}

std::u32string TextMeasure::toU32(const QString& s) {
    const QList<uint> ucs = s.toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

QString TextMeasure::fromU32(std::u32string_view s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}
