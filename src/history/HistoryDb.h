#pragma once

#include <QString>
#include <vector>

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
class HistoryDb {
public:
    explicit HistoryDb(const QString& path);
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    // Opens the file, making it and the table when missing. With repair, a
    // damaged file is moved aside (movedAside() names where) and a fresh one
    // made; without, it is only reported. False with error() otherwise.
    bool open(bool repair = true);
    bool isOpen() const { return open_; }
    const QString& error() const { return error_; }
    const QString& movedAside() const { return movedAside_; }

    bool record(const HistoryRow& row);
    // The rows in the order they were written.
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
    bool prepareTable();
    bool fail(const QString& what);
    void close();

    QString path_;
    QString connection_;
    QString error_;
    QString movedAside_;
    bool open_ = false;
    int nativeError_ = 0;
};
