#include "app/IniFile.h"

#include "platform/Cp932.h"
#include "platform/Limits.h"
#include "platform/OutputFile.h"

#include <QFile>

namespace {

// What goes into the file stays on its line: a value with a line break in
// it (a folder name can hold one) would otherwise start lines of its own,
// and could add any section or key to the settings. Each CR and LF becomes
// a space.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

bool IniFile::load(const QString& path) {
    QByteArray bytes;
    if (!limits::readWholeFile(path, limits::kMaxDataFileBytes, bytes, nullptr)) return false;
    sections_.clear();
    const QString text = cp932::decodeText(bytes);
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append({line.mid(1, line.size() - 2).trimmed(), {}});
            current = &sections_.last();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || !current) continue;
        current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return true;
}

bool IniFile::save(const QString& path) const {
    QString text;
    for (const Section& s : sections_) {
        text += QLatin1Char('[') + oneLine(s.name) + QStringLiteral("]\r\n");
        for (const auto& e : s.entries)
            text +=
                oneLine(e.first) + QLatin1Char('=') + oneLine(e.second) + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // UTF-8, so the file reads right in any editor; load takes either.
    return writeOutputFile(path, text.toUtf8(), nullptr);
}

const QString* IniFile::find(const QString& section, const QString& key) const {
    for (const Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (const auto& e : s.entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) return &e.second;
    }
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const QString* v = find(section, key);
    return v ? *v : def;
}

int IniFile::readInt(const QString& section, const QString& key, int def) const {
    const QString* v = find(section, key);
    if (!v) return def;
    bool ok = false;
    int value;
    if (v->startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = static_cast<int>(v->mid(2).toUInt(&ok, 16));
    else
        value = v->toInt(&ok, 10);
    return ok ? value : def;
}

void IniFile::writeString(const QString& section, const QString& rawKey, const QString& rawValue) {
    // Kept on one line, as the file will hold it.
    const QString name = oneLine(section), key = oneLine(rawKey), value = oneLine(rawValue);
    for (Section& s : sections_) {
        if (s.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        for (auto& e : s.entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
                e.second = value;
                return;
            }
        s.entries.append({key, value});
        return;
    }
    sections_.append({name, {{key, value}}});
}

void IniFile::writeInt(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}
