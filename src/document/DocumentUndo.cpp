#include "document/ClipboardPayload.h"
#include "document/DocumentCore.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "platform/AppFolder.h"
#include "platform/Paths.h"

#include <QRandomGenerator>
#include <algorithm>

namespace {

// Actions whose records must bring back the kind's own settings and pictures;
// the others only ever change where an object is.
bool keepsFullCopy(int action) {
    return action == uaPaste || action == uaAdd || action == uaSettings;
}

std::unique_ptr<TPriBase> detachedCopy(const TPriBase& object, bool geometryOnly) {
    auto copy = CreateObject(object.ObjectNum());
    copy->AssignFrom(object, geometryOnly);
    copy->SetListNum(object.ListNum());
    copy->SetTag(object.Tag());
    return copy;
}

} // namespace

void DocumentCore::SaveUndo(int action, const TPriBase& object) {
    undo_.push_back(detachedCopy(object, !keepsFullCopy(action)));
    UndoState = usReverse;
}

void DocumentCore::removeRecorded() {
    TObjectList& list = ObjectList();
    for (const auto& record : undo_) {
        const int i = record->ListNum();
        if (i < 0 || i >= static_cast<int>(list.size()) || !list[i]) continue;
        std::erase(select_, list[i].get());
        list[i].reset();
    }
    std::erase_if(list, [](const std::unique_ptr<TPriBase>& o) { return !o; });
    RenumberObjects();
}

void DocumentCore::CommitUndo() {
    switch (UndoAction) {
    case uaDelete:
    case uaCut:
        if (UndoState == usReverse) removeRecorded();
        break;
    case uaPaste:
    case uaAdd:
        if (UndoState == usEnter) removeRecorded();
        break;
    case uaOrder:
        for (auto& o : ObjectList())
            o->SetTag(0);
        break;
    default:
        break;
    }
    undo_.clear();
    UndoAction = uaNone;
    UndoState = usNone;
}

void DocumentCore::SelectObject(TPriBase* object) {
    if (std::find(select_.begin(), select_.end(), object) == select_.end())
        select_.push_back(object);
    object->SetForcusCheck(true);
}

bool DocumentCore::UndoRedo() {
    bool redraw = !select_.empty();
    ClearSelection();
    TObjectList& list = ObjectList();
    auto at = [&list](const TPriBase& record) -> TPriBase* {
        const int i = record.ListNum();
        return i >= 0 && i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
    };
    // Hidden in one direction, shown and selected in the other.
    auto toggle = [&](bool show) {
        for (const auto& record : undo_) {
            TPriBase* o = at(*record);
            if (!o) continue;
            o->SetUndoCheck(!show);
            if (show) SelectObject(o);
        }
    };

    switch (UndoAction) {
    case uaDelete:
    case uaCut:
        toggle(UndoState == usReverse);
        break;
    case uaPaste:
    case uaAdd:
        toggle(UndoState != usReverse);
        break;
    case uaOrder:
        // Several objects moved one after the other: taking them back in the
        // opposite order restores the order exactly, and reversing the
        // records makes the next toggle replay them as they first ran.
        std::reverse(undo_.begin(), undo_.end());
        for (auto& record : undo_) {
            const auto found = std::find_if(
                list.begin(), list.end(), [&](const auto& o) { return o->Tag() == record->Tag(); });
            if (found == list.end()) continue;
            const int from = static_cast<int>(found - list.begin());
            auto now = detachedCopy(**found, true);
            now->SetListNum(from);
            const int to = std::clamp(record->ListNum(), 0, static_cast<int>(list.size()) - 1);
            auto moving = std::move(list[from]);
            list.erase(list.begin() + from);
            list.insert(list.begin() + to, std::move(moving));
            // The record now remembers where the object came from, so the
            // next toggle moves it back.
            record->AssignFrom(*now, true);
            record->SetListNum(from);
        }
        RenumberObjects();
        break;
    case uaMove:
    case uaResize:
    case uaSettings: {
        const bool geometryOnly = UndoAction != uaSettings;
        for (auto& record : undo_) {
            TPriBase* o = at(*record);
            if (!o) continue;
            auto now = detachedCopy(*o, geometryOnly);
            o->AssignFrom(*record, geometryOnly);
            record->AssignFrom(*now, geometryOnly);
            SelectObject(o);
        }
        break;
    }
    default:
        break;
    }
    if (UndoAction != uaNone) redraw = true;
    UndoState = UndoState == usReverse ? usEnter : usReverse;
    return redraw;
}

