// Line breaking, kinsoku, placement and scaling of the text object.

#include "objects/PriLabel.h"

#include "objects/RenderStats.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <string>

namespace {

const char32_t kStartForbidden[] = {
    U'!',  U'%',  U')',  U':',  U'.',  U';',  U'?',  U']',  U'}',  U'｡',  U'｣',  U'､',
    U'･',  U'ｰ',  U'ﾞ',  U'ﾟ',  U'、', U'。', U'，', U'．', U'・', U'：', U'；', U'？',
    U'！', U'゛', U'゜', U'ヽ', U'ヾ', U'ゝ', U'ゞ', U'々', U'ー', U'’',  U'”',  U'）',
    U'〕', U'］', U'｝', U'〉', U'》', U'」', U'』', U'】', U'°',  U'′',  U'″',  U'ぁ',
    U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ', U'ァ', U'ィ', U'ゥ',
    U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ', U'ヵ', U'ヶ'};
static_assert(std::size(kStartForbidden) == 69);

const char32_t kEndForbidden[] = {U'(',  U'[',  U'{',  U'｢',  U'‘',  U'“',  U'（', U'〔',
                                  U'［', U'｛', U'〈', U'《', U'「', U'『', U'【'};
static_assert(std::size(kEndForbidden) == 15);

const char32_t kKanjiDigits[] = {U'〇', U'一', U'二', U'三', U'四',
                                 U'五', U'六', U'七', U'八', U'九'};

// Letters and digits of the Latin script, full-width ones included: the
// characters of a word that vertical writing keeps together.
bool isWordChar(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || c == U'\'' ||
           (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ');
}

constexpr char32_t kA = U'A';
constexpr char32_t kAi = U'あ';

// A run of a line: normal text, or a small "( ... )" group.
struct Run {
    std::u32string text;
    bool small;
};

std::vector<Run> splitRuns(const std::u32string& line, bool smallCheck) {
    std::vector<Run> runs;
    if (!smallCheck) {
        runs.push_back({line, false});
        return runs;
    }
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == U'(') {
            size_t end = line.find(U')', i + 1);
            end = end == std::u32string::npos ? line.size() : end + 1;
            runs.push_back({line.substr(i, end - i), true});
            i = end;
        } else {
            size_t end = line.find(U'(', i);
            if (end == std::u32string::npos) end = line.size();
            runs.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return runs;
}

// Where a line starts along its axis and how much every gap between its
// characters grows when the line is spread.
struct LineStart {
    int pos = 0;
    int qc = 0; // extra per gap
    int rc = 0; // one pixel more for the first rc characters
};

enum class Align { Start, Center, End, Kintou, Ryoutan };

LineStart alignLineStart(Align a, int lo, int hi, int w, int count, int aiWidth) {
    LineStart s;
    switch (a) {
    case Align::Start: s.pos = lo; return s;
    case Align::End: s.pos = hi - w; return s;
    case Align::Center: s.pos = (lo + hi) / 2 - w / 2; return s;
    case Align::Ryoutan:
        // Only nearly full lines are spread; a short one stays at the start.
        if (hi - lo >= w + truncToInt(1.5 * aiWidth)) {
            s.pos = lo;
            return s;
        }
        [[fallthrough]];
    case Align::Kintou:
        if (count == 1) {
            s.pos = (lo + hi) / 2 - w / 2;
        } else {
            s.pos = lo;
            if (count > 1) {
                s.qc = (hi - lo - w) / (count - 1);
                s.rc = (hi - lo - w) % (count - 1);
            }
        }
        return s;
    }
    return s;
}

Align sideAlign(TSidePos p) {
    switch (p) {
    case psCenter: return Align::Center;
    case psRight: return Align::End;
    case psKintou: return Align::Kintou;
    case psRyoutan: return Align::Ryoutan;
    default: return Align::Start;
    }
}

Align longAlign(TLongPos p) {
    switch (p) {
    case tlCenter: return Align::Center;
    case tlBottom: return Align::End;
    case tlKintou: return Align::Kintou;
    case tlRyoutan: return Align::Ryoutan;
    default: return Align::Start;
    }
}

} // namespace

bool TPriLabel::IsLineStartForbidden(char32_t c) {
    return std::find(std::begin(kStartForbidden), std::end(kStartForbidden), c) !=
           std::end(kStartForbidden);
}

bool TPriLabel::IsLineEndForbidden(char32_t c) {
    return std::find(std::begin(kEndForbidden), std::end(kEndForbidden), c) !=
           std::end(kEndForbidden);
}

char32_t TPriLabel::Substitute(char32_t c) const {
    if (fontAngle_ != faLong || !longKanaCheck_) return c;
    if (c >= U'0' && c <= U'9') return kKanjiDigits[c - U'0'];
    if (c >= U'０' && c <= U'９') return kKanjiDigits[c - U'０'];
    return c;
}

void TPriLabel::UpdateCharSpace(int dpi) {
    // In double: a damaged spacing must not overflow before it is clamped.
    screenCharExtra_ = truncToInt(double(dpi) * charSpace_ / 25.4);
}

void TPriLabel::ApplyFont(TextMeasure& canvas, int points, TBltMode mode, int dpi) const {
    canvas.setFont(font_.Name, points, font_.Bold, font_.Italic, dpi);
    canvas.setVertical(fontAngle_ == faLong);
    int extra = 0;
    if (sidePos_ != psKintou && longPos_ != tlKintou) {
        extra = (mode == bmLayout || mode == bmBrowse) ? screenCharExtra_ : printCharExtra_;
    }
    canvas.setCharExtra(extra);
}

void TPriLabel::RebuildLines() {
    bltStrings_.clear();
    hardBreaks_.clear();
    const int length = fontAngle_ == faLong ? MmHeight() : MmWidth();
    const int available = truncToInt(double(iScreenInch()) * length / 254.0);
    if (!BackImage()) return;
    TextMeasure canvas;
    ApplyFont(canvas, sameFSize_, bmLayout, iScreenInch());
    BreakLines(canvas, dataString_, available, bltStrings_, hardBreaks_);
}

void TPriLabel::BreakLines(TextMeasure& canvas, const QString& text, int available,
                           QStringList& lines, std::vector<bool>& hard) const {
    const std::u32string u = TextMeasure::toU32(text);
    const size_t n = u.size();
    auto isBreak = [&](size_t i) { return i + 1 < n && u[i] == U'\r' && u[i + 1] == U'\n'; };

    std::vector<std::u32string> out;
    std::vector<bool> outHard;
    size_t i = 0;
    while (i < n) {
        std::u32string line;
        int width = 0;
        bool isHard = false;
        for (;;) {
            if (isBreak(i)) {
                isHard = true;
                i += 2;
                break;
            }
            if (i >= n) break;
            // A box narrower than one character still takes one character a
            // line; otherwise the text would never be used up.
            if (!line.empty() && width >= available) break;
            const char32_t c = Substitute(u[i]);
            line.push_back(c);
            width += canvas.charWidth(c);
            if (i + 1 < n && !isBreak(i + 1) &&
                width + canvas.charWidth(Substitute(u[i + 1])) > available) {
                ++i;
                break;
            }
            ++i;
        }
        // In vertical writing a Latin word broken by the box goes whole to
        // the next column, unless it is the column's only content and longer
        // than a column can hold.
        if (fontAngle_ == faLong && !isHard && i < n && !line.empty() && isWordChar(line.back()) &&
            isWordChar(Substitute(u[i]))) {
            size_t start = line.size();
            while (start > 0 && isWordChar(line[start - 1])) --start;
            if (start > 0) {
                i -= line.size() - start;
                line.resize(start);
            }
        }
        out.push_back(std::move(line));
        outHard.push_back(isHard);
    }

    if (kinsokuCheck_) {
        auto pushDown = [&](size_t i, const std::u32string& moved) {
            if (i + 1 < out.size()) {
                out[i + 1].insert(0, moved);
            } else {
                out.push_back(moved);
                outHard.push_back(false);
            }
        };
        const size_t count = out.size();
        for (size_t li = 0; li < count; ++li) {
            if (li > 0 && !outHard[li - 1] && !out[li].empty()) {
                for (int k = 0; k < 2 && !out[li - 1].empty() && IsLineStartForbidden(out[li][0]);
                     ++k) {
                    out[li].insert(out[li].begin(), out[li - 1].back());
                    out[li - 1].pop_back();
                }
            }
            if (!outHard[li] && !out[li].empty()) {
                for (int k = 0; k < 2 && !out[li].empty() && IsLineEndForbidden(out[li].back());
                     ++k) {
                    const char32_t c = out[li].back();
                    out[li].pop_back();
                    pushDown(li, std::u32string(1, c));
                }
                if (canvas.textWidth(out[li]) > available) {
                    const int aiWidth = canvas.charWidth(kAi);
                    int width = 0;
                    for (size_t k = 0; k < out[li].size(); ++k) {
                        width += canvas.charWidth(out[li][k]);
                        if (width + aiWidth > available) {
                            if (k + 1 < out[li].size()) {
                                pushDown(li, out[li].substr(k + 1));
                                out[li].resize(k + 1);
                            }
                            break;
                        }
                    }
                }
            }
        }
    }

    for (const auto& l : out) lines.append(TextMeasure::fromU32(l));
    hard.insert(hard.end(), outHard.begin(), outHard.end());
}

void TPriLabel::LayoutText(TextMeasure& canvas, const TRect& rect, TBltMode mode,
                           const QStringList& lines, std::vector<TBltPos>& glyphs) const {
    const int n = static_cast<int>(lines.size());
    std::vector<std::u32string> u;
    u.reserve(static_cast<size_t>(n));
    size_t total = 0;
    for (const QString& l : lines) {
        u.push_back(TextMeasure::toU32(l));
        total += u.back().size();
    }
    glyphs.assign(total, TBltPos{});
    if (n == 0) return;
    ++RenderStats::counters().textLayouts;

    TextMeasure small;
    small.setFont(font_.Name, truncToInt(0.6 * canvas.points()), font_.Bold, font_.Italic,
                  canvas.dpi());
    small.setCharExtra(canvas.charExtra());
    small.setVertical(canvas.vertical());
    const int h = canvas.textHeight();
    const int smallOffset = canvas.textHeight() - small.textHeight();
    const int gap = longSpace_ == lsSmallWide ? truncToInt(0.4 * h)
                    : longSpace_ == lsWide    ? truncToInt(0.8 * h)
                                              : 0;
    const int aiWidth = canvas.charWidth(kAi);
    const int blockH = h * n + gap * (n - 1);
    const bool vertical = fontAngle_ == faLong;
    (void)mode;

    auto widthOf = [&](const Run& r) {
        return r.small ? small.textWidth(r.text) : canvas.textWidth(r.text);
    };

    // Across the lines: where the block starts and how the spare room is
    // shared between the gaps when the lines are spread.
    int q = 0, r = 0, pos;
    {
        const Align a = vertical ? sideAlign(sidePos_) : longAlign(longPos_);
        const int lo = vertical ? rect.Left : rect.Top;
        const int hi = vertical ? rect.Right : rect.Bottom;
        const int free = hi - lo - blockH;
        if (!vertical) {
            switch (a) {
            // More lines than the box holds: the first line stays at the
            // top whatever the alignment, the last ones are left out.
            case Align::Start: pos = lo; break;
            case Align::End: pos = free >= 0 ? hi - blockH : lo; break;
            case Align::Center: pos = free >= 0 ? (lo + hi - blockH) / 2 : lo; break;
            default:
                if (free < 0) pos = lo;
                else if (n == 1) pos = (lo + hi) / 2 - blockH / 2;
                else {
                    pos = lo;
                    q = free / (n - 1);
                    r = free % (n - 1);
                }
            }
        } else {
            // Columns run from right to left; a column's x is its right edge.
            // More columns than the box holds: the first column stays at the
            // right edge whatever the alignment, the last ones are left out.
            switch (a) {
            case Align::Start: pos = free >= 0 ? lo + blockH : hi; break;
            case Align::End: pos = hi; break;
            case Align::Center: pos = free >= 0 ? (lo + hi) / 2 + blockH / 2 : hi; break;
            default:
                if (free < 0) pos = hi;
                else if (n == 1) pos = (lo + hi) / 2 + blockH / 2;
                else {
                    pos = hi;
                    q = free / (n - 1);
                    r = free % (n - 1);
                }
            }
        }
    }

    size_t g = 0;
    for (int li = 0; li < n; ++li) {
        const std::u32string& line = u[static_cast<size_t>(li)];
        const std::vector<Run> runs = splitRuns(line, smallCheck_);
        int w = 0;
        for (const Run& run : runs) w += widthOf(run);
        if (line.empty()) w = canvas.charWidth(kA);
        const int count = static_cast<int>(line.size());

        const Align along = vertical ? longAlign(longPos_) : sideAlign(sidePos_);
        const int lo = vertical ? rect.Top : rect.Left;
        const int hi = vertical ? rect.Bottom : rect.Right;
        const LineStart start = alignLineStart(along, lo, hi, w, count, aiWidth);
        const bool spread =
            (vertical ? longPos_ == tlKintou : sidePos_ == psKintou) || start.qc != 0 || start.rc != 0;

        if (!runs.empty() && !line.empty()) {
            const Run& first = runs.front();
            const TextMeasure& fm = first.small ? small : canvas;
            const int w1 = first.small ? small.charWidth(first.text[0]) : canvas.charWidth(first.text[0]);
            const int h1 = fm.textHeight();
            bool inside;
            if (!vertical) {
                inside = start.pos >= rect.Left && pos >= rect.Top && start.pos + w1 <= rect.Right &&
                         pos + h1 <= rect.Bottom;
            } else {
                inside = pos - w1 >= rect.Left && start.pos >= rect.Top && pos <= rect.Right &&
                         start.pos + h1 <= rect.Bottom;
            }
            if (inside) {
                int along_ = start.pos;
                int k = 0;
                for (const Run& run : runs) {
                    TextMeasure& m = run.small ? small : canvas;
                    for (char32_t c : run.text) {
                        TBltPos& p = glyphs[g + static_cast<size_t>(k)];
                        p.Char = TextMeasure::fromU32(std::u32string_view(&c, 1));
                        p.Small = run.small;
                        const int cw = m.charWidth(c);
                        int step;
                        if (!vertical) {
                            p.X = along_;
                            p.Y = pos + (run.small ? smallOffset : 0);
                            step = cw;
                        } else {
                            p.Y = along_;
                            p.X = pos - (run.small ? smallOffset / 2 : 0);
                            step = cw;
                            if (!spread && !run.small && c == kTurnedChar) {
                                p.X = pos + (cw + m.textHeight()) / 2;
                                step = m.textHeight();
                            }
                        }
                        if (spread) step = cw + start.qc + (k < start.rc ? 1 : 0);
                        along_ += step;
                        ++k;
                    }
                }
            }
        }
        g += line.size();

        // The next line or column, and whether it still fits.
        const int advance = h + gap + q + (li < r ? 1 : 0);
        if (!vertical) {
            pos += advance;
            if (pos + h > rect.Bottom) break;
        } else {
            pos -= advance;
            if (pos - h < rect.Left) break;
        }
    }
}

void TPriLabel::FitFontSize(QSize current, QSize base) {
    if (current == base || base.width() <= 0 || base.height() <= 0) {
        font_.Size = sameFSize_;
        return;
    }
    static const QString sample = QStringLiteral("あいうえお");
    const int dpi = iScreenInch();
    TextMeasure m;
    m.setVertical(fontAngle_ == faLong);
    m.setFont(font_.Name, sameFSize_, font_.Bold, font_.Italic, dpi);
    const int target = truncToInt(m.textWidth(sample) * double(current.width()) / base.width());
    const int e = zoomedSize(double(current.height()) / base.height() * sameFSize_);
    auto diff = [&](int size) {
        m.setFont(font_.Name, size, font_.Bold, font_.Italic, dpi);
        return std::abs(m.textWidth(sample) - target);
    };
    const int dm = diff(e - 1), d0 = diff(e), dp = diff(e + 1);
    int size = e;
    if (dp < d0 && dp < dm) size = e + 1;
    else if (dm < d0 && dm < dp) size = e - 1;
    font_.Size = size;
}

void TPriLabel::ScaleLayout(QSize current, QSize base, bool relayout, int dpi) {
    if (relayout) {
        const int l = roundHalfEven(MmLeft() / 254.0 * dpi);
        const int t = roundHalfEven(MmTop() / 254.0 * dpi);
        const TRect rect{l, t, l + roundHalfEven(MmWidth() / 254.0 * dpi),
                         t + roundHalfEven(MmHeight() / 254.0 * dpi)};
        TextMeasure canvas;
        ApplyFont(canvas, sameFSize_, bmLayout, dpi);
        LayoutText(canvas, rect, bmLayout, bltStrings_, glyphs_);
        // A character the layout could not place is a character the box
        // does not show.
        overflow_ = std::any_of(glyphs_.begin(), glyphs_.end(),
                                [](const TBltPos& g) { return g.Char.isEmpty(); });
    }
    if (current == base || base.width() <= 0 || base.height() <= 0) {
        for (TBltPos& g : glyphs_) {
            g.DrawX = g.X;
            g.DrawY = g.Y;
        }
    } else {
        const double fx = double(current.width()) / base.width();
        const double fy = double(current.height()) / base.height();
        std::vector<TBltPos> spread;
        const bool sideSpread = sidePos_ == psKintou, longSpread = longPos_ == tlKintou;
        if (sideSpread || longSpread) {
            // Spread lines are laid out again at the display size, so they
            // still reach both edges exactly.
            TextMeasure canvas;
            ApplyFont(canvas, font_.Size, bmLayout, dpi);
            LayoutText(canvas, TRect{Left(), Top(), Left() + Width(), Top() + Height()}, bmLayout,
                       bltStrings_, spread);
        }
        for (size_t i = 0; i < glyphs_.size(); ++i) {
            TBltPos& g = glyphs_[i];
            const bool haveSpread = i < spread.size();
            g.DrawX = sideSpread && haveSpread ? spread[i].X
                      : current.width() == base.width() ? g.X
                                                         : roundHalfEven(g.X * fx);
            g.DrawY = longSpread && haveSpread ? spread[i].Y
                      : current.height() == base.height() ? g.Y
                                                           : roundHalfEven(g.Y * fy);
        }
    }
    layoutPending_ = false;
}

void TPriLabel::FitToText() {
    TextMeasure canvas;
    ApplyFont(canvas, font_.Size, bmLayout, iScreenInch());
    SetHeight(canvas.textHeight() * static_cast<int>(bltStrings_.size()));
    int maxPlain = 0, width = 0;
    for (const QString& line : bltStrings_) {
        const int plain = canvas.textWidth(line);
        if (plain > maxPlain) {
            maxPlain = plain;
            width = canvas.textWidth(line + QStringLiteral("**"));
        }
    }
    SetWidth(width);
}

void TPriLabel::MmToScreen(QSize current, QSize base, int dpi) {
    TPriBase::MmToScreen(current, base, dpi);
    FitFontSize(current, base);
    UpdateCharSpace(dpi);
    RebuildLines();
    ScaleLayout(current, base, true, dpi);
}

void TPriLabel::ScreenToMm(QSize current, QSize base, int dpi) {
    TPriBase::ScreenToMm(current, base, dpi);
    if (layoutPending_) return;
    RebuildLines();
    ScaleLayout(current, base, true, dpi);
}

QRect TPriLabel::GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) {
    const QRect r = TPriBase::GetPrintRect(offset, dpiX, dpiY, offXmm, offYmm);
    const int res = fontAngle_ == faLong ? dpiY : dpiX;
    printCharExtra_ = iScreenInch() > 0 ? truncToInt(double(res) / iScreenInch() * screenCharExtra_) : 0;
    return r;
}

QRect TPriLabel::MapToImageRect(int targetW, int targetH, const TMargins& m) {
    return TPriBase::MapToImageRect(targetW, targetH, m);
}
