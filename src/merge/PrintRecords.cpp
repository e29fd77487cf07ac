#include "merge/PrintRecords.h"

#include "document/DocumentCore.h"
#include "document/NamedFiles.h"
#include "platform/Cp932.h"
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
    if (path.isEmpty()) return {};
    const QString whole = namedfiles::canonical(path);
    if (!documentPath.isEmpty()) {
        const QString folder = namedfiles::canonical(QFileInfo(documentPath).absolutePath());
        if (whole.startsWith(folder + QLatin1Char('/'))) {
            const QString relative = QDir(folder).relativeFilePath(whole);
            return relative.contains(QLatin1Char('/')) ? relative : QStringLiteral("./") + relative;
        }
    }
    const QString name = QFileInfo(whole).fileName();
    for (const QString& folder : paths::recordFileFolders())
        if (QFileInfo(whole).absolutePath() == namedfiles::canonical(folder) &&
            namedfiles::canonical(FindRecordFile(name, documentPath)) == whole)
            return name;
    return whole;
}

QString RecordFileNameFault(const QString& name) {
    if (cp932::decode(cp932::encode(name)) != name)
        return QStringLiteral(
                   "「%1」には文書に保存できない文字（Shift_JIS にない文字）が含まれています。"
                   "ファイル名やフォルダー名を変えてから選んでください。")
            .arg(name);
    if (cp932::encode(name).size() > kMaxRecordFileNameBytes)
        return QStringLiteral("「%1…」は長すぎて文書に保存できません（%2バイトまで）。")
            .arg(name.left(40))
            .arg(kMaxRecordFileNameBytes);
    return {};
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
                *error =
                    QStringLiteral("レコードファイル「%1」は文書のフォルダーとレコードファイルの"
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
                      const QString& detailPath, TPrintRecordFiles& out, QString* error,
                      const QString& mainSheet) {
    return LoadPrintRecords(doc, mode, mainPath, detailPath, doc.RecordHeader(), out, error,
                            mainSheet);
}

bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, bool header, TPrintRecordFiles& out,
                      QString* error, const QString& mainSheet) {
    out = {};
    // A file given on purpose is read whatever the mode, so a wrong name is
    // never passed over in silence.
    if ((ModeUsesMainFile(mode) || !mainPath.isEmpty()) &&
        !loadOne(doc, mainPath, doc.RecordMainFile(), {.HeaderLine = header, .Sheet = mainSheet},
                 out.Main, error))
        return false;
    if ((ModeUsesDetailFile(mode) || !detailPath.isEmpty()) &&
        !loadOne(doc, detailPath, doc.RecordMeisaiFile(), {}, out.Detail, error))
        return false;
    return true;
}