bool DocumentCore::DeleteSelection() {
    CommitUndo();
    bool deleted = false;
    for (TPriBase* o : select_) {
        if (o->LockCheck()) continue;
        o->SetUndoCheck(true);
        SaveUndo(uaDelete, *o);
        deleted = true;
    }
    if (deleted) {
        ClearSelection();
        UndoAction = uaDelete;
    }
    return deleted;
}

void DocumentCore::PrepareOrderChange(TPriBase* object, bool toFront) {
    // Bringing to the front keeps its tags in a smaller range than the other
    // order commands; a tag already in use would make the record find the
    // wrong object.
    const int limit = toFront ? 10'000'000 : 100'000'000;
    const TObjectList& list = ObjectList();
    int tag = 0;
    do {
        tag = QRandomGenerator::global()->bounded(1, limit);
    } while (std::any_of(list.begin(), list.end(),
                         [&](const auto& o) { return o.get() != object && o->Tag() == tag; }));
    object->SetTag(tag);
    SaveUndo(uaOrder, *object);
    UndoAction = uaOrder;
}

QByteArray DocumentCore::CopySelection(bool cut) {
    if (select_.empty()) return {};
    QByteArray payload = BuildClipboardPayload(select_);
    if (cut) {
        CommitUndo();
        UndoAction = uaCut;
        // Locked objects go onto the clipboard but stay on the page.
        for (TPriBase* o : select_) {
            if (o->LockCheck()) continue;
            o->SetUndoCheck(true);
            SaveUndo(uaCut, *o);
        }
        ClearSelection();
    }
    return payload;
}

bool DocumentCore::BeginPaste() {
    const bool hadSelection = !select_.empty();
    CommitUndo();
    ClearSelection();
    return hadSelection;
}

void DocumentCore::placePasted(std::unique_ptr<TPriBase> object) {
    object->SetBackImage(&pageBitmap_);
    object->SetListNum(static_cast<int>(ObjectList().size()));
    object->SetForcusCheck(true);
    SaveUndo(uaPaste, *object);
    SelectObject(AppendObject(std::move(object)));
    SelectCheck = mnSearchOn;
    UndoAction = uaPaste;
}

void DocumentCore::PasteObjects(std::vector<std::unique_ptr<TPriBase>> objects) {
    const int dpi = screenDpi();
    for (auto& object : objects) {
        object->SetBackImage(&pageBitmap_);
        if (auto* c = dynamic_cast<TPriCarendar*>(object.get())) {
            c->SetBasePageSize(pagePixelSize_);
            c->LoadHolidays(paths::holidayFile());
        } else if (auto* f = dynamic_cast<TPriField*>(object.get())) {
            f->UpdateCharSpace(dpi);
            f->RebuildLines();
        }
        // Through the screen and back, so the paper rectangle is one the
        // canvas can show at this zoom.
        object->MmToScreen(CanvasSize(), pagePixelSize_, dpi);
        object->ScreenToMm(CanvasSize(), pagePixelSize_, dpi);
        placePasted(std::move(object));
    }
}

TPriBase* DocumentCore::PasteText(const QString& text, QPoint screenPoint) {
    const int dpi = screenDpi();
    auto label = std::make_unique<TPriLabel>();
    label->SetBackImage(&pageBitmap_);
    label->SetBounds(screenPoint.x(), screenPoint.y(), 700, 700);
    // Lines are broken at the paper width, so it has to follow the 700 pixels
    // before the text goes in.
    label->ScreenToMm(CanvasSize(), pagePixelSize_, dpi);
    TFont font = label->Font();
    font.Name = defaultFont_.Name;
    font.Size = defaultFont_.Size;
    font.Color = defaultFont_.Color;
    label->SetFont(font);
    label->SetSameFSize(defaultFont_.Size);
    // Pasted text is a new text: Japanese line breaking is on.
    label->SetKinsokuCheck(true);
    label->SetDataString(text);
    label->FitToText();
    label->ScreenToMm(CanvasSize(), pagePixelSize_, dpi);
    TPriBase* placed = label.get();
    placePasted(std::move(label));
    return placed;
}

TPriBase* DocumentCore::PasteImage(const QImage& picture, QPoint screenPoint) {
    auto image = std::make_unique<TPriImage>();
    image->SetBackImage(&pageBitmap_);
    image->SetBounds(screenPoint.x(), screenPoint.y(), 200, 200);
    image->SetPicture(picture);
    image->ScreenToMm(CanvasSize(), pagePixelSize_, screenDpi());
    TPriBase* placed = image.get();
    placePasted(std::move(image));
    return placed;
}
