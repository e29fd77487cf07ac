#include "objects/HolidayList.h"

#include "platform/Cp932.h"

#include <QFile>

namespace {

// Integer conversion in the manner of the run-time library the file format
// grew up with: leading blanks and a sign are allowed, nothing else.
bool parseInt(const QString& s, int& out) {
    int i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i].unicode() - '0');
    }
    out = static_cast<int>(neg ? -v : v);
    return true;
}

} // namespace

void THolidayList::Load(const QString& path) {
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return;
    const QString text = cp932::decode(f.readAll());
    std::array<QStringList, 12> months;
    loaded_ = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        const QString line = text.mid(start, end - start);
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
        int m = 0;
        if (!parseInt(line.mid(4, 2), m))
            throw EHolidayError(QStringLiteral("'%1' is not a valid integer value").arg(line.mid(4, 2)));
        if (m >= 1 && m <= 12) months[static_cast<size_t>(m - 1)].append(line);
    }
    months_ = std::move(months);
    loaded_ = true;
}

bool THolidayList::IsHoliday(int year, int month, int day) const {
    if (!loaded_ || month < 1 || month > 12) return false;
    const QString key = QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QChar('0')) +
                        QStringLiteral("%1").arg(day, 2, 10, QChar('0'));
    return months_[static_cast<size_t>(month - 1)].contains(key);
}
