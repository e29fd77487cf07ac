#include "objects/HolidayList.h"

#include "platform/Cp932.h"
#include "platform/Limits.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QtDebug>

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

// A file with thousands of bad lines is reported by its first few.
constexpr int kProblemsShown = 5;

std::function<void(const QString&)>& warningHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

} // namespace

void THolidayList::Load(const QString& path) {
    months_ = {};
    problems_.clear();
    loaded_ = false;
    if (!QFileInfo::exists(path)) return;
    QByteArray bytes;
    QString why;
    if (!limits::readWholeFile(path, limits::kMaxDataFileBytes, bytes, &why)) {
        problems_ << QStringLiteral("祝日ファイルを読み込めません: %1").arg(why);
        return;
    }
    const QString text = cp932::decode(bytes);
    std::array<QStringList, 12> months;
    int badLines = 0;
    int lineNumber = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        const QString line = text.mid(start, end - start);
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
        ++lineNumber;
        if (line.trimmed().isEmpty()) continue;
        int m = 0;
        if (!parseInt(line.mid(4, 2), m)) {
            if (++badLines <= kProblemsShown)
                problems_ << QStringLiteral("%1 の %2 行目 \"%3\" は日付ではないため読み飛ばしました")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(lineNumber)
                                 .arg(line.left(40));
            continue;
        }
        if (m >= 1 && m <= 12) months[static_cast<size_t>(m - 1)].append(line);
    }
    if (badLines > kProblemsShown)
        problems_ << QStringLiteral("%1 には日付ではない行がほかに %2 行あります")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(badLines - kProblemsShown);
    months_ = std::move(months);
    loaded_ = true;
}

bool THolidayList::IsHoliday(int year, int month, int day) const {
    if (!loaded_ || month < 1 || month > 12) return false;
    const QString key = QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QChar('0')) +
                        QStringLiteral("%1").arg(day, 2, 10, QChar('0'));
    return months_[static_cast<size_t>(month - 1)].contains(key);
}

std::shared_ptr<const THolidayList> THolidayList::Shared(const QString& path) {
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        std::shared_ptr<const THolidayList> list;
    };
    static QMutex mutex;
    static QHash<QString, Entry> cache;
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    QStringList problems;
    std::shared_ptr<const THolidayList> list;
    {
        QMutexLocker lock(&mutex);
        Entry& e = cache[info.absoluteFilePath()];
        if (e.list && e.modified == modified && e.size == size) return e.list;
        auto fresh = std::make_shared<THolidayList>();
        fresh->Load(path);
        e = Entry{modified, size, fresh};
        problems = fresh->Problems();
        list = fresh;
    }
    if (!problems.isEmpty()) {
        const QString text = problems.join(QLatin1Char('\n'));
        if (warningHandler())
            warningHandler()(text);
        else
            qWarning().noquote() << text;
    }
    return list;
}

void THolidayList::SetWarningHandler(std::function<void(const QString&)> handler) {
    warningHandler() = std::move(handler);
}
