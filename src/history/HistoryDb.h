#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class QSqlQuery;

// One saved document as the history keeps it: the date of saving, its
// number and name as text, and where the file is. FilePath is relative to
// the application folder when the file lies below it, else absolute; when
// it is empty the file is found by number and name in the documents folder.
struct HistoryRow {
    QString CreateDate;
    QString FileNumber;
    QString FileName;
    QString FilePath;
};

// The history database: table `history` in an SQLite file. Every value
// goes in through bound parameters. A file that is not a database, or whose
// table cannot be read, is moved aside and a new one started, so a damaged
// file costs the old rows but never a save. A locked file fails after a
// short wait instead of blocking the program.
//
// Only a plain table of ours is used: a `history` that is a view, a virtual
// table, has generated columns, triggers or indexes of its own, or lacks a
// column is refused, as the file was made for something else. Every query
// is bounded: a value longer than limits::kMaxHistoryValueBytes or a
// statement running past a fixed number of steps fails with a message
// instead of running on.
class HistoryDb {
public:
    explicit HistoryDb(const QString& path);
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    // Opens the file to write, making it (for its owner alone) and the
    // table when missing; an existing file of ours that others may read is
    // closed to them. With repair, a damaged file is moved aside
    // (movedAside() names where) and a fresh one made; without, it is only
    // reported. False with error() otherwise.
    bool open(bool repair = true);
    // Opens the file only to read it: read-only, so nothing is ever made in
    // it or changed. False with error() when it is missing, not a regular
    // file, empty, not an SQLite database or has no history table of ours.
    bool openForReading();
    bool isOpen() const { return open_; }
    const QString& error() const { return error_; }
    const QString& movedAside() const { return movedAside_; }

    bool record(const HistoryRow& row);
    // The rows in the order they were written; of a longer history the
    // newest limits::kMaxHistoryRows. False when those rows hold more than
    // limits::kMaxHistoryTextBytes of text. Opens the file for reading when
    // it is not open.
    bool rows(std::vector<HistoryRow>& out);
    // The newest `count` documents, newest first, each file once.
    bool recent(int count, std::vector<HistoryRow>& out);

    // Where a row's document is: its FilePath when filled, else
    // documentsFolder/<first character of the number>/<number>_<name>.tda.
    static QString documentPath(const HistoryRow& row, const QString& applicationFolder,
                                const QString& documentsFolder);
    // The row a save of this file writes, dated now: a name "a12345_家族"
    // is number "a12345" and name "家族"; any other name has no number.
    static HistoryRow rowForSave(const QString& filePath, const QString& applicationFolder);

private:
    bool connect(bool readOnly);
    // Makes the file (mode 0600) when it is missing, else closes an
    // existing one of ours to others.
    void keepPrivate();
    bool prepareTable();
    // Whether `history` is a plain table of ours; notes whether it has the
    // path column.
    bool checkTable();
    // Runs one statement with a fresh step budget.
    bool run(QSqlQuery& q, const QString& sql);
    bool run(QSqlQuery& q);
    bool queryFailed(const QSqlQuery& q, const QString& doing);
    bool fail(const QString& what);
    void close();

    QString path_;
    QString connection_;
    QString error_;
    QString movedAside_;
    bool open_ = false;
    bool hasPath_ = false;
    int nativeError_ = 0;
    // Progress calls left to the statement running; the SQLite handler
    // counts it down and stops the statement at zero.
    int64_t stepsLeft_ = 0;
};
