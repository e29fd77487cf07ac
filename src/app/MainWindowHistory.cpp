// The main window's history of saved documents: a row for every save, the
// template and history dialog, and the recent documents in the file menu.

#include "app/MainWindow.h"

#include "canvas/PriPaint.h"
#include "dlgpack/DlgPackApi.h"
#include "history/HistoryDb.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/ModuleLoader.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QStatusBar>

namespace {

constexpr int kRecentCount = 10;
constexpr int kStatusMillis = 15000;

} // namespace

void TPrintMainForm::RecordSave(const QString& path) {
    HistoryDb db(paths::historyDatabase());
    const bool written = db.record(HistoryDb::rowForSave(path, applicationFolder()));
    // Said once a session: the saves themselves go on working.
    if (!db.movedAside().isEmpty()) {
        statusBar()->showMessage(
            QStringLiteral("保存履歴のファイルが壊れていたため %1 に移し、新しく作り直しました")
                .arg(QFileInfo(db.movedAside()).fileName()),
            kStatusMillis);
    } else if (!written && !historyReported_) {
        historyReported_ = true;
        statusBar()->showMessage(
            QStringLiteral("保存しましたが、保存履歴に記録できませんでした（%1）").arg(db.error()),
            kStatusMillis);
    }
}

QStringList TPrintMainForm::RecentFiles() {
    QStringList files;
    if (!QFileInfo::exists(paths::historyDatabase())) return files;
    HistoryDb db(paths::historyDatabase());
    std::vector<HistoryRow> rows;
    // Newest first; files that are gone are passed over, so more rows than
    // are shown are read.
    if (!db.recent(1000, rows)) return files;
    const QString app = applicationFolder(), docs = paths::documentsFolder();
    for (const HistoryRow& r : rows) {
        const QString path = HistoryDb::documentPath(r, app, docs);
        if (path.isEmpty() || !QFileInfo(path).isFile() || files.contains(path)) continue;
        files << path;
        if (files.size() == kRecentCount) break;
    }
    return files;
}

void TPrintMainForm::fillRecentMenu(QMenu* menu) {
    menu->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        QAction* a = menu->addAction(
            QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(path).completeBaseName()));
        a->setToolTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { OpenHandedFile(path); });
    }
    if (files.isEmpty()) menu->addAction(QStringLiteral("（なし）(&N)"))->setEnabled(false);
}

void TPrintMainForm::OpenFromHistory() {
    if (!canvas_ || busy_) return;
    ModuleCall<SetTemplateNumDlgFn> call(QString::fromLatin1(dlgpack::kModule),
                                         dlgpack::kSetTemplateNumDlg);
    if (!call) return;
    const QString database = paths::historyDatabase();
    QByteArray name;
    if (QFileInfo::exists(database)) {
        // Opening with repair first: a damaged file is moved aside here, so
        // the dialog finds a readable one.
        HistoryDb db(database);
        if (db.open() && !db.movedAside().isEmpty())
            statusBar()->showMessage(
                QStringLiteral("保存履歴のファイルが壊れていたため %1 に移し、新しく作り直しました")
                    .arg(QFileInfo(db.movedAside()).fileName()),
                kStatusMillis);
        name = cp932::encode(database);
    }
    int32_t category = 0;
    std::vector<char> out(4096, '\0');
    if (!moduleTrue(call.fn()(name.isEmpty() ? nullptr : name.constData(), &category, out.data(),
                              int32_t(out.size()))))
        return;
    const QString path = cp932::decode(QByteArray(out.data()));
    if (!path.isEmpty()) OpenHandedFile(path);
}

void TPrintMainForm::PrintMonthsCommand() {
    if (!canvas_ || busy_) return;
    bool ok = false;
    const int months = QInputDialog::getInt(
        this, QStringLiteral("連続する月を印刷"),
        QStringLiteral("最初の月から何か月分を印刷しますか（0 で1ページだけ）"),
        canvas_->PrintMonths() > 0 ? canvas_->PrintMonths() : 12, 0, 24, 1, &ok);
    if (ok) canvas_->SetPrintMonths(months);
}
