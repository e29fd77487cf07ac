#pragma once

#include <array>
#include <functional>

#include "objects/HolidayList.h"
#include "objects/PriBase.h"

enum TCarenType : uint8_t { caNormal, caSide, caLong, caSchedule };
enum TCarenMonth : uint8_t { cm1, cm2, cm3, cm6, cm12 };
enum TStartYoubi : uint8_t { sySun, syMon };
enum TStepCount : uint8_t { sc5, sc6 };

// The day numbers of one month as a grid of cells coloured by kind of day.
class TPriCarendar : public TPriBase {
public:
    TPriCarendar();
    const char* ClassName() const override { return "TPriCarendar"; }

    int Year() const { return year_; }
    void SetYear(int v);
    int Month() const { return month_; }
    void SetMonth(int v);
    TColor DayColor() const { return dayColor_; }
    void SetDayColor(TColor v) { dayColor_ = v; }
    TColor SunColor() const { return sunColor_; }
    void SetSunColor(TColor v) { sunColor_ = v; }
    TColor SatColor() const { return satColor_; }
    void SetSatColor(TColor v) { satColor_ = v; }
    TColor HoliColor() const { return holiColor_; }
    void SetHoliColor(TColor v) { holiColor_ = v; }
    // Background colours: index 0 the first set, 1 the second; by kind.
    TColor DaybackColor(int set) const { return dayBack_[static_cast<size_t>(set)]; }
    TColor SunbackColor(int set) const { return sunBack_[static_cast<size_t>(set)]; }
    TColor SatbackColor(int set) const { return satBack_[static_cast<size_t>(set)]; }
    TColor HolibackColor(int set) const { return holiBack_[static_cast<size_t>(set)]; }
    void SetDaybackColor(int set, TColor v) { dayBack_[static_cast<size_t>(set)] = v; }
    void SetSunbackColor(int set, TColor v) { sunBack_[static_cast<size_t>(set)] = v; }
    void SetSatbackColor(int set, TColor v) { satBack_[static_cast<size_t>(set)] = v; }
    void SetHolibackColor(int set, TColor v) { holiBack_[static_cast<size_t>(set)] = v; }
    TCarenType CarenType() const { return carenType_; }
    void SetCarenType(TCarenType v) { carenType_ = v; }
    TCarenMonth CarenMonth() const { return carenMonth_; }
    void SetCarenMonth(TCarenMonth v) { carenMonth_ = v; }
    TStartYoubi StartYoubi() const { return startYoubi_; }
    void SetStartYoubi(TStartYoubi v);
    TStepCount StepCount() const { return stepCount_; }
    void SetStepCount(TStepCount v) { stepCount_ = v; }
    TSidePos SidePos() const { return sidePos_; }
    void SetSidePos(TSidePos v) { sidePos_ = v; }
    TLongPos LongPos() const { return longPos_; }
    void SetLongPos(TLongPos v) { longPos_ = v; }
    const QString& FontName() const { return fontName_; }
    void SetFontName(const QString& v) { fontName_ = v; }
    bool BeDayBltCheck() const { return beDayBltCheck_; }
    void SetBeDayBltCheck(bool v) { beDayBltCheck_ = v; }
    int SameFSize() const { return sameFSize_; }
    void SetSameFSize(int v) { sameFSize_ = v; }
    bool GridCheck() const { return gridCheck_; }
    void SetGridCheck(bool v) { gridCheck_ = v; }

    // The 42 cells of the month table (0 = empty), recomputed on changes of
    // year, month and week start.
    const std::array<int, 42>& DayGrid() const { return grid_; }
    int FirstDayIndex() const { return firstDay_; }
    int DaysInMonth() const { return days_; }
    int SunColumn() const { return sunCol_; }
    int SatColumn() const { return satCol_; }
    void ComputeGrid();

    // Weekday of the first of a month by Zeller's congruence: 0 Saturday,
    // 1 Sunday .. 6 Friday.
    static int ZellerFirstDay(int year, int month);
    static int DaysIn(int year, int month);

    // Takes the run's shared list of that file (read on first use).
    virtual void LoadHolidays(const QString& path);
    const THolidayList& Holidays() const;
    QSize BasePageSize() const { return basePage_; }
    void SetBasePageSize(QSize s) { basePage_ = s; }

    // Size of the numbers in points on a page shown at `pageHeight` pixels
    // high, the page at 100 % being the base page size.
    int NumberSize(int pageHeight) const;

    // Told "描画失敗" for a cell that could not be drawn; drawing goes on with
    // the next cell. Without a handler the cell is skipped silently.
    using CellErrorHandler = std::function<void(const QString& message)>;
    static void SetCellErrorHandler(CellErrorHandler handler);

    void DrawFocus(QPainter& canvas) override;
    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    void MmToScreen(QSize current, QSize base, int dpi) override;
    void ScreenToMm(QSize current, QSize base, int dpi) override;
    void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                 const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage) override;
    void DrawOnPage(TBltMode mode, QPainter& canvas) override;
    void PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;

protected:
    enum DayKind { dkHoliday, dkSunday, dkSaturday, dkWeekday };

    // The cells of the current layout into `area`, numbers at `size` points;
    // grid lines are clipped to `clip`.
    virtual void DrawCalendar(QPainter& canvas, const QRect& area, const QRect& clip, int size);
    void DrawMonthTable(QPainter& canvas, const QRect& area, const QRect& clip, int size);
    // One row (across) or one column (down) of 31 day cells.
    void DrawDayStrip(QPainter& canvas, const QRect& area, const QRect& clip, int size,
                      bool across);
    void DrawFoldCell(QPainter& canvas, const QRect& cell, int column, int upperDay, int numberSize,
                      QSize quarter);
    void DrawCell(QPainter& canvas, int day, const QRect& cell, TColor text, TColor back, int size,
                  TSidePos side, TLongPos along, bool transparent);
    DayKind KindOf(int day, bool sunday, bool saturday) const;
    TColor TextColor(DayKind kind) const;
    TColor BackColor(DayKind kind, int set) const;
    int GridPenWidth() const { return onScreen_ ? 1 : 4; }

    std::shared_ptr<const THolidayList> holidays_;
    QSize basePage_;
    bool onScreen_ = true;

private:
    int year_;
    int month_;
    TColor dayColor_ = 0x000000;
    TColor sunColor_ = 0x0000FF;
    TColor satColor_ = 0x000000;
    TColor holiColor_ = 0x0000FF;
    std::array<TColor, 2> dayBack_{0x02FFFAE6, 0x02FAF0DC};
    std::array<TColor, 2> sunBack_{0x02F0E6FF, 0x02EBDCFF};
    std::array<TColor, 2> satBack_{0x02FFFAE6, 0x02FAF0DC};
    std::array<TColor, 2> holiBack_{0x02F0E6FF, 0x02EBDCFF};
    TCarenType carenType_ = caNormal;
    TCarenMonth carenMonth_ = cm1;
    TStartYoubi startYoubi_ = syMon;
    TStepCount stepCount_ = sc6;
    TSidePos sidePos_ = psLeft;
    TLongPos longPos_ = tlTop;
    QString fontName_ = QStringLiteral("ＭＳ ゴシック");
    bool beDayBltCheck_ = false;
    int sameFSize_ = 14;
    bool gridCheck_ = true;

    std::array<int, 42> grid_{};
    int firstDay_ = 0;
    int days_ = 0;
    int sunCol_ = 6;
    int satCol_ = 5;
};
