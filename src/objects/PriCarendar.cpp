#include "objects/PriCarendar.h"

#include "objects/DrawUtils.h"
#include "objects/Fonts.h"
#include "platform/BinaryStream.h"
#include "platform/Rounding.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <exception>
#include <vector>

namespace {

// Floor division and modulo, so that years before the common era or
// garbage from a file still give a weekday in 0..6.
long floorDiv(long a, long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
long floorMod(long a, long b) {
    return a - floorDiv(a, b) * b;
}

TPriCarendar::CellErrorHandler& cellErrorHandler() {
    static TPriCarendar::CellErrorHandler handler;
    return handler;
}

// Edges of `count` slices of `length` pixels from `start`; the first
// length mod count slices are one pixel longer.
std::vector<int> sliceEdges(int start, int length, int count) {
    std::vector<int> edges(static_cast<size_t>(count) + 1);
    const int size = length / count, extra = length % count;
    edges[0] = start;
    for (int i = 0; i < count; ++i)
        edges[static_cast<size_t>(i) + 1] = edges[static_cast<size_t>(i)] + size + (i < extra);
    return edges;
}

// Grid lines as filled bands. A line of width pw through pixel column x
// covers x - pw / 2 .. x - pw / 2 + pw - 1 (the pixels a pen of that width
// centred on the column covers), and runs the same amount past both end
// pixels, so corners of the grid close squarely at every width.
void gridLineDown(QPainter& p, int x, int y0, int y1, int pw) {
    p.fillRect(QRect(x - pw / 2, y0 - pw / 2, pw, y1 - y0 + pw), Qt::black);
}

void gridLineAcross(QPainter& p, int y, int x0, int x1, int pw) {
    p.fillRect(QRect(x0 - pw / 2, y - pw / 2, x1 - x0 + pw, pw), Qt::black);
}

void reportCellFailure() {
    if (const auto& handler = cellErrorHandler()) handler(QStringLiteral("描画失敗"));
}
} // namespace

TPriCarendar::TPriCarendar() : TPriBase(okCalendar) {
    const QDate today = QDate::currentDate();
    year_ = today.year();
    month_ = today.month();
    ComputeGrid();
}

void TPriCarendar::SetYear(int v) {
    year_ = v;
    ComputeGrid();
}

void TPriCarendar::SetMonth(int v) {
    month_ = v;
    ComputeGrid();
}

void TPriCarendar::SetStartYoubi(TStartYoubi v) {
    startYoubi_ = v;
    ComputeGrid();
}

int TPriCarendar::ZellerFirstDay(int year, int month) {
    long y = year, m = month;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const long k = floorMod(y, 100);
    const long j = floorDiv(y, 100);
    const long h = 1 + floorDiv(13 * (m + 1), 5) + k + floorDiv(k, 4) + floorDiv(j, 4) - 2 * j;
    return static_cast<int>(floorMod(h, 7));
}

int TPriCarendar::DaysIn(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

void TPriCarendar::ComputeGrid() {
    const int h = ZellerFirstDay(year_, month_);
    days_ = DaysIn(year_, month_);
    if (carenType_ == caNormal && startYoubi_ == syMon) {
        firstDay_ = h == 0 ? 5 : h == 1 ? 6 : h - 2;
        sunCol_ = 6;
        satCol_ = 5;
    } else {
        firstDay_ = h == 0 ? 6 : h - 1;
        sunCol_ = 0;
        satCol_ = 6;
    }
    grid_.fill(0);
    for (int d = 1, i = firstDay_; d <= days_ && i <= 41; ++d, ++i)
        grid_[static_cast<size_t>(i)] = d;
}

void TPriCarendar::LoadHolidays(const QString& path) {
    holidays_ = THolidayList::Shared(path);
}

const THolidayList& TPriCarendar::Holidays() const {
    static const THolidayList none;
    return holidays_ ? *holidays_ : none;
}

void TPriCarendar::SetCellErrorHandler(CellErrorHandler handler) {
    cellErrorHandler() = std::move(handler);
}

void TPriCarendar::MmToScreen(QSize current, QSize base, int dpi) {
    TPriBase::MmToScreen(current, base, dpi);
    basePage_ = base;
}

void TPriCarendar::ScreenToMm(QSize current, QSize base, int dpi) {
    TPriBase::ScreenToMm(current, base, dpi);
    basePage_ = base;
}

int TPriCarendar::NumberSize(int pageHeight) const {
    const double f =
        basePage_.height() > 0 && pageHeight > 0 ? double(pageHeight) / basePage_.height() : 1.0;
    return zoomedSize(f * sameFSize_);
}

TPriCarendar::DayKind TPriCarendar::KindOf(int day, bool sunday, bool saturday) const {
    if (holidays_ && holidays_->IsHoliday(year_, month_, day)) return dkHoliday;
    if (sunday) return dkSunday;
    if (saturday) return dkSaturday;
    return dkWeekday;
}

TColor TPriCarendar::TextColor(DayKind kind) const {
    switch (kind) {
    case dkHoliday:
        return holiColor_;
    case dkSunday:
        return sunColor_;
    case dkSaturday:
        return satColor_;
    default:
        return dayColor_;
    }
}

TColor TPriCarendar::BackColor(DayKind kind, int set) const {
    const size_t i = static_cast<size_t>(set);
    switch (kind) {
    case dkHoliday:
        return holiBack_[i];
    case dkSunday:
        return sunBack_[i];
    case dkSaturday:
        return satBack_[i];
    default:
        return dayBack_[i];
    }
}

void TPriCarendar::DrawCell(QPainter& canvas, int day, const QRect& cell, TColor text, TColor back,
                            int size, TSidePos side, TLongPos along, bool transparent) {
    // The space keeps one-digit numbers lined up with two-digit ones in a
    // fixed-pitch face; centred numbers need no such help.
    QString label = QString::number(day);
    if (day < 10 && sidePos_ != psCenter) label.prepend(QLatin1Char(' '));
    if (!transparent) canvas.fillRect(cell, toQColor(back));

    const QFont font = documentFont(fontName_, pointsToPixels(size, deviceDpiY(canvas)));
    const QFontMetrics fm(font, canvas.device());
    const int tw = fm.horizontalAdvance(label);
    const int th = fm.height();
    const int left = cell.x(), right = cell.x() + cell.width();
    const int top = cell.y(), bottom = cell.y() + cell.height();
    int x, y;
    switch (side) {
    case psRight:
        x = right - tw - tw / 10;
        break;
    case psCenter:
        x = (left + right) / 2 - tw / 2;
        break;
    default:
        x = left + tw / 10;
        break;
    }
    switch (along) {
    case tlBottom:
        y = bottom - th - th / 10;
        break;
    case tlCenter:
        y = (top + bottom) / 2 - th / 2;
        break;
    default:
        y = top + th / 10;
        break;
    }
    canvas.setFont(font);
    canvas.setPen(toQColor(text));
    // (x, y) is the top of the text's character cell; the painter wants the
    // baseline.
    canvas.drawText(QPoint(x, y + fm.ascent()), label);
}

void TPriCarendar::DrawFoldCell(QPainter& canvas, const QRect& cell, int column, int upperDay,
                                int numberSize, QSize quarter) {
    // The fifth row shares its first cells with the days that did not get a
    // sixth row: the early day top left, the day a week later bottom right.
    // The cell takes its column's colour: it stands for two days, so it is
    // never coloured as a holiday.
    const bool sunday = column == sunCol_, saturday = column == satCol_;
    if (!TransParent()) canvas.fillRect(cell, toQColor(sunday ? sunBack_[0] : dayBack_[0]));
    const int size = truncToInt(0.8 * numberSize);
    const QRect upper(cell.topLeft(), quarter);
    const QRect lower(cell.topLeft() + QPoint(quarter.width(), quarter.height()), quarter);
    const int lowerDay = upperDay + 7;
    DrawCell(canvas, upperDay, upper, TextColor(KindOf(upperDay, sunday, saturday)), 0, size,
             psCenter, tlCenter, true);
    DrawCell(canvas, lowerDay, lower, TextColor(KindOf(lowerDay, sunday, saturday)), 0, size,
             psCenter, tlCenter, true);
}

void TPriCarendar::DrawMonthTable(QPainter& canvas, const QRect& area, const QRect& clip,
                                  int size) {
    const int rows = stepCount_ == sc5 ? 5 : 6;
    const std::vector<int> colEdge = sliceEdges(area.x(), area.width(), 7);
    const std::vector<int> rowEdge = sliceEdges(area.y(), area.height(), rows);
    // Five rows are one short when day 1 falls late in the week of a long
    // month; the last days then share the fifth row's first cells.
    const bool fold =
        stepCount_ == sc5 && ((firstDay_ == 5 && days_ == 31) || (firstDay_ == 6 && days_ >= 30));
    const QSize quarter((area.width() / 7) / 2, (area.height() / rows) / 2);

    for (int row = 0; row < rows; ++row) {
        const int set = row % 2;
        for (int col = 0; col < 7; ++col) {
            const size_t r = static_cast<size_t>(row), c = static_cast<size_t>(col);
            const QRect cell(colEdge[c], rowEdge[r], colEdge[c + 1] - colEdge[c],
                             rowEdge[r + 1] - rowEdge[r]);
            const int day = grid_[r * 7 + c];
            const bool sunday = col == sunCol_, saturday = col == satCol_;
            try {
                if (fold && row == 4 && col <= 1 && grid_[35 + c] != 0) {
                    DrawFoldCell(canvas, cell, col, day, size, quarter);
                } else if (day == 0) {
                    if (!TransParent()) {
                        const DayKind kind = sunday ? dkSunday : saturday ? dkSaturday : dkWeekday;
                        canvas.fillRect(cell, toQColor(BackColor(kind, set)));
                    }
                } else {
                    const DayKind kind = KindOf(day, sunday, saturday);
                    DrawCell(canvas, day, cell, TextColor(kind), BackColor(kind, set), size,
                             sidePos_, longPos_, TransParent());
                }
            } catch (const std::exception&) {
                reportCellFailure();
            }
        }
    }

    if (!gridCheck_) return;
    ClipScope clipScope(canvas, clip);
    const int pw = GridPenWidth();
    const int top = area.y(), bottom = area.y() + area.height();
    const int left = area.x(), right = area.x() + area.width();
    for (int x : colEdge)
        gridLineDown(canvas, x, top, bottom, pw);
    for (int y : rowEdge)
        gridLineAcross(canvas, y, left, right, pw);
}

void TPriCarendar::DrawDayStrip(QPainter& canvas, const QRect& area, const QRect& clip, int size,
                                bool across) {
    const std::vector<int> edges =
        across ? sliceEdges(area.x(), area.width(), 31) : sliceEdges(area.y(), area.height(), 31);
    // A strip always counts weeks from Sunday, whatever the week start.
    const int h = ZellerFirstDay(year_, month_);
    const int sundayFirstColumn = h == 0 ? 6 : h - 1;
    const int s = sundayFirstColumn == 0 ? 0 : 7 - sundayFirstColumn;

    for (int i = 0; i < 31 && i < days_; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int len = edges[k + 1] - edges[k];
        const QRect cell = across ? QRect(edges[k], area.y(), len, area.height())
                                  : QRect(area.x(), edges[k], area.width(), len);
        try {
            const DayKind kind = KindOf(i + 1, i % 7 == s, i % 7 == (s + 6) % 7);
            DrawCell(canvas, i + 1, cell, TextColor(kind), BackColor(kind, 0), size, sidePos_,
                     longPos_, TransParent());
        } catch (const std::exception&) {
            reportCellFailure();
        }
    }

    if (!gridCheck_) return;
    ClipScope clipScope(canvas, clip);
    const int pw = GridPenWidth();
    const int left = area.x(), right = area.x() + area.width();
    const int top = area.y(), bottom = area.y() + area.height();
    if (across) {
        gridLineAcross(canvas, top, left, right, pw);
        gridLineAcross(canvas, bottom, left, right, pw);
        for (int x : edges)
            gridLineDown(canvas, x, top, bottom, pw);
    } else {
        gridLineDown(canvas, left, top, bottom, pw);
        gridLineDown(canvas, right, top, bottom, pw);
        for (int y : edges)
            gridLineAcross(canvas, y, left, right, pw);
    }
}

void TPriCarendar::DrawCalendar(QPainter& canvas, const QRect& area, const QRect& clip, int size) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(Qt::NoBrush);
    switch (carenType_) {
    case caNormal:
        DrawMonthTable(canvas, area, clip, size);
        break;
    case caSide:
        DrawDayStrip(canvas, area, clip, size, true);
        break;
    case caLong:
        DrawDayStrip(canvas, area, clip, size, false);
        break;
    default:
        break; // a schedule keeps its area for the user's own notes
    }
    canvas.restore();
}

void TPriCarendar::DrawFocus(QPainter& canvas) {
    if (!ForcusCheck()) return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // Black rather than the usual light frame: the light one would vanish
    // against the cell colours.
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(outlineRect(Left(), Top(), Left() + Width(), Top() + Height()));
    for (const TRect& h : handleRects_) {
        canvas.fillRect(h.toQRect(), Qt::black);
        if (LockCheck()) canvas.fillRect(h.toQRect().adjusted(1, 1, -1, -1), Qt::white);
    }
    canvas.restore();
}

void TPriCarendar::DrawOnPage(TBltMode, QPainter& canvas) {
    onScreen_ = true;
    QRect page(QPoint(0, 0), PageSize());
    if (page.isEmpty() && canvas.device())
        page = QRect(0, 0, canvas.device()->width(), canvas.device()->height());
    DrawCalendar(canvas, BoundsRect(), page, NumberSize(PageSize().height()));
    DrawFocus(canvas);
}

void TPriCarendar::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                           const TMargins&, QPoint, bool) {
    onScreen_ = false;
    // Paper gets the design size, whatever the zoom on screen.
    DrawCalendar(canvas, objRect, cellRect, sameFSize_);
}

