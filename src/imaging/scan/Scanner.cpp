/*
 * Drives a SANE scanner: TScanner brackets sane_init and sane_exit, opens one device at a time,
 * reads and sets options by name, and reports what the open device offers as TScanCapabilities.
 * Scan turns TScanSettings into option values through applySettings, then readFrames pulls the
 * data in whole lines and converts each with convertLine into a 1-bit, 8-bit or 24-bit
 * blue-green-red row of a TBigBitmap. In a three-pass scan each pass fills one channel of the same
 * rows. cancelRequested_ is polled by the read loop and cleared by Scan on every exit. One
 * process-wide TScanner lives behind ScannerInstance until ReleaseScannerInstance destroys it.
 */
#include "imaging/scan/Scanner.h"

#include "imaging/BigBitmap.h"

#include <QtGui/qrgb.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <vector>

namespace {

// handle_ is kept as void*, and this only casts it back.
SANE_Handle handleOf(void* h) {
    return static_cast<SANE_Handle>(h);
}

// A null descriptor is never settable; an option must be both active and settable by software.
bool settable(const SANE_Option_Descriptor* d) {
    return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

// Fixed-point values are unscaled to doubles, and integer options are taken as they are.
double toMm(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

// Integer options round to nearest, so 299.6 sets 300.
SANE_Word fromNumber(const SANE_Option_Descriptor* d, double v) {
    return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

// The device's name for a mode, by the words backends use for it.
bool modeOf(const QString& deviceName, TScanMode& out) {
    // This is a case-insensitive substring test in a fixed order, so a name holding both colour
    // and grey words counts as colour. A name matching none, such as a halftone mode, returns
    // false and leaves out unchanged.
    const QString n = deviceName.toLower();
    if (n.contains(QLatin1String("color")) || n.contains(QLatin1String("colour")))
        out = TScanMode::Color;
    else if (n.contains(QLatin1String("gray")) || n.contains(QLatin1String("grey")))
        out = TScanMode::Gray;
    else if (n.contains(QLatin1String("lineart")) || n.contains(QLatin1String("binary")) ||
             n.contains(QLatin1String("black")))
        out = TScanMode::Lineart;
    else
        return false;
    return true;
}

// A null pointer gives an empty string, and the text is read as UTF-8.
QString latin(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// How one frame's lines become rows of the picture.
struct LineFormat {
    SANE_Frame format;
    // Bits per sample; readFrames admits only 1, 8 or 16.
    int depth;
    // Pixels per line, fixed by the first frame.
    int width;
    bool threshold; // grey samples made into line art
};

int channelOffset(SANE_Frame f) {
    // BMP rows hold blue, green, red.
    return f == SANE_FRAME_RED ? 2 : f == SANE_FRAME_GREEN ? 1 : 0;
}

// Bit i of a packed line, counting from the most significant bit of byte 0.
inline bool bitAt(const uint8_t* s, int i) {
    return (s[i >> 3] >> (7 - (i & 7))) & 1;
}

// Writes one destination row from one source line. It reads only the width's worth of samples, so
// any padding in bytes_per_line beyond lineBytesNeeded is ignored. 16-bit samples are read in host
// byte order, as SANE delivers them, and reduced to their high byte.
void convertLine(const LineFormat& lf, const uint8_t* s, uint8_t* d) {
    const int w = lf.width;
    switch (lf.format) {
    case SANE_FRAME_GRAY:
        if (lf.depth == 1) {
            // SANE's 1 is black, and so is our palette's entry 1.
            std::memcpy(d, s, size_t((w + 7) / 8));
        } else if (lf.threshold) {
            // The row is cleared first because only dark pixels set their bit. A sample below 128
            // becomes black; for 16-bit samples the high byte counts, so 0x7FFF gives 127 and
            // turns black.
            std::memset(d, 0, size_t((w + 7) / 8));
            for (int x = 0; x < w; ++x) {
                const int v = lf.depth == 16 ? reinterpret_cast<const uint16_t*>(s)[x] >> 8 : s[x];
                if (v < 128) d[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        } else if (lf.depth == 16) {
            const auto* s16 = reinterpret_cast<const uint16_t*>(s);
            for (int x = 0; x < w; ++x)
                d[x] = uint8_t(s16[x] >> 8);
        } else {
            std::memcpy(d, s, size_t(w));
        }
        break;
    case SANE_FRAME_RGB:
        if (lf.depth == 8) {
            // Red and blue swap places to give the row's blue, green, red order.
            for (int x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        } else if (lf.depth == 16) {
            const auto* s16 = reinterpret_cast<const uint16_t*>(s);
            for (int x = 0; x < w; ++x, s16 += 3, d += 3) {
                d[0] = uint8_t(s16[2] >> 8);
                d[1] = uint8_t(s16[1] >> 8);
                d[2] = uint8_t(s16[0] >> 8);
            }
        } else {
            // Three bits a pixel, red first; in colour a set bit is full light.
            for (int x = 0; x < w; ++x, d += 3) {
                d[0] = bitAt(s, 3 * x + 2) ? 255 : 0;
                d[1] = bitAt(s, 3 * x + 1) ? 255 : 0;
                d[2] = bitAt(s, 3 * x) ? 255 : 0;
            }
        }
        break;
    default: { // one colour of a three-pass scan
        // Writes every third byte from the channel's offset, so the three passes over the same
        // rows together fill each pixel's three bytes.
        uint8_t* p = d + channelOffset(lf.format);
        if (lf.depth == 8) {
            for (int x = 0; x < w; ++x)
                p[3 * x] = s[x];
        } else if (lf.depth == 16) {
            const auto* s16 = reinterpret_cast<const uint16_t*>(s);
            for (int x = 0; x < w; ++x)
                p[3 * x] = uint8_t(s16[x] >> 8);
        } else {
            for (int x = 0; x < w; ++x)
                p[3 * x] = bitAt(s, x) ? 255 : 0;
        }
        break;
    }
    }
}

// Bytes a line of the frame needs at least.
int64_t lineBytesNeeded(const SANE_Parameters& p) {
    // Grey at 1 bit packs one bit a pixel and RGB at 1 bit packs three. For 10 pixels that needs 2
    // bytes in grey and (30 + 7) / 8 = 4 in RGB; 100 pixels of 16-bit RGB need 3 * 100 * 2 = 600.
    const int64_t samples = p.format == SANE_FRAME_RGB ? 3 : 1;
    if (p.depth == 1)
        return p.format == SANE_FRAME_RGB ? (3 * int64_t(p.pixels_per_line) + 7) / 8
                                          : (int64_t(p.pixels_per_line) + 7) / 8;
    return samples * p.pixels_per_line * (p.depth / 8);
}

std::unique_ptr<TScanner>& shared() {
    // Empty until the first ScannerInstance call creates the scanner.
    static std::unique_ptr<TScanner> instance;
    return instance;
}

} // namespace

QString saneStatusText(int status) {
    return QStringLiteral("SANE: ") + QString::fromUtf8(sane_strstatus(SANE_Status(status)));
}

// A device list gives its closest entry, and the earlier one on a tie. A range clamps the value,
// then snaps it down to a step counted from the minimum: min 75, max 1200, step 25 and 310 dpi
// give 75 + 235 / 25 * 25 = 300. With neither, maxResolution is at most 0 and dpi comes back as
// asked.
int TScanCapabilities::nearestResolution(int dpi) const {
    if (!resolutionList.isEmpty()) {
        int best = resolutionList.first();
        for (int r : resolutionList)
            if (std::abs(r - dpi) < std::abs(best - dpi)) best = r;
        return best;
    }
    if (maxResolution <= 0) return dpi;
    int r = std::clamp(dpi, minResolution, maxResolution);
    if (resolutionStep > 1)
        r = minResolution + (r - minResolution) / resolutionStep * resolutionStep;
    return r;
}

// ---------------------------------------------------------------------------

TScanner::TScanner() {
    SANE_Int version = 0;
    const SANE_Status st = sane_init(&version, nullptr);
    // A failing sane_init throws from the constructor, so no destructor runs and no sane_exit
    // follows it.
    if (st != SANE_STATUS_GOOD) throw EScanError(saneStatusText(st));
}

TScanner::~TScanner() {
    // The open device is closed before the library is shut down.
    Close();
    sane_exit();
}

QList<TScanDevice> TScanner::Devices(bool refresh) {
    // The cached list is returned unless a refresh is asked for or nothing has been listed yet.
    if (listed_ && !refresh) return devices_;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status st = sane_get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD) throw EScanError(saneStatusText(st));
    // The list is cleared only after a good listing, so a failing refresh throws and keeps the old
    // list.
    devices_.clear();
    for (int i = 0; list && list[i]; ++i)
        devices_ << TScanDevice{latin(list[i]->name), latin(list[i]->vendor), latin(list[i]->model),
                                latin(list[i]->type)};
    listed_ = true;
    return devices_;
}

void TScanner::Open(const QString& requested) {
    QString name = requested;
    if (name.isEmpty()) {
        const QList<TScanDevice> list = Devices();
        if (list.isEmpty()) throw EScanError(QString::fromUtf16(scantext::kNoScanner));
        name = list.first().name;
    }
    // Asking again for the device already open keeps its handle. Any other name closes the current
    // device first, so a failed open leaves no device open.
    if (handle_ && name == openName_) return;
    Close();
    SANE_Handle h = nullptr;
    const SANE_Status st = sane_open(name.toUtf8().constData(), &h);
    if (st != SANE_STATUS_GOOD) throw EScanError(saneStatusText(st));
    handle_ = h;
    openName_ = name;
}

void TScanner::Close() {
    if (!handle_) return;
    sane_close(handleOf(handle_));
    handle_ = nullptr;
    openName_.clear();
}

// Option 0 holds the number of options, so descriptors are searched by name from 1 onward. The
// result is -1 when there is no handle, when the count cannot be read, or when no option has the
// name.
int TScanner::findOption(const char* name) const {
    if (!handle_) return -1;
    SANE_Int count = 0;
    if (sane_control_option(handleOf(handle_), 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
        SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
        if (d && d->name && std::strcmp(d->name, name) == 0) return i;
    }
    return -1;
}

// Returns false, without throwing, for no device, an unknown option, an inactive or read-only one,
// an unhandled type, a number option of more than one word, or a string too long. Otherwise the
// result is whether the backend reported success.
bool TScanner::SetOption(const QString& name, const QVariant& value) {
    const int i = findOption(name.toUtf8().constData());
    if (i < 0) return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
    if (!settable(d)) return false;
    SANE_Status st = SANE_STATUS_INVAL;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        SANE_Bool b = value.toBool() ? SANE_TRUE : SANE_FALSE;
        st = sane_control_option(handleOf(handle_), i, SANE_ACTION_SET_VALUE, &b, nullptr);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        if (d->size != SANE_Int(sizeof(SANE_Word))) return false; // arrays are not ours
        SANE_Word w = fromNumber(d, value.toDouble());
        st = sane_control_option(handleOf(handle_), i, SANE_ACTION_SET_VALUE, &w, nullptr);
        break;
    }
    case SANE_TYPE_STRING: {
        const QByteArray text = value.toString().toUtf8();
        // The text and its terminator must fit the option's size, and the buffer is zero-padded to
        // that size, so the backend always gets a terminated value of full length.
        if (text.size() + 1 > d->size) return false;
        std::vector<char> buffer(size_t(d->size), '\0');
        std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
        st = sane_control_option(handleOf(handle_), i, SANE_ACTION_SET_VALUE, buffer.data(),
                                 nullptr);
        break;
    }
    default:
        return false;
    }
    return st == SANE_STATUS_GOOD;
}

QVariant TScanner::Option(const QString& name) const {
    const int i = findOption(name.toUtf8().constData());
    if (i < 0) return {};
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0) return {};
    // One byte beyond the option's size keeps a string terminated even when it fills the option.
    // Numbers are taken from the first word only.
    std::vector<char> buffer(size_t(d->size) + 1, '\0');
    if (sane_control_option(handleOf(handle_), i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return {};
    SANE_Word w = 0;
    std::memcpy(&w, buffer.data(), std::min(sizeof w, buffer.size()));
    switch (d->type) {
    case SANE_TYPE_BOOL:
        return bool(w);
    case SANE_TYPE_INT:
        return int(w);
    case SANE_TYPE_FIXED:
        return SANE_UNFIX(w);
    case SANE_TYPE_STRING:
        return QString::fromUtf8(buffer.data());
    default:
        return {};
    }
}

TScanCapabilities TScanner::Capabilities() const {
    TScanCapabilities caps;
    if (!handle_) return caps;
    SANE_Handle h = handleOf(handle_);
    // Looks an option up by name, giving null when the device lacks it.
    auto desc = [&](const char* name) -> const SANE_Option_Descriptor* {
        const int i = findOption(name);
        return i < 0 ? nullptr : sane_get_option_descriptor(h, i);
    };

    bool colour = false, grey = false, lineart = false;
    if (const auto* d = desc(SANE_NAME_SCAN_MODE);
        settable(d) && d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        // SANE ends the string list with a null pointer.
        for (int i = 0; d->constraint.string_list[i]; ++i) {
            TScanMode m;
            if (!modeOf(latin(d->constraint.string_list[i]), m)) continue;
            colour |= m == TScanMode::Color;
            grey |= m == TScanMode::Gray;
            lineart |= m == TScanMode::Lineart;
        }
    } else {
        // No mode to choose: whatever the device sends, shown as colour.
        colour = true;
    }
    // Grey at one bit a sample is line art on devices without that mode; and
    // failing that the grey picture is made black and white here.
    if (grey) lineart = true;
    if (colour) caps.modes << TScanMode::Color;
    if (grey) caps.modes << TScanMode::Gray;
    if (lineart) caps.modes << TScanMode::Lineart;

    if (const auto* d = desc(SANE_NAME_SCAN_RESOLUTION);
        settable(d) && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)) {
        auto num = [d](SANE_Word w) {
            return int(std::lround(d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w)));
        };
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // word_list[0] holds the number of entries, and the values follow it.
            for (int i = 1; i <= d->constraint.word_list[0]; ++i)
                caps.resolutionList << num(d->constraint.word_list[i]);
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            // The minimum is raised to at least 1, and a quant of 0 (any value allowed) becomes a
            // step of 1.
            caps.minResolution = std::max(1, num(d->constraint.range->min));
            caps.maxResolution = num(d->constraint.range->max);
            caps.resolutionStep = std::max(1, num(d->constraint.range->quant));
        }
    }

    const auto* tlx = desc(SANE_NAME_SCAN_TL_X);
    const auto* tly = desc(SANE_NAME_SCAN_TL_Y);
    const auto* brx = desc(SANE_NAME_SCAN_BR_X);
    const auto* bry = desc(SANE_NAME_SCAN_BR_Y);
    const bool area = settable(tlx) && settable(tly) && settable(brx) && settable(bry);
    // The bed is set only when all four corners are settable and range-limited and the
    // bottom-right ones are in millimetres. It runs from the top-left minima to the bottom-right
    // maxima.
    if (area && brx->unit == SANE_UNIT_MM && bry->unit == SANE_UNIT_MM &&
        brx->constraint_type == SANE_CONSTRAINT_RANGE &&
        bry->constraint_type == SANE_CONSTRAINT_RANGE &&
        tlx->constraint_type == SANE_CONSTRAINT_RANGE &&
        tly->constraint_type == SANE_CONSTRAINT_RANGE)
        caps.bedMm = QRectF(
            QPointF(toMm(tlx, tlx->constraint.range->min), toMm(tly, tly->constraint.range->min)),
            QPointF(toMm(brx, brx->constraint.range->max), toMm(bry, bry->constraint.range->max)));

    const auto* preview = desc(SANE_NAME_PREVIEW);
    caps.hasPreview = settable(preview) && preview->type == SANE_TYPE_BOOL;
    return caps;
}

void TScanner::applySettings(const TScanSettings& s) {
    SANE_Handle h = handleOf(handle_);
    const TScanCapabilities caps = Capabilities();

    // The mode: the device's own name for it; line art falls back to grey.
    QString modeName;
    bool lineartAsGrey = false;
    if (const int i = findOption(SANE_NAME_SCAN_MODE); i >= 0) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (settable(d) && d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            QString grey;
            // The first grey name is kept as the fallback for line art, and the first name
            // matching the asked mode wins.
            for (int k = 0; d->constraint.string_list[k]; ++k) {
                const QString n = latin(d->constraint.string_list[k]);
                TScanMode m;
                if (!modeOf(n, m)) continue;
                if (m == TScanMode::Gray && grey.isEmpty()) grey = n;
                if (m == s.mode && modeName.isEmpty()) modeName = n;
            }
            // When the device has no line-art name, line art is scanned in the grey mode and depth
            // 1 is asked for below. If grey still arrives at more bits, readFrames thresholds it.
            if (modeName.isEmpty() && s.mode == TScanMode::Lineart) {
                modeName = grey;
                lineartAsGrey = true;
            }
            // Only a refused mode throws. The settings below are tried, and their failures are
            // ignored.
            if (!modeName.isEmpty() && !SetOption(QLatin1String(SANE_NAME_SCAN_MODE), modeName))
                throw EScanError(saneStatusText(SANE_STATUS_INVAL));
        }
    }

    if (const int i = findOption(SANE_NAME_BIT_DEPTH); i >= 0) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        // Depth 0 means the device's depth is left alone, which is the case for line art the
        // device offers itself. 8 is the default for colour and grey.
        int depth = s.depth > 0                    ? s.depth
                    : lineartAsGrey                ? 1
                    : s.mode == TScanMode::Lineart ? 0
                                                   : 8;
        if (settable(d) && depth > 0) {
            bool allowed = true;
            // Only a word list is checked; under a range or no constraint SetOption simply tries
            // the value.
            if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                allowed = false;
                for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                    allowed |= d->constraint.word_list[k] == depth;
            }
            if (allowed) SetOption(QLatin1String(SANE_NAME_BIT_DEPTH), depth);
        }
    }

