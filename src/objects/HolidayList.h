#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

// The dates drawn in holiday colours, one list of lines per month, as read
// from the holiday file (one "yyyymmdd" a line).
class THolidayList {
public:
    // Nothing happens for a missing file. Blank lines are skipped; a line
    // whose 5th and 6th characters are not a number is left out and noted in
    // Problems(), and the other lines are used. A file over the size limit
    // for data files is not read (noted as well).
    void Load(const QString& path);
    bool Loaded() const { return loaded_; }
    // Year without leading zeros, then month and day with two digits each.
    bool IsHoliday(int year, int month, int day) const;
    const QStringList& Month(int m) const { return months_[static_cast<size_t>(m - 1)]; }
    // What was wrong with the file, for the user, naming the file and line.
    const QStringList& Problems() const { return problems_; }

    // The list of a file, read once per run (again only when the file
    // changes) and shared by every calendar; its problems go to the warning
    // handler once, when it is read.
    static std::shared_ptr<const THolidayList> Shared(const QString& path);
    // Without a handler the problems go to the log.
    static void SetWarningHandler(std::function<void(const QString&)> handler);

private:
    std::array<QStringList, 12> months_;
    QStringList problems_;
    bool loaded_ = false;
};
