#include "merge/PrintRecords.h"

#include "document/DocumentCore.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

QString FindRecordFile(const QString& name) {
    if (name.isEmpty()) return {};
    if (name.contains(QLatin1Char('/'))) return QFileInfo::exists(name) ? name : QString();
    for (const QString& folder : paths::recordFileFolders()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

bool ModeUsesMainFile(int mode) {
    return mode >= 1 && mode <= 5;
}

bool ModeUsesDetailFile(int mode) {
    return mode == 1 || mode == 4;
}

namespace {

// One file: a path given on purpose, else the document's name looked up.
bool loadOne(const QString& given, const QString& named, std::unique_ptr<TRecordFile>& out,
             QString* error) {
    QString path = given;
    if (path.isEmpty()) {
        if (named.isEmpty()) return true;
        path = FindRecordFile(named);
        if (path.isEmpty()) {
            if (error) *error = QStringLiteral("レコードファイル「%1」が見つかりません").arg(named);
            return false;
        }
    }
    QString why;
    out = TRecordFile::Load(path, &why);
    if (!out) {
        if (error) *error = why;
        return false;
    }
    return true;
}

} // namespace

bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, TPrintRecordFiles& out, QString* error) {
    out = {};
    // A file given on purpose is read whatever the mode, so a wrong name is
    // never passed over in silence.
    if ((ModeUsesMainFile(mode) || !mainPath.isEmpty()) &&
        !loadOne(mainPath, doc.RecordMainFile(), out.Main, error))
        return false;
    if ((ModeUsesDetailFile(mode) || !detailPath.isEmpty()) &&
        !loadOne(detailPath, doc.RecordMeisaiFile(), out.Detail, error))
        return false;
    return true;
}
