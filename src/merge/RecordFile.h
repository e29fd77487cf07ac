#pragma once

#include "document/RecordSource.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Record files are read whole; larger files are refused with an error that
// names this limit rather than filling the memory.
constexpr qint64 kMaxRecordFileBytes = 256LL * 1024 * 1024;

enum class TTextEncoding { Cp932, Utf8 };

// How the bytes of a record or field file are to be read: CP932, unless the
// file starts with a UTF-8 byte order mark, or is valid UTF-8 with
// non-ASCII text and not valid CP932. `bomLength` is what to skip.
TTextEncoding DetectTextEncoding(const QByteArray& bytes, int* bomLength = nullptr);
QString DecodeText(QByteArrayView bytes, TTextEncoding encoding);

// One record: its key and its lines, each a list of values.
class TKeyUnit {
public:
    QString Key;
    std::vector<QStringList> Lines;
    int LineCount() const { return int(Lines.size()); }
};

// One record file. The text is kept as read and values are cut from it
// when asked for: a file costs little more memory than its size.
class TRecordFile : public TRecordSource {
public:
    // Reads a file; its separator follows from its extension (",", for
    // .csv in any case, else a tab). Nothing and a reason on failure.
    static std::unique_ptr<TRecordFile> Load(const QString& path, QString* error = nullptr);
    // The same from bytes in memory; `fileName` picks the separator.
    static std::unique_ptr<TRecordFile> Parse(const QByteArray& bytes, const QString& fileName,
                                              QString* error = nullptr);
    static QChar SeparatorFor(const QString& fileName);

    const QString& FileName() const { return fileName_; }
    TTextEncoding Encoding() const { return encoding_; }

    // --- lookups: empty or -1 instead of failing ---
    QString KeyAt(int record) const;
    int IndexOfKey(const QString& key) const override;
    int LineCountOfKey(const QString& key) const;
    QString ValueAt(int record, int line, int column) const;
    // Values of one line (the extra last value included).
    QStringList LineValues(int record, int line) const;
    // A whole record as values, for reports.
    TKeyUnit Record(int record) const;

    // TRecordSource
    int RecordCount() const override { return int(records_.size()); }
    int LineCount(int record) const override;
    QString Value(int record, int line, int column) const override {
        return ValueAt(record, line, column);
    }
    QString Key(int record) const override { return KeyAt(record); }

private:
    TRecordFile() = default;
    // A value as a stretch of the text, cut before unquoting. Flags say
    // how to finish it when it is asked for.
    // Eight bytes a value: lengths need 28 bits under the size limit.
    struct Cell {
        quint32 Pos = 0;
        quint32 Len : 29 = 0;
        quint32 Flags : 3 = 0;
    };
    static_assert(sizeof(Cell) == 8);
    enum : quint8 { kUnquote = 1, kVerticalTab = 2, kUnescape = 4 };
    struct RecordSpan {
        Cell KeyCell;
        quint32 FirstLine = 0;
        quint32 Lines = 0;
    };
    QString cellText(const Cell& c) const;

    QString fileName_;
    TTextEncoding encoding_ = TTextEncoding::Cp932;
    QByteArray text_;
    QChar separator_;
    std::vector<Cell> cells_;
    std::vector<quint32> lineStart_;  // first cell of each line, and one past the last
    std::vector<RecordSpan> records_;
    mutable std::optional<QHash<QString, int>> keyIndex_;
};

// Every record file of the program.
class TRecordUnit {
public:
    // Every file of the folder whose extension is .csv or .tab, in any case,
    // in the order the file system lists them. Files that do not load are
    // left out.
    void LoadFolder(const QString& folder);
    // Adds one file; false when a file of that name is loaded already or it
    // does not load.
    bool AddFile(const QString& path, QString* error = nullptr);
    const TRecordFile* Find(const QString& fileName) const;
    const std::vector<std::unique_ptr<TRecordFile>>& List() const { return list_; }
    const QStringList& NameList() const { return names_; }

private:
    std::vector<std::unique_ptr<TRecordFile>> list_;
    QStringList names_;
};

// One field file: its name and its lines.
struct TFieldSon {
    QString FileName;
    QStringList Lines;
};

// Every field file of the program; its names are what the portal setting
// dialog offers.
class TFieldUnit {
public:
    void LoadFolder(const QString& folder);
    const std::vector<TFieldSon>& List() const { return list_; }
    const QStringList& NameList() const { return names_; }

private:
    std::vector<TFieldSon> list_;
    QStringList names_;
};