    if (caps.hasResolution() && s.resolution > 0)
        SetOption(QLatin1String(SANE_NAME_SCAN_RESOLUTION), caps.nearestResolution(s.resolution));
    if (caps.hasPreview) SetOption(QLatin1String(SANE_NAME_PREVIEW), s.preview);

    if (caps.bedMm.isValid()) {
        // An empty asked area, or one that misses the bed, scans the whole bed.
        QRectF area = s.areaMm.isEmpty() ? caps.bedMm : s.areaMm.intersected(caps.bedMm);
        if (area.isEmpty()) area = caps.bedMm;
        // Corners first to the bed's, so no step leaves top-left below
        // bottom-right for a backend that refuses that.
        SetOption(QLatin1String(SANE_NAME_SCAN_TL_X), caps.bedMm.left());
        SetOption(QLatin1String(SANE_NAME_SCAN_TL_Y), caps.bedMm.top());
        SetOption(QLatin1String(SANE_NAME_SCAN_BR_X), area.right());
        SetOption(QLatin1String(SANE_NAME_SCAN_BR_Y), area.bottom());
        SetOption(QLatin1String(SANE_NAME_SCAN_TL_X), area.left());
        SetOption(QLatin1String(SANE_NAME_SCAN_TL_Y), area.top());
    }
}

