#include "objects/PriCarendar.h"

#include "objects/EnumNames.h"
#include "platform/BinaryStream.h"

#include <QDate>
#include <QJsonArray>

namespace {
const char* const kCarenType[] = {"caNormal", "caSide", "caLong", "caSchedule"};
const char* const kCarenMonth[] = {"cm1", "cm2", "cm3", "cm6", "cm12"};
const char* const kStartYoubi[] = {"sySun", "syMon"};
const char* const kStepCount[] = {"sc5", "sc6"};

// Floor division and modulo, so that years before the common era or
// garbage from a file still give a weekday in 0..6.
long floorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long floorMod(long a, long b) { return a - floorDiv(a, b) * b; }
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
    for (int d = 1, i = firstDay_; d <= days_ && i <= 41; ++d, ++i) grid_[static_cast<size_t>(i)] = d;
}

void TPriCarendar::LoadHolidays(const QString& path) { holidays_.Load(path); }

void TPriCarendar::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriCarendar*>(&source);
    if (!s || geometryOnly) return;
    // The copy does not recompute the grid: the dialog and undo copies set
    // what they need.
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

void TPriCarendar::DescribeProperties(QJsonObject& o) const {
    TPriBase::DescribeProperties(o);
    o.insert("Year", year_);
    o.insert("Month", month_);
    o.insert("DayColor", static_cast<qint64>(dayColor_));
    o.insert("SunColor", static_cast<qint64>(sunColor_));
    o.insert("SatColor", static_cast<qint64>(satColor_));
    o.insert("HoliColor", static_cast<qint64>(holiColor_));
    o.insert("FontName", fontName_);
    o.insert("SameFSize", sameFSize_);
    o.insert("BeDayBltCheck", beDayBltCheck_);
    o.insert("CarenType", enumName(kCarenType, carenType_));
    o.insert("CarenMonth", enumName(kCarenMonth, carenMonth_));
    o.insert("StartYoubi", enumName(kStartYoubi, startYoubi_));
    o.insert("StepCount", enumName(kStepCount, stepCount_));
    o.insert("SidePos", sidePosName(sidePos_));
    o.insert("LongPos", longPosName(longPos_));
    o.insert("GridCheck", gridCheck_);
    for (int set = 0; set < 2; ++set) {
        const size_t i = static_cast<size_t>(set);
        const QString n = QString::number(set + 1);
        o.insert("DaybackColor" + n, static_cast<qint64>(dayBack_[i]));
        o.insert("SunbackColor" + n, static_cast<qint64>(sunBack_[i]));
        o.insert("SatbackColor" + n, static_cast<qint64>(satBack_[i]));
        o.insert("HolibackColor" + n, static_cast<qint64>(holiBack_[i]));
    }
}
