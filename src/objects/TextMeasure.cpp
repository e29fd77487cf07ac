#include "objects/TextMeasure.h"

#include "objects/Fonts.h"
#include "objects/VerticalGlyphs.h"

#include <cmath>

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
} // namespace

TextMeasure::TextMeasure() = default;
TextMeasure::~TextMeasure() = default;

void TextMeasure::setFont(const QString& face, int points, bool bold, bool italic, int dpi) {
    points_ = points;
    dpi_ = dpi;
    font_ = documentFont(face, pointsToPixels(points, dpi), bold, italic);
    metrics_ = std::make_unique<QFontMetrics>(font_);
    cache_ = cacheFor(font_, vertical_);
    height_ = metrics_->height();
    ascent_ = metrics_->ascent();
}

void TextMeasure::setVertical(bool vertical) {
    vertical_ = vertical;
    if (metrics_) cache_ = cacheFor(font_, vertical_);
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
    int w = 0;
    for (char32_t c : s) w += charWidth(c);
    return w;
}

std::u32string TextMeasure::toU32(const QString& s) {
    const QList<uint> ucs = s.toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

QString TextMeasure::fromU32(std::u32string_view s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}
