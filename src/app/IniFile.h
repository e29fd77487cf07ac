#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A settings file in the classic profile format: [Section] lines and
// key=value lines, read as UTF-8 or CP932 and written as UTF-8. Keys and
// sections compare without regard to case; writing keeps every other line
// of the file as it was. Line breaks in what is written become spaces, so
// a value never reaches past its own line.
class IniFile {
public:
    bool load(const QString& path); // false when the file does not exist
    bool save(const QString& path) const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal with a leading 0x; anything else is `def`.
    int readInt(const QString& section, const QString& key, int def) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    const QString* find(const QString& section, const QString& key) const;
    QList<Section> sections_;
};
