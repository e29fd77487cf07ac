#include "document/ClipboardPayload.h"
#include "document/DocumentCore.h"
#include "document/commands/DocCommands.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "platform/AppFolder.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <algorithm>

void DocumentCore::SelectObject(TPriBase* object) {
    if (std::find(select_.begin(), select_.end(), object) == select_.end())
        select_.push_back(object);
    object->SetForcusCheck(true);
}

void DocumentCore::Forget(TPriBase* object) {
    if (!object) return;
    object->SetForcusCheck(false);
    std::erase(select_, object);
}

void DocumentCore::RefreshObject(TPriBase& object) {
    object.SetBackImage(&pageBitmap_);
    if (!pageBitmap_.isNull()) object.MmToScreen(CanvasSize(), pagePixelSize_, screenDpi());
    object.UpdateHandles();
}

void DocumentCore::RefreshSettings(TPriBase& object) {
    // Copies leave out what each kind derives from its settings.
    if (auto* c = dynamic_cast<TPriCarendar*>(&object)) {
        c->SetBasePageSize(pagePixelSize_);
        c->ComputeGrid();
    } else if (auto* f = dynamic_cast<TPriField*>(&object)) {
        f->UpdateCharSpace(screenDpi());
        f->RebuildLines();
    } else if (auto* l = dynamic_cast<TPriLabel*>(&object)) {
        l->UpdateCharSpace(screenDpi());
        l->RebuildLines();
    } else if (auto* i = dynamic_cast<TPriImage*>(&object)) {
        i->RebuildLight();
    }
}

bool DocumentCore::Push(std::unique_ptr<TDocCommand> command) {
    if (!command || !command->Prepare()) return false;
    if (macro_) {
        command->redo();
        macro_->Append(std::move(command));
    } else {
        stack_.push(command.release());
    }
    return true;
}

void DocumentCore::BeginMacro(const QString& text) {
    if (macroDepth_++ == 0) macro_ = std::make_unique<TMacroCommand>(*this, text);
}

void DocumentCore::EndMacro() {
    if (macroDepth_ == 0 || --macroDepth_ > 0) return;
    std::unique_ptr<TMacroCommand> macro = std::move(macro_);
    if (macro->Prepare()) stack_.push(macro.release());
}

bool DocumentCore::Undo() {
    if (macro_ || !stack_.canUndo()) return false;
    ClearSelection();
    stack_.undo();
    return true;
}

bool DocumentCore::Redo() {
    if (macro_ || !stack_.canRedo()) return false;
    ClearSelection();
    stack_.redo();
    return true;
}

void DocumentCore::SetUndoLimit(int steps) {
    steps = std::max(0, steps);
    if (steps == stack_.undoLimit()) return;
    // The stack takes a new limit only while it is empty.
    ClearHistory();
    stack_.setUndoLimit(steps);
}

void DocumentCore::ClearHistory() {
    if (!stack_.isClean()) modifiedOutsideStack_ = true;
    macro_.reset();
    macroDepth_ = 0;
    stack_.clear();
}

TDocumentSettings DocumentCore::Settings() const {
    TDocumentSettings s;
    s.Paper.Assign(paper_);
    s.PrintMode = printMode_;
    s.RecordMainFile = recordMainFile_;
    s.RecordMeisaiFile = recordMeisaiFile_;
    s.RecordHeader = recordHeader_;
    return s;
}

void DocumentCore::ApplySettings(const TDocumentSettings& s) {
    const TDocumentSettings before = Settings();
    if (!(paper_ == s.Paper)) ReplacePaper(s.Paper);
    printMode_ = s.PrintMode;
    recordMainFile_ = s.RecordMainFile;
    recordMeisaiFile_ = s.RecordMeisaiFile;
    recordHeader_ = s.RecordHeader;
    if (settingsChanged_) settingsChanged_(before);
}

bool DocumentCore::ChangeSettings(const TDocumentSettings& after, const QString& text) {
    return Push(std::make_unique<TChangeSettingsCommand>(*this, after, text));
}

namespace {
std::function<void(const QString&)>& unknownChangeReporter() {
    static std::function<void(const QString&)> report;
    return report;
}
} // namespace

void DocumentCore::setUnknownChangeReporter(std::function<void(const QString&)> report) {
    unknownChangeReporter() = std::move(report);
}

QByteArray DocumentCore::checkDigest() {
    QByteArray bytes;
    if (!SaveToBytes(bytes, 0)) return {};
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void DocumentCore::MarkSaved() {
    modifiedOutsideStack_ = false;
    stack_.setClean();
    if (unknownChangeReporter()) checkedDigest_ = checkDigest();
}

void DocumentCore::checkUnknownChanges() {
    if (!unknownChangeReporter() || checkedDigest_.isEmpty() || IsModified()) return;
    if (checkDigest() != checkedDigest_) unknownChangeReporter()(tempLatePath_);
}

bool DocumentCore::DeleteSelection() {
    auto command = std::make_unique<TRemoveObjectsCommand>(*this, UnlockedSelection(),
                                                           undotext::Delete());
    if (!Push(std::move(command))) return false;
    ClearSelection();
    return true;
}

QByteArray DocumentCore::CopySelection(bool cut) {
    if (select_.empty()) return {};
    QByteArray payload = BuildClipboardPayload(select_);
    if (cut) {
        // Locked objects go onto the clipboard but stay on the page.
        Push(std::make_unique<TRemoveObjectsCommand>(*this, UnlockedSelection(), undotext::Cut()));
        ClearSelection();
    }
    return payload;
}

bool DocumentCore::BeginPaste() {
    const bool hadSelection = !select_.empty();
    ClearSelection();
    BeginMacro(undotext::Paste());
    return hadSelection;
}

void DocumentCore::EndPaste() {
    EndMacro();
}

TPriBase* DocumentCore::placePasted(std::unique_ptr<TPriBase> object) {
    object->SetBackImage(&pageBitmap_);
    object->SetForcusCheck(true);
    std::vector<std::unique_ptr<TPriBase>> one;
    TPriBase* placed = object.get();
    one.push_back(std::move(object));
    if (!Push(std::make_unique<TAddObjectsCommand>(*this, std::move(one), undotext::Paste())))
        return nullptr;
    SelectCheck = mnSearchOn;
    return placed;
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
        object->MmToScreen(CanvasSize(), pagePixelSize_, dpi);
        // The paper rectangle stays exact, so a copy lands a whole number
        // of millimetres from its original. One wholly off the page is
        // shown at its edge; it then goes back to paper from there, to lie
        // where the user sees it.
        const int left = object->MmLeft(), top = object->MmTop();
        const int pageW = paper_.PageWidth(), pageH = paper_.PageHeight();
        const bool offPage = pageW <= 0 || pageH <= 0 || left > pageW || top > pageH ||
                             left + std::max(0, object->MmWidth()) < 0 ||
                             top + std::max(0, object->MmHeight()) < 0;
        if (offPage) object->ScreenToMm(CanvasSize(), pagePixelSize_, dpi);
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
    return placePasted(std::move(label));
}

TPriBase* DocumentCore::PasteImage(const QImage& picture, QPoint screenPoint) {
    auto image = std::make_unique<TPriImage>();
    image->SetBackImage(&pageBitmap_);
    image->SetBounds(screenPoint.x(), screenPoint.y(), 200, 200);
    image->SetPicture(picture);
    image->ScreenToMm(CanvasSize(), pagePixelSize_, screenDpi());
    return placePasted(std::move(image));
}
