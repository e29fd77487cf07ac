#include "merge/PrintRecords.h"

#include "document/DocumentCore.h"
#include "document/NamedFiles.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

QString FindRecordFile(const QString& name, const QString& documentPath) {
    if (name.isEmpty()) return {};
    if (!name.contains(QLatin1Char('/'))) {
        for (const QString& folder : paths::recordFileFolders()) {
            const QString path = QDir(folder).filePath(name);
            if (QFileInfo(path).isFile()) return path;
        }
    }
    // A path, or a bare name beside the document.
    const QString path = namedfiles::resolve(name, documentPath);
    return QFileInfo(path).isFile() ? path : QString();
}

QString RecordFileName(const QString& path, const QString& documentPath) {
    const QFileInfo file(path);
    const QString canonical = namedfiles::canonical(path);
    // The first folder that has a file of the name is where a bare name
    // leads.
    for (const QString& folder : paths::recordFileFolders()) {
        const QString there = QDir(folder).filePath(file.fileName());
        if (!QFileInfo(there).isFile()) continue;
        if (namedfiles::canonical(there) == canonical) return file.fileName();
        break;
    }
    if (!documentPath.isEmpty()) {
        const QString base = namedfiles::canonical(namedfiles::baseFolder(documentPath));
        if (canonical.startsWith(base + QLatin1Char('/'))) {
            QString relative = canonical.mid(base.size() + 1);
            // A bare name is looked for in the record file folders first,
            // where a file of the same name would win.
            if (!relative.contains(QLatin1Char('/'))) relative.prepend(QStringLiteral("./"));
            return relative;
        }
    }
    return QFileInfo(path).absoluteFilePath();
}

QStringList RecordFilesToAllow(const DocumentCore& doc, int mode) {
    QStringList out;
    auto add = [&](bool used, const QString& name) {
        const QString path = used ? FindRecordFile(name, doc.TempLatePath()) : QString();
        if (!path.isEmpty() && !doc.MayReadNamed(path) && !out.contains(path)) out << path;
    };
    add(ModeUsesMainFile(mode), doc.RecordMainFile());
    add(ModeUsesDetailFile(mode), doc.RecordMeisaiFile());
    return out;
}

bool ModeUsesMainFile(int mode) {
    return mode >= 1 && mode <= 5;
}

bool ModeUsesDetailFile(int mode) {
    return mode == 1 || mode == 4;
}

namespace {

// One file: a path given on purpose, else the document's name looked up.
bool loadOne(const DocumentCore& doc, const QString& given, const QString& named,
             TRecordReadOptions options, std::unique_ptr<TRecordFile>& out, QString* error) {
    QString path = given;
    if (path.isEmpty()) {
        if (named.isEmpty()) return true;
        path = FindRecordFile(named, doc.TempLatePath());
        if (path.isEmpty()) {
            if (error) *error = QStringLiteral("レコードファイル「%1」が見つかりません").arg(named);
            return false;
        }
        if (!doc.MayReadNamed(path)) {
            if (error)
                *error = QStringLiteral("レコードファイル「%1」は文書のフォルダーとレコードファイルの"
                                        "フォルダーの外にあるため、読み込みが許可されていません")
                             .arg(path);
            return false;
        }
    }
    QString why;
    out = TRecordFile::Load(path, &why, options);
    if (!out) {
        if (error) *error = why;
        return false;
    }
    return true;
}

} // namespace

bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, TPrintRecordFiles& out, QString* error) {
    return LoadPrintRecords(doc, mode, mainPath, detailPath, doc.RecordHeader(), out, error);
}

bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, bool header, TPrintRecordFiles& out,
                      QString* error) {
    out = {};
    // A file given on purpose is read whatever the mode, so a wrong name is
    // never passed over in silence.
    if ((ModeUsesMainFile(mode) || !mainPath.isEmpty()) &&
        !loadOne(doc, mainPath, doc.RecordMainFile(), {.HeaderLine = header}, out.Main, error))
        return false;
    if ((ModeUsesDetailFile(mode) || !detailPath.isEmpty()) &&
        !loadOne(doc, detailPath, doc.RecordMeisaiFile(), {}, out.Detail, error))
        return false;
    return true;
}
