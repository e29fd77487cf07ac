// The Scan command: a picture from the scanner into a new image object or
// the page background.

#include "app/MainWindow.h"
#include "dlgpack/DlgPackApi.h"
#include "imaging/BigBitmap.h"
#include "imaging/BitmapUtils.h"
#include "imaging/scan/Scanner.h"
#include "imaging/ui/ScanDialogs.h"
#include "platform/ModuleLoader.h"

#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>

bool TPrintMainForm::ScanCommand() {
    // Choosing the source: its errors (libsane failing, no scanner at all)
    // are what the user must hear about; a cancelled choice ends quietly.
    try {
        TScanner& scanner = ScannerInstance();
        if (scanner.SourceName().isEmpty()) scanner.SetSourceName(scanDevice_);
        if (!SelectSource(this)) return false;
        scanDevice_ = ScannerInstance().SourceName();
    } catch (const Exception& e) {
        QMessageBox::critical(this, windowTitle(), e.message());
        return false;
    }

    // The main window stays up: the scan dialog is our own modal window on
    // top of it, not a separate program.
    TBigBitmap scanned;
    bool got = false;
    try {
        got = Acquire(scanned, true, this);
    } catch (const EScanCancelled&) {
        // The user stopped it; nothing more to say.
        return false;
    } catch (const Exception& e) {
        // A failed transfer (a scanner unplugged mid-scan, a jam) is told,
        // so the user does not wait for a picture that will not come.
        QMessageBox::warning(this, windowTitle(), e.message());
        return false;
    } catch (const std::bad_alloc&) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf16(scantext::kTransferFailed));
        return false;
    }
    raise();
    activateWindow();
    if (!got) return false;
    if (scanned.Empty()) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("スキャナから読み込めませんでした"));
        return false;
    }

    // A quarter of the scan's width and height goes to the page; the file
    // lives in a folder of our own for the length of the command.
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/a.bmp");
    {
        TBigBitmap reduced = ResizeBigBitmap(scanned, scanned.Width() / 4, scanned.Height() / 4);
        scanned.Clear();
        if (reduced.Empty()) {
            QMessageBox::information(this, windowTitle(),
                                     QStringLiteral("スキャナから読み込めませんでした"));
            return false;
        }
        QSaveFile out(file);
        if (!folder.isValid() || !out.open(QIODevice::WriteOnly) ||
            out.write(reduced.SaveToBytes()) < 0 || !out.commit()) {
            QMessageBox::warning(this, windowTitle(), QStringLiteral("保存に失敗しました"));
            return false;
        }
    }

    int32_t target = 0;
    {
        ModuleCall<SaveTWAINImageDlgFn> call(QStringLiteral("dlgpack"),
                                             dlgpack::kSaveTWAINImageDlg);
        if (!call || !moduleTrue(call.fn()(&target))) return false;
    }
    if (!canvas_) return false;
    if (target == 1) return canvas_->LoadBackground(file);
    if (target == 2) return canvas_->AddImageFromFile(file);
    return false;
}
