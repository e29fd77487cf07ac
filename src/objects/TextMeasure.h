#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <memory>
#include <string>

// Measures text the way the layout needs it: whole-pixel advances of single
// characters added up, plus a fixed extra after every character (the
// "character extra" of the text object), and one height for every string.
// Advances are cached per font, so laying out long texts costs little.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();

    // The document face at a size in points, at the layout resolution.
    void setFont(const QString& face, int points, bool bold, bool italic, int dpi);
    void setCharExtra(int extra) { extra_ = extra; }
    // In vertical writing an upright character advances by the font's
    // vertical advance, a narrow one (lying on its side) by its width.
    void setVertical(bool vertical);
    bool vertical() const { return vertical_; }
    int charExtra() const { return extra_; }
    int points() const { return points_; }
    int dpi() const { return dpi_; }

    int charWidth(char32_t c);
    int textWidth(std::u32string_view s);
    int textWidth(const QString& s) { return textWidth(std::u32string_view(toU32(s))); }
    // Ascent plus descent: the height of every line and of every column's
    // thickness.
    int textHeight() const { return height_; }
    int ascent() const { return ascent_; }
    const QFont& font() const { return font_; }

    static std::u32string toU32(const QString& s);
    static QString fromU32(std::u32string_view s);

    // Advances of one font; kept for the life of the process.
    struct Cache;

private:
    QFont font_;
    std::unique_ptr<QFontMetrics> metrics_;
    Cache* cache_ = nullptr; // owned by a process-wide table
    Cache* caches_[2] = {};  // across and down, for the font set
    int points_ = 0;
    int dpi_ = 96;
    int extra_ = 0;
    bool vertical_ = false;
    int height_ = 0;
    int ascent_ = 0;
};
