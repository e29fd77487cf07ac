#include "document/OutMessage.h"

#include "platform/Cp932.h"
#include "platform/Limits.h"

#include <QFile>

QString TOutMessage::FallbackText() { return QStringLiteral("エラーが発生しました"); }

bool TOutMessage::LoadMessages(const QString& path) {
    QByteArray bytes;
    if (!QFile::exists(path) ||
        !limits::readWholeFile(path, limits::kMaxDataFileBytes, bytes, nullptr))
        return false;
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        // Convert each line on its own: a lead byte at the end of a line must
        // not swallow the line break.
        const QString line = cp932::decode(QByteArrayView(bytes).sliced(start, end - start));
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
        const qsizetype p = line.indexOf(QLatin1Char(':'));
        if (p >= 0 && p + 1 < line.size())
            lines.append(line.mid(p + 1));
        else
            lines.append(FallbackText());
    }
    lines_ = std::move(lines);
    return true;
}

QString TOutMessage::GetMessageText(int number) const {
    if (number < 0 || number >= lines_.size()) return FallbackText();
    return lines_[number];
}
