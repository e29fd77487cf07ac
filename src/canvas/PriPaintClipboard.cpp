// Copy, cut and paste between the canvas and the system clipboard.

#include "canvas/PriPaint.h"

#include "document/ClipboardPayload.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>

bool TPriPaint::CanPaste() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return mime && (mime->hasFormat(QString::fromLatin1(kClipboardFormatName)) || mime->hasText() ||
                    mime->hasImage());
}

void TPriPaint::CopySelection(bool cut) {
    if (core_.SelectList().empty()) return;
    const QByteArray payload = core_.CopySelection(cut);
    ForgetGoneCurrent();
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kClipboardFormatName), payload);
    QApplication::clipboard()->setMimeData(mime);
    if (cut) RenderPage(nullptr, true, true);
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
}

void TPriPaint::PasteClipboard() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || mime->formats().isEmpty()) return;
    if (core_.BeginPaste()) RenderVisible();
    const QPoint at = core_.ScreenToPaperPoint(down_);
    bool pasted = false;
    const QString own = QString::fromLatin1(kClipboardFormatName);
    // The formats in the clipboard's own order; every one we know is pasted.
    bool textDone = false, imageDone = false;
    for (const QString& format : mime->formats()) {
        if (format == own) {
            ParsedPayload parsed = ParseClipboardPayload(mime->data(own), at);
            if (parsed.status == ParsedPayload::WrongStartMarker) {
                QMessageBox::information(window(), QStringLiteral("貼り付け"), QStringLiteral("失敗"));
                continue;
            }
            if (!parsed.objects.empty()) {
                core_.PasteObjects(std::move(parsed.objects));
                pasted = true;
            }
        } else if (!textDone && format.startsWith(QLatin1String("text/plain")) && mime->hasText()) {
            textDone = true;
            if (core_.PasteText(mime->text(), down_)) pasted = true;
        } else if (!imageDone && mime->hasImage() &&
                   (format.startsWith(QLatin1String("image/")) ||
                    format == QLatin1String("application/x-qt-image"))) {
            // Inside one process Qt offers its own image type, from other
            // programs the picture comes under image/ formats.
            imageDone = true;
            const QImage image = qvariant_cast<QImage>(mime->imageData());
            if (!image.isNull() && core_.PasteImage(image, down_)) pasted = true;
        }
    }
    core_.EndPaste();
    if (pasted) {
        core_.SelectCheck = mnSearchOn;
        RenderPage(nullptr, true, true);
    }
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
}

bool TPriPaint::DuplicateSelection() {
    const auto& selection = core_.SelectList();
    if (selection.empty()) return false;
    // Positions in the payload are relative to the first selected object.
    const QPoint at = selection.front()->GetMmPos() + QPoint(50, 50);
    ParsedPayload parsed = ParseClipboardPayload(BuildClipboardPayload(selection), at);
    if (parsed.objects.empty()) return false;
    core_.BeginPaste();
    core_.PasteObjects(std::move(parsed.objects));
    core_.EndPaste();
    RenderPage(nullptr, true, true);
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
    return true;
}
