// Copy, cut and paste between the canvas and the system clipboard.

#include "canvas/PriPaint.h"

#include "document/ClipboardPayload.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <algorithm>
#include <climits>

namespace {

TPaperPlaces placesOf(const std::vector<TPriBase*>& objects);

} // namespace

bool TPriPaint::CanPaste() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return mime && (mime->hasFormat(QString::fromLatin1(kClipboardFormatName)) || mime->hasText() ||
                    mime->hasImage());
}

void TPriPaint::CopySelection(bool cut) {
    if (core_.SelectList().empty()) return;
    // Remembered before a cut takes the objects away.
    copied_ = CopyTrack{};
    copied_.copiedAt = core_.SelectList().front()->GetMmPos();
    copied_.originals = placesOf(core_.SelectList());
    const QByteArray payload = core_.CopySelection(cut);
    copied_.payload = payload;
    ForgetGoneCurrent();
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kClipboardFormatName), payload);
    QApplication::clipboard()->setMimeData(mime);
    if (cut) RenderPage(nullptr, true, true);
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
}

void TPriPaint::Paste(bool atDownPoint) {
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
            const QByteArray data = mime->data(own);
            // Our own copy, still on the clipboard: placed by where its
            // original is rather than by a click made for something else.
            const bool ours = !atDownPoint && !copied_.payload.isEmpty() && data == copied_.payload;
            ParsedPayload parsed = ParseClipboardPayload(data, ours ? copied_.copiedAt : at);
            if (parsed.status == ParsedPayload::WrongStartMarker) {
                QMessageBox::information(window(), QStringLiteral("貼り付け"), QStringLiteral("失敗"));
                continue;
            }
            if (!parsed.objects.empty()) {
                if (ours) {
                    const QPoint shift = TrackedPasteShift(parsed.objects);
                    for (auto& o : parsed.objects) {
                        o->SetMmLeft(o->MmLeft() + shift.x());
                        o->SetMmTop(o->MmTop() + shift.y());
                    }
                }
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

namespace {

TPaperPlaces placesOf(const std::vector<TPriBase*>& objects) {
    TPaperPlaces places;
    for (const TPriBase* o : objects)
        places.emplace_back(o->ObjectNum(), QRect(o->GetMmPos(), o->GetMmSize()));
    return places;
}

// Every one of the places holds an object of its kind with exactly that
// paper rectangle.
bool allInPlace(const TPaperPlaces& places, const TObjectList& list) {
    if (places.empty()) return false;
    return std::all_of(places.begin(), places.end(), [&list](const auto& place) {
        return std::any_of(list.begin(), list.end(), [&place](const auto& o) {
            return o->ObjectNum() == place.first &&
                   QRect(o->GetMmPos(), o->GetMmSize()) == place.second;
        });
    });
}

} // namespace

QPoint TPriPaint::TrackedPasteShift(const std::vector<std::unique_ptr<TPriBase>>& objects) {
    // The common way of drawing programs: a copy goes 5 mm down and right
    // of the objects it was made from, the next one 5 mm on from that, so
    // copies never hide under each other; with the original gone or moved
    // the copy goes back where the original was.
    const TObjectList& list = core_.ObjectList();
    if (objects.empty() || !allInPlace(copied_.originals, list)) return {};
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const auto& o : objects) {
        left = std::min(left, o->MmLeft());
        top = std::min(top, o->MmTop());
        right = std::max(right, o->MmLeft() + std::max(0, o->MmWidth()));
        bottom = std::max(bottom, o->MmTop() + std::max(0, o->MmHeight()));
    }
    const int pageW = core_.PrintPaper().PageWidth(), pageH = core_.PrintPaper().PageHeight();
    // Copies stay on the paper where they fit: against the right or bottom
    // edge they step left or up instead, and never further than the edge.
    constexpr int kStep = 50;
    auto direction = [](int lo, int hi, int page) {
        if (page <= 0 || hi + kStep <= page || lo - kStep < 0) return 1;
        return -1;
    };
    auto keep = [](int shift, int lo, int hi, int page) {
        if (page <= 0) return shift;
        return std::clamp(shift, std::min(0, -lo), std::max(0, page - hi));
    };
    const QPoint step(kStep * direction(left, right, pageW), kStep * direction(top, bottom, pageH));
    auto placesAt = [&objects](QPoint shift) {
        TPaperPlaces places;
        for (const auto& o : objects)
            places.emplace_back(o->ObjectNum(), QRect(o->GetMmPos() + shift, o->GetMmSize()));
        return places;
    };
    // Past the copies already made at their steps.
    QPoint shift;
    for (int i = 0; i < 1000; ++i) {
        const QPoint next(keep(shift.x() + step.x(), left, right, pageW),
                          keep(shift.y() + step.y(), top, bottom, pageH));
        if (next == shift) break;
        shift = next;
        if (!allInPlace(placesAt(shift), list)) break;
    }
    return shift;
}