void TPriCarendar::PaintTo(QPainter& canvas, const QRect& target, QSize, QSize targetSize) {
    onScreen_ = false;
    DrawCalendar(canvas, target, QRect(QPoint(0, 0), targetSize), NumberSize(targetSize.height()));
}

void TPriCarendar::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriCarendar*>(&source);
    if (!s || geometryOnly) return;
    // The copy does not recompute the grid: the dialog and undo copies set
    // what they need. It shows the same holidays (the list is shared, not
    // copied).
    holidays_ = s->holidays_;
    year_ = s->year_;
    month_ = s->month_;
    dayColor_ = s->dayColor_;
    sunColor_ = s->sunColor_;
    satColor_ = s->satColor_;
    holiColor_ = s->holiColor_;
    carenType_ = s->carenType_;
    carenMonth_ = s->carenMonth_;
    startYoubi_ = s->startYoubi_;
    stepCount_ = s->stepCount_;
    sidePos_ = s->sidePos_;
    longPos_ = s->longPos_;
    if (s->fontName_.size() < 1024) fontName_ = s->fontName_;
    beDayBltCheck_ = s->beDayBltCheck_;
    sameFSize_ = s->sameFSize_;
    gridCheck_ = s->gridCheck_;
    SetTransParent(s->TransParent());
    dayBack_ = s->dayBack_;
    sunBack_ = s->sunBack_;
    satBack_ = s->satBack_;
    holiBack_ = s->holiBack_;
}