void TScanner::Scan(const TScanSettings& settings, TBigBitmap& bitmap, TScanProgress* progress) {
    if (!handle_) throw EScanError(QString::fromUtf16(scantext::kNoScanner));
    // A cancel asked for before the first read still counts; the scan uses
    // it up, however it ends.
    struct UseUp {
        // The destructor also runs when applySettings or readFrames throws.
        std::atomic<bool>& requested;
        ~UseUp() { requested = false; }
    } useUp{cancelRequested_};
    applySettings(settings);
    if (progress) {
        // Reset before reading; readFrames sets bytesTotal once the height is known.
        progress->bytesDone = 0;
        progress->bytesTotal = 0;
        progress->frame = 0;
    }
    readFrames(settings, bitmap, progress);
}

void TScanner::readFrames(const TScanSettings& settings, TBigBitmap& bitmap,
                          TScanProgress* progress) {
    SANE_Handle h = handleOf(handle_);
    // Every way out leaves the device idle again; once is enough.
    bool cancelSent = false;
    struct Finish {
        SANE_Handle h;
        bool& sent;
        ~Finish() {
            if (!sent) sane_cancel(h);
        }
    } finish{h, cancelSent};

    // Always throws. A cancelled status or a pending cancel request takes precedence over any
    // other status, and failures during reading also carry the transfer-failed text.
    auto fail = [&](SANE_Status st, bool reading) -> void {
        if (st == SANE_STATUS_CANCELLED || cancelRequested_)
            throw EScanCancelled(QString::fromUtf16(scantext::kCancelled));
        if (reading)
            throw EScanError(QString::fromUtf16(scantext::kTransferFailed) + QLatin1Char('\n') +
                             saneStatusText(st));
        throw EScanError(saneStatusText(st));
    };

    SANE_Status st = sane_start(h);
    if (st != SANE_STATUS_GOOD) fail(st, false);

    TBigBitmap picture;
    int width = 0, height = -1; // height -1: the device does not know it
    int pixelFormat = TBigBitmap::pf24bit;
    int64_t rowBytes = 0;
    // Used only when the height is unknown. It grows by one row at a time, laid out at the
    // bitmap's own row stride rowBytes, and is copied into the picture at the end.
    std::vector<uint8_t> unknownRows; // rows of a picture of unknown height
    int rowsSeen = 0;
    int frames = 1;
    std::vector<uint8_t> chunk;

    for (int frame = 0;; ++frame) {
        SANE_Parameters p{};
        st = sane_get_parameters(h, &p);
        if (st != SANE_STATUS_GOOD) fail(st, true);
        const int64_t needed = lineBytesNeeded(p);
        // Depths other than 1, 8 or 16, and lines shorter than their samples need, are refused
        // before any row is converted.
        if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || p.bytes_per_line < needed ||
            (p.depth != 1 && p.depth != 8 && p.depth != 16))
            fail(SANE_STATUS_INVAL, true);
        const bool single = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN ||
                            p.format == SANE_FRAME_BLUE;
        if (frame == 0) {
            width = p.pixels_per_line;
            height = p.lines;
            frames = single ? 3 : 1;
            // Grey becomes a 1-bit picture when the device sends 1 bit or when line art was asked
            // for. RGB and three-pass scans both give 24 bits.
            if (p.format == SANE_FRAME_GRAY)
                pixelFormat = p.depth == 1 || settings.mode == TScanMode::Lineart
                                  ? TBigBitmap::pf1bit
                                  : TBigBitmap::pf8bit;
            else
                pixelFormat = TBigBitmap::pf24bit;
            rowBytes = TBigBitmap::RowBytesFor(width, TBigBitmap::PixelBits(pixelFormat));
            try {
                if (height > 0) {
                    picture.SetBitmaps(width, height, pixelFormat);
                    if (pixelFormat == TBigBitmap::pf1bit)
                        picture.SetPalette({qRgb(255, 255, 255), qRgb(0, 0, 0)});
                }
            } catch (const Exception& e) {
                throw EScanError(QString::fromUtf16(scantext::kTransferFailed) + QLatin1Char('\n') +
                                 e.message());
            } catch (const std::bad_alloc&) {
                fail(SANE_STATUS_NO_MEM, true);
            }
            if (progress && height > 0)
                progress->bytesTotal = int64_t(height) * p.bytes_per_line * frames;
        } else if (p.pixels_per_line != width || !single || pixelFormat != TBigBitmap::pf24bit) {
            // Later frames of a three-pass scan must match the first.
            fail(SANE_STATUS_INVAL, true);
        }
        if (progress) progress->frame = frame;

        // threshold is set only when grey samples of more than one bit go into a 1-bit picture,
        // which is the line-art-as-grey case.
        const LineFormat lf{p.format, p.depth, width,
                            p.format == SANE_FRAME_GRAY && p.depth > 1 &&
                                pixelFormat == TBigBitmap::pf1bit};
        const int64_t bpl = p.bytes_per_line;
        // A read buffer of whole lines, about 256 KiB: big enough for few
        // calls, small enough to stay in the cache while lines are converted.
        const int64_t lines = std::max<int64_t>(1, (256 * 1024) / bpl);
        chunk.assign(size_t(lines * bpl), 0);
        int64_t have = 0;
        int y = 0;
        for (;;) {
            // The cancel is sent only once. Every outcome of the next read then ends the scan as
            // cancelled: a good read fails below, an error fails through fail, and end of file is
            // caught after the loop.
            if (cancelRequested_ && !cancelSent) {
                sane_cancel(h);
                cancelSent = true;
            }
            SANE_Int len = 0;
            st = sane_read(h, chunk.data() + have, SANE_Int(int64_t(chunk.size()) - have), &len);
            if (st == SANE_STATUS_EOF) break;
            if (st != SANE_STATUS_GOOD) fail(st, true);
            if (cancelSent) fail(SANE_STATUS_CANCELLED, true);
            // A read that returns no bytes just reads again.
            if (len <= 0) continue;
            have += len;
            if (progress) progress->bytesDone += len;
            const int64_t complete = have / bpl;
            // Only whole lines are converted. y keeps counting across reads and restarts at 0 with
            // each pass, so later passes write the same rows.
            for (int64_t k = 0; k < complete; ++k, ++y) {
                uint8_t* row = nullptr;
                if (height > 0) {
                    if (y >= height) continue; // more lines than announced
                    row = picture.GetScanline(y);
                } else {
                    if (y >= rowsSeen) {
                        try {
                            // Grows to y + 1 rows, with the new bytes set to 0xFF before the line
                            // is converted over them. A failed growth ends as out of memory.
                            unknownRows.resize(size_t(int64_t(y + 1) * rowBytes), 0xFF);
                        } catch (const std::bad_alloc&) {
                            fail(SANE_STATUS_NO_MEM, true);
                        }
                        rowsSeen = y + 1;
                    }
                    row = unknownRows.data() + size_t(int64_t(y) * rowBytes);
                }
                convertLine(lf, chunk.data() + k * bpl, row);
            }
            const int64_t rest = have - complete * bpl;
            // The leftover part of a line moves to the start of the buffer, so the next read
            // completes it.
            if (rest > 0) std::memmove(chunk.data(), chunk.data() + complete * bpl, size_t(rest));
            have = rest;
        }
        // For a known height, rowsSeen counts the rows actually received over all passes, at most
        // the height.
        if (height > 0) rowsSeen = std::max(rowsSeen, std::min(y, height));
        // A cancel asked for during the last reads still ends the scan as cancelled, even after
        // end of file.
        if (cancelRequested_) fail(SANE_STATUS_CANCELLED, true);
        if (p.last_frame) break;
        // The next pass is started before its parameters are read at the top of the loop.
        st = sane_start(h);
        if (st != SANE_STATUS_GOOD) fail(st, false);
    }

    if (rowsSeen == 0) {
        // The device ended before the first line: nothing was scanned.
        bitmap.Clear();
        return;
    }
    // With an unknown height the picture is made only now, at the number of rows received.
    if (height <= 0) {
        try {
            picture.SetBitmaps(width, rowsSeen, pixelFormat);
        } catch (const Exception& e) {
            throw EScanError(QString::fromUtf16(scantext::kTransferFailed) + QLatin1Char('\n') +
                             e.message());
        }
        if (pixelFormat == TBigBitmap::pf1bit)
            picture.SetPalette({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < rowsSeen; ++y)
            std::memcpy(picture.GetScanline(y), unknownRows.data() + size_t(int64_t(y) * rowBytes),
                        size_t(rowBytes));
    }
    // The caller's bitmap changes only here or in the Clear above, so any throw leaves it as it
    // was.
    bitmap = std::move(picture);
}

// ---------------------------------------------------------------------------

TScanner& ScannerInstance() {
    // The first call creates the scanner, and later calls return the same one.
    auto& instance = shared();
    if (!instance) instance = std::make_unique<TScanner>();
    return *instance;
}

void ReleaseScannerInstance() {
    // Destroying the scanner closes its device and calls sane_exit, so the next ScannerInstance
    // call initialises SANE again.
    shared().reset();
}
