#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "platform/Exception.h"

// A line of the holiday file whose month is not a number.
class EHolidayError : public Exception {
public:
    using Exception::Exception;
};

// The dates drawn in holiday colours, one list of lines per month, as read
// from the holiday file (one "yyyymmdd" a line).
class THolidayList {
public:
    // Nothing happens for a missing file. A line whose 5th and 6th
    // characters are not a number stops the reading with EHolidayError and
    // leaves the list unloaded.
    void Load(const QString& path);
    bool Loaded() const { return loaded_; }
    // Year without leading zeros, then month and day with two digits each.
    bool IsHoliday(int year, int month, int day) const;
    const QStringList& Month(int m) const { return months_[static_cast<size_t>(m - 1)]; }

private:
    std::array<QStringList, 12> months_;
    bool loaded_ = false;
};
