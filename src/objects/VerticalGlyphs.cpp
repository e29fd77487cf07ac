#include "objects/VerticalGlyphs.h"

#include "objects/Fonts.h"
#include "platform/Cp932.h"

#include <QHash>
#include <hb.h>
#include <memory>
#include <unordered_map>

namespace {

// One HarfBuzz face per font family, built over the tables Qt reads from the
// very font file it draws with, so the substituted glyph index is valid for
// that font.
class ShapingFace {
public:
    explicit ShapingFace(const QRawFont& raw) : raw_(raw) {
        face_ = hb_face_create_for_tables(&ShapingFace::table, this, nullptr);
        font_ = hb_font_create(face_);
    }
    ~ShapingFace() {
        hb_font_destroy(font_);
        hb_face_destroy(face_);
    }
    ShapingFace(const ShapingFace&) = delete;
    ShapingFace& operator=(const ShapingFace&) = delete;

    const QRawFont& raw() const { return raw_; }

    struct Shaped {
        quint32 index = 0;
        // Font units, y up, as HarfBuzz gives them for top-to-bottom text.
        int xOffset = 0, yOffset = 0, yAdvance = 0;
    };

    int unitsPerEm() const { return static_cast<int>(hb_face_get_upem(face_)); }

    const Shaped& vertical(char32_t c) {
        auto it = cache_.find(c);
        if (it != cache_.end()) return it->second;
        hb_buffer_t* buf = hb_buffer_create();
        const uint32_t text = c;
        hb_buffer_add_utf32(buf, &text, 1, 0, 1);
        hb_buffer_guess_segment_properties(buf);
        hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
        hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
        // Only 'vert': the fonts' 'vrt2' also turns proportional kana and
        // Latin letters on their side, which upright characters must not be.
        hb_feature_t features[2];
        hb_feature_from_string("vert", -1, &features[0]);
        hb_feature_from_string("-vrt2", -1, &features[1]);
        hb_shape(font_, buf, features, 2);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        Shaped shaped;
        if (count > 0) {
            shaped.index = info[0].codepoint;
            shaped.xOffset = pos[0].x_offset;
            shaped.yOffset = pos[0].y_offset;
            shaped.yAdvance = pos[0].y_advance;
        }
        hb_buffer_destroy(buf);
        return cache_.emplace(c, shaped).first->second;
    }

private:
    static hb_blob_t* table(hb_face_t*, hb_tag_t tag, void* user) {
        auto* self = static_cast<ShapingFace*>(user);
        const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                              static_cast<char>(tag >> 8), static_cast<char>(tag), 0};
        auto* data = new QByteArray(self->raw_.fontTable(name));
        if (data->isEmpty()) {
            delete data;
            return nullptr;
        }
        return hb_blob_create(data->constData(), static_cast<unsigned>(data->size()),
                              HB_MEMORY_MODE_READONLY, data,
                              [](void* p) { delete static_cast<QByteArray*>(p); });
    }

    QRawFont raw_;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    std::unordered_map<char32_t, Shaped> cache_;
};

ShapingFace* faceFor(const QString& family, bool bold, bool italic) {
    static QHash<QString, std::shared_ptr<ShapingFace>> faces;
    const QString key = family + QLatin1Char('|') + QChar(bold ? 'b' : '-') + QChar(italic ? 'i' : '-');
    auto it = faces.find(key);
    if (it == faces.end()) {
        QFont f(family);
        f.setPixelSize(64);
        f.setBold(bold);
        f.setItalic(italic);
        QRawFont raw = QRawFont::fromFont(f);
        it = faces.insert(key, raw.isValid() ? std::make_shared<ShapingFace>(raw) : nullptr);
    }
    return it->get();
}

} // namespace

namespace vertical {

bool isUpright(char32_t c) {
    static std::unordered_map<char32_t, bool> cache;
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;
    bool upright;
    if (c < 0x80) {
        upright = false;
    } else {
        const QString s = QString::fromUcs4(&c, 1);
        const QByteArray b = cp932::encode(s);
        if (b == "?")
            upright = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        else
            upright = b.size() == 2;
    }
    cache.emplace(c, upright);
    return upright;
}

Glyph verticalGlyph(const QFont& font, char32_t c) {
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    if (!families.contains(FontResolver::fallbackFamily()))
        families << FontResolver::fallbackFamily();
    for (const QString& family : families) {
        ShapingFace* face = faceFor(family, font.bold(), font.italic());
        if (!face || !face->raw().supportsCharacter(static_cast<uint>(c))) continue;
        const auto& shaped = face->vertical(c);
        Glyph g;
        g.font = face->raw();
        g.font.setPixelSize(font.pixelSize());
        g.index = shaped.index;
        const double scale = double(font.pixelSize()) / std::max(1, face->unitsPerEm());
        g.originX = shaped.xOffset * scale;
        g.originY = -shaped.yOffset * scale;
        g.advance = -shaped.yAdvance * scale;
        g.valid = g.index != 0;
        if (g.valid) return g;
    }
    return {};
}

} // namespace vertical

namespace vertical {

double verticalAdvance(const QFont& font, char32_t c) {
    const Glyph g = verticalGlyph(font, c);
    return g.valid ? g.advance : font.pixelSize();
}

} // namespace vertical