bool TPriCarendar::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    year_ = s.readI32();
    month_ = s.readI32();
    dayColor_ = s.readColor();
    sunColor_ = s.readColor();
    satColor_ = s.readColor();
    holiColor_ = s.readColor();
    fontName_ = s.readString();
    sameFSize_ = s.readI32();
    beDayBltCheck_ = s.readFlag();
    carenType_ = static_cast<TCarenType>(s.readEnum());
    carenMonth_ = static_cast<TCarenMonth>(s.readEnum());
    startYoubi_ = static_cast<TStartYoubi>(s.readEnum());
    stepCount_ = static_cast<TStepCount>(s.readEnum());
    sidePos_ = static_cast<TSidePos>(s.readEnum());
    longPos_ = static_cast<TLongPos>(s.readEnum());
    gridCheck_ = s.readFlag();
    for (int set = 0; set < 2; ++set) {
        const size_t i = static_cast<size_t>(set);
        dayBack_[i] = s.readColor();
        sunBack_[i] = s.readColor();
        satBack_[i] = s.readColor();
        holiBack_[i] = s.readColor();
    }
    ComputeGrid();
    return true;
}

bool TPriCarendar::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeI32(year_);
    s.writeI32(month_);
    s.writeColor(dayColor_);
    s.writeColor(sunColor_);
    s.writeColor(satColor_);
    s.writeColor(holiColor_);
    s.writeString(fontName_);
    s.writeI32(sameFSize_);
    s.writeFlag(beDayBltCheck_);
    s.writeEnum(carenType_);
    s.writeEnum(carenMonth_);
    s.writeEnum(startYoubi_);
    s.writeEnum(stepCount_);
    s.writeEnum(sidePos_);
    s.writeEnum(longPos_);
    s.writeFlag(gridCheck_);
    for (int set = 0; set < 2; ++set) {
        const size_t i = static_cast<size_t>(set);
        s.writeColor(dayBack_[i]);
        s.writeColor(sunBack_[i]);
        s.writeColor(satBack_[i]);
        s.writeColor(holiBack_[i]);
    }
    return true;
}

