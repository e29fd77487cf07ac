// The canvas and the document's record files: binding a field to a column
// of the main record file, choosing that file, and whether its first line
// names the columns.

#include "canvas/FieldColumnDlg.h"
#include "canvas/PriPaint.h"

#include "merge/PrintRecords.h"
#include "merge/RecordFile.h"
#include "platform/FileFilters.h"
#include "platform/Paths.h"

#include <QFileDialog>
#include <QFileInfo>

std::unique_ptr<TRecordFile> TPriPaint::readMainRecordFile(QString& note, bool asWritten) {
    const QString name = core_.RecordMainFile();
    if (name.isEmpty()) {
        note = QStringLiteral("レコードファイルが指定されていません");
        return nullptr;
    }
    const QString path = FindRecordFile(name, core_.TempLatePath());
    if (path.isEmpty()) {
        note = QStringLiteral("レコードファイル「%1」が見つかりません").arg(name);
        return nullptr;
    }
    // The same question a print asks (mode 3 reads the main file only).
    if (!core_.MayReadNamed(path) && !AllowNamedFiles(3, 0)) {
        note = QStringLiteral("レコードファイル「%1」の読み込みが許可されていません").arg(name);
        return nullptr;
    }
    QString why;
    std::unique_ptr<TRecordFile> file = TRecordFile::Load(
        path, &why, {.HeaderLine = !asWritten && core_.RecordHeader(), .Sheet = {}});
    if (!file) {
        note = QStringLiteral("レコードファイル「%1」を読めません：%2").arg(name, why);
        return nullptr;
    }
    note = QStringLiteral("レコードファイル：%1（%2件）").arg(name).arg(file->RecordCount());
    return file;
}

std::optional<TFieldColumnChoice> TPriPaint::ChooseFieldColumn(const QString& caption,
                                                               int category) {
    FieldColumnDlg dialog(caption, category, window());
    std::unique_ptr<TRecordFile> file;
    auto list = [&] {
        QString note;
        file = readMainRecordFile(note, false);
        dialog.SetFile(file.get(), note);
    };
    list();
    dialog.SetFileChooser([&] {
        if (ChooseMainRecordFile(&dialog)) list();
    });
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}

bool TPriPaint::ChooseMainRecordFile(QWidget* parent) {
    const QString start = core_.TempLatePath().isEmpty()
                              ? paths::recordFileFolder()
                              : QFileInfo(core_.TempLatePath()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("レコードファイルを開く"), start, filefilters::recordFiles());
    if (path.isEmpty()) return false;
    // The setter the print record settings use; the name is the one
    // FindRecordFile() leads back to this file.
    TDocumentSettings settings = core_.Settings();
    settings.RecordMainFile = RecordFileName(path, core_.TempLatePath());
    // Chosen by the user here and now, not named by a document from
    // elsewhere: read without asking again.
    core_.AllowNamed(path);
    core_.BeginMacro(undotext::Print());
    core_.ChangeSettings(settings, undotext::Print());
    AskRecordHeader(true);
    core_.EndMacro();
    if (host_) host_->SetStatusText(RecordNote());
    return true;
}

void TPriPaint::AskRecordHeader(bool newFile) {
    QString note;
    const std::unique_ptr<TRecordFile> asWritten = readMainRecordFile(note, true);
    if (!asWritten) return;
    RecordHeaderBox box(QFileInfo(core_.RecordMainFile()).fileName(), *asWritten,
                        newFile ? LooksLikeHeader(*asWritten) : core_.RecordHeader(), window());
    box.exec();
    TDocumentSettings settings = core_.Settings();
    settings.RecordHeader = box.Header();
    core_.ChangeSettings(settings, undotext::Print());
}
