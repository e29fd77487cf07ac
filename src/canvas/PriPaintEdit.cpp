// Keys, selection commands, adding objects and editing them by kind.

#include "canvas/PriPaint.h"

#include "canvas/CanvasAccessible.h"

#include "dlgpack/DlgPackApi.h"
#include "document/OutMessage.h"
#include "merge/RecordFile.h"
#include "modules/ModulesApi.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/Exception.h"
#include "platform/ModuleLoader.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {

// A field takes what the chooser gave: a column prints that column and
// shows its name as a column's, «氏名»; a date category shows its name.
void bindField(TPriField& f, const TFieldColumnChoice& chosen) {
    f.SetCategoryNum(chosen.CategoryNum);
    f.SetCategoryName(chosen.CategoryName);
    f.SetColumnNameShown(chosen.CategoryNum >= 0);
}

// The direction of an arrow key.
QPoint arrowStep(int key) {
    switch (key) {
    case Qt::Key_Left:
        return {-1, 0};
    case Qt::Key_Right:
        return {1, 0};
    case Qt::Key_Up:
        return {0, -1};
    case Qt::Key_Down:
        return {0, 1};
    default:
        return {};
    }
}

} // namespace

// ------------------------------------------------------------------ selection

void TPriPaint::NotifySelectionFont() {
    if (!host_) return;
    const auto& sel = core_.SelectList();
    TPriBase* first = sel.empty() ? nullptr : sel.front();
    host_->UpdateFontBar(dynamic_cast<TPriLabel*>(first) ? first : nullptr);
}

bool TPriPaint::SelectAll() {
    ClearSelection();
    for (auto& o : core_.ObjectList())
        SelectObject(o.get());
    const bool any = !core_.SelectList().empty();
    if (any) core_.SelectCheck = mnSearchOn;
    return any;
}

bool TPriPaint::SelectStep(int step) {
    auto& list = core_.ObjectList();
    if (list.empty()) return false;
    const size_t n = list.size();
    // The step goes on from the keyboard's object, else from the first
    // selected one, so Tab after a click continues from what was clicked.
    TPriBase* from = FocusObject();
    if (!from && !core_.SelectList().empty()) from = core_.SelectList().front();
    size_t index = step > 0 ? 0 : n - 1;
    if (from)
        for (size_t i = 0; i < n; ++i)
            if (list[i].get() == from)
                index = static_cast<size_t>(std::ptrdiff_t(i + n) + step) % n;
    TPriBase* to = list[index].get();
    ClearSelection();
    SelectObject(to);
    current_ = to;
    core_.SelectCheck = mnSearchOn;
    SetFocusObject(to, true);
    RenderPage(nullptr, true, true);
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
    return true;
}

TPriBase* TPriPaint::FocusObject() const {
    if (!focus_) return nullptr;
    for (const auto& o : core_.ObjectList())
        if (o.get() == focus_) return focus_;
    return nullptr;
}

void TPriPaint::SetFocusObject(TPriBase* o, bool fromKeyboard) {
    const bool moved = o != focus_;
    focus_ = o;
    focusShown_ = fromKeyboard && o;
    if (o && (moved || fromKeyboard)) announceCanvasFocus(*this, *o);
}

bool TPriPaint::FocusFrameShown() const {
    TPriBase* o = FocusObject();
    if (!focusShown_ || !o) return false;
    const auto& sel = core_.SelectList();
    return std::find(sel.begin(), sel.end(), o) != sel.end();
}

QRect TPriPaint::FocusFrameRect() const {
    TPriBase* o = FocusObject();
    if (!o) return {};
    // The handles reach 3 pixels past the edges; the frame stands 2 more
    // outside them. A line's box may be flat, the frame never is.
    constexpr int kGap = 5;
    return o->BoundsRect().normalized().adjusted(-kGap, -kGap, kGap, kGap);
}

bool TPriPaint::EditFocusObject() {
    const auto& sel = core_.SelectList();
    TPriBase* target = FocusObject();
    if (!target || std::find(sel.begin(), sel.end(), target) == sel.end())
        target = sel.size() == 1 ? sel.front() : nullptr;
    if (!target) return false;
    current_ = target;
    EditByKind();
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
    return true;
}

bool TPriPaint::SelectNext() {
    return SelectStep(1);
}
bool TPriPaint::SelectPrevious() {
    return SelectStep(-1);
}

bool TPriPaint::NudgeSelection(int dx, int dy) {
    return Nudge(false, dx, dy);
}
bool TPriPaint::NudgeSize(int dx, int dy) {
    return Nudge(true, dx, dy);
}

void TPriPaint::moveOnPaper(TPriBase& o, int dx, int dy) {
    const int left = o.Left(), top = o.Top();
    o.MoveBy(dx, dy);
    const QSize cur = size(), base = core_.PagePixelSize();
    const int dpi = screenDpi();
    if (cur.width() <= 0 || cur.height() <= 0 || dpi <= 0) return;
    const auto tenths = [dpi](int px, int whole, int shown) {
        return roundHalfEven(double(px) * whole / shown / dpi * 254.0);
    };
    o.SetMmLeft(o.MmLeft() + tenths(o.Left() - left, base.width(), cur.width()));
    o.SetMmTop(o.MmTop() + tenths(o.Top() - top, base.height(), cur.height()));
}

// Tenths of a millimetre of place or size on paper for every unlocked
// selected object, as one undoable step. The paper rectangle is changed
// and the screen follows it, so a nudge is the same distance at every zoom
// and a move never rounds the size.
bool TPriPaint::Nudge(bool resize, int dx, int dy) {
    if (core_.SelectList().empty()) return false;
    const std::vector<TPriBase*> targets = core_.UnlockedSelection();
    auto command = std::make_unique<TChangeGeometryCommand>(
        core_, targets, resize ? undotext::Resize() : undotext::Move());
    const TPriPaper& paper = core_.PrintPaper();
    for (TPriBase* o : targets) {
        if (resize) {
            // A line with no extent across keeps none; nothing shrinks
            // below a tenth.
            const bool line = dynamic_cast<TPriLine*>(o) != nullptr;
            if (!line || o->MmWidth() > 0) o->SetMmWidth(std::max(1, o->MmWidth() + dx));
            if (!line || o->MmHeight() > 0) o->SetMmHeight(std::max(1, o->MmHeight() + dy));
        } else {
            // As with a drag, an object may hang over the page's edge but
            // not leave the page.
            const QPoint to = o->GetMmPos() + QPoint(dx, dy);
            if (to.x() > paper.PageWidth() || to.y() > paper.PageHeight() ||
                to.x() + o->MmWidth() < 0 || to.y() + o->MmHeight() < 0)
                continue;
            o->SetMmPos(to);
        }
        o->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
        o->UpdateHandles();
    }
    core_.Push(std::move(command));
    return !targets.empty();
}

void TPriPaint::ForgetGoneCurrent() {
    // A later object may be made at the same address; the keyboard must
    // not land on it as if it were the one that went.
    if (!FocusObject()) focus_ = nullptr;
    if (!current_) return;
    for (const auto& o : core_.ObjectList())
        if (o.get() == current_) return;
    // The object left the page; a step in the history owns it now.
    current_ = nullptr;
}

void TPriPaint::Undo() {
    if (core_.Undo()) {
        ForgetGoneCurrent();
        core_.SelectCheck = core_.SelectList().empty() ? mnNone : mnSearchOn;
        RenderPage(nullptr, true, true);
    }
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
}

void TPriPaint::Redo() {
    if (core_.Redo()) {
        ForgetGoneCurrent();
        core_.SelectCheck = core_.SelectList().empty() ? mnNone : mnSearchOn;
        RenderPage(nullptr, true, true);
    }
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
}

bool TPriPaint::DeleteSelection() {
    const bool deleted = core_.DeleteSelection();
    ForgetGoneCurrent();
    if (deleted) RenderPage(nullptr, true, true);
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
    return deleted;
}

bool TPriPaint::HandleKey(int key, bool shiftDown, bool controlDown) {
    bool changed = false;
    if (controlDown) {
        switch (key) {
        case Qt::Key_A:
            changed = SelectAll();
            break;
        case Qt::Key_Z:
            if (shiftDown)
                Redo();
            else
                Undo();
            return true;
        case Qt::Key_Y:
            Redo();
            return true;
        case Qt::Key_C:
            CopySelection(false);
            return true;
        case Qt::Key_X:
            CopySelection(true);
            return true;
        case Qt::Key_V:
            PasteClipboard();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            // Ctrl+Shift+arrow sizes by 1 mm; Ctrl alone is left to others.
            if (!shiftDown) return false;
            const QPoint d = arrowStep(key) * kNudgeLarge;
            changed = NudgeSize(d.x(), d.y());
            break;
        }
        default:
            return false;
        }
    } else {
        switch (key) {
        case Qt::Key_Tab:
            if (shiftDown)
                SelectPrevious();
            else
                SelectNext();
            return true;
        case Qt::Key_Backtab:
            SelectPrevious();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return EditFocusObject();
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            // 0.1 mm, 1 mm with Shift: the distance on paper, not on screen.
            const QPoint d = arrowStep(key) * (shiftDown ? kNudgeLarge : kNudgeSmall);
            changed = NudgeSelection(d.x(), d.y());
            break;
        }
        case Qt::Key_Delete:
            DeleteSelection();
            return true;
        default:
            return false;
        }
    }
    if (changed) RenderPage(nullptr, true, true);
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
    return true;
}

// ------------------------------------------------------------------ adding

std::unique_ptr<TPriBase> TPriPaint::PrepareNew(std::unique_ptr<TPriBase> o) {
    o->SetBounds(band_.Left, band_.Top, band_.Width(), band_.Height());
    o->SetBackImage(&core_.PageBitmap());
    o->SetForcusCheck(true);
    o->ScreenToMm(size(), core_.PagePixelSize(), screenDpi());
    return o;
}

bool TPriPaint::CommitAdd(std::unique_ptr<TPriBase> o) {
    TPriBase* added = o.get();
    std::vector<std::unique_ptr<TPriBase>> one;
    one.push_back(std::move(o));
    if (!core_.Push(std::make_unique<TAddObjectsCommand>(core_, std::move(one), undotext::Add())))
        return false;
    SelectObject(added);
    core_.SelectCheck = mnSearchOn;
    return true;
}

std::optional<QString> TPriPaint::AskText(const QString& current) {
    ModuleCall<StringEditDlgFn> call(QString::fromLatin1(modules::kTxtPack),
                                     modules::kStringEditDlg);
    if (!call) return std::nullopt;
    QByteArray buffer(30720, '\0');
    const QByteArray now = cp932::encode(current);
    if (!moduleTrue(call.fn()(now.constData(), buffer.data(), static_cast<int32_t>(buffer.size()))))
        return std::nullopt;
    return cp932::decode(QByteArrayView(buffer.constData()));
}

bool TPriPaint::AddText() {
    auto label = std::make_unique<TPriLabel>();
    label->SetSmallCheck(true);
    // A new text breaks its lines as Japanese is typeset; the user may turn
    // it off in the font dialog.
    label->SetKinsokuCheck(true);
    label->SetColor(0xFFFFFF);
    const TFont& def = core_.DefaultFont();
    label->SetSameFSize(def.Size);
    label->Font().Name = def.Name;
    label->Font().Color = def.Color;
    auto o = PrepareNew(std::move(label));
    auto* l = static_cast<TPriLabel*>(o.get());
    l->UpdateCharSpace(screenDpi());
    l->FitFontSize(size(), core_.PagePixelSize());
    RenderPage(l, true, false);
    const std::optional<QString> text = AskText(QString());
    if (!text) return false;
    l->SetDataString(*text);
    l->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    return CommitAdd(std::move(o));
}

bool TPriPaint::AddImage() {
    auto o = PrepareNew(std::make_unique<TPriImage>());
    const QString file = PictureFileName(QStringLiteral("画像の追加"), paths::dataFolder());
    if (file.isEmpty()) return false;
    auto* img = static_cast<TPriImage*>(o.get());
    try {
        if (!img->LoadPictureFile(file)) {
            QMessageBox::information(window(), QStringLiteral("Velmora"),
                                     core_.OutMess() ? core_.OutMess()->GetMessageText(3)
                                                     : QString());
            return false;
        }
    } catch (const Exception&) {
        QMessageBox::information(window(), QStringLiteral("Velmora"),
                                 core_.OutMess() ? core_.OutMess()->GetMessageText(4) : QString());
        return false;
    }
    img->RebuildLight();
    return CommitAdd(std::move(o));
}

bool TPriPaint::AddImageFromFile(const QString& fileName) {
    if (fileName.isEmpty()) {
        QMessageBox::information(window(), QStringLiteral("Velmora"),
                                 QStringLiteral("失敗しました"));
        return false;
    }
    band_ = TRect{0, 0, width() / 3, height() / 3};
    auto o = PrepareNew(std::make_unique<TPriImage>());
    auto* img = static_cast<TPriImage*>(o.get());
    try {
        if (!img->LoadPictureFile(fileName)) return false;
    } catch (const Exception&) {
        return false;
    }
    img->RebuildLight();
    CommitAdd(std::move(o));
    RenderPage(nullptr, true, true);
    return true;
}

bool TPriPaint::AddField() {
    auto field = std::make_unique<TPriField>();
    field->SetKinsokuCheck(true);
    field->SetColor(0xFFFFFF);
    const TFont& def = core_.DefaultFont();
    field->SetSameFSize(def.Size);
    field->Font().Name = def.Name;
    field->Font().Color = def.Color;
    auto o = PrepareNew(std::move(field));
    auto* f = static_cast<TPriField*>(o.get());
    f->UpdateCharSpace(screenDpi());
    f->FitFontSize(size(), core_.PagePixelSize());
    RenderPage(f, true, false);
    const std::optional<TFieldColumnChoice> chosen =
        ChooseFieldColumn(QStringLiteral("フィールド追加"), -1);
    if (!chosen) return false;
    bindField(*f, *chosen);
    f->SetFieldState(fsText);
    f->SetFieldMode(fmStandAlone);
    f->SetDataString(f->ShownName());
    f->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    return CommitAdd(std::move(o));
}

bool TPriPaint::AddShape(TBltShape kind) {
    auto shape = std::make_unique<TPriShape>();
    shape->SetShape(kind);
    shape->Pen() = TPen{0x000000, psSolid, 1};
    shape->SetSamePSize(1);
    shape->Brush() = TBrush{0x000000, bsClear};
    auto o = PrepareNew(std::move(shape));
    o->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    return CommitAdd(std::move(o));
}

bool TPriPaint::AddLine(QPoint start, QPoint end) {
    auto line = std::make_unique<TPriLine>();
    line->SetPoints(start, end);
    line->Pen() = TPen{0x000000, psSolid, 1};
    line->SetSamePSize(1);
    auto o = PrepareNew(std::move(line));
    static_cast<TPriLine*>(o.get())->SetPoints(start, end);
    return CommitAdd(std::move(o));
}

bool TPriPaint::AddPortal() {
    auto portal = std::make_unique<TPriPortal>();
    portal->Pen() = TPen{0x000000, psSolid, 1};
    portal->SetSamePSize(1);
    portal->Brush() = TBrush{0xFFFFFF, bsClear};
    auto o = PrepareNew(std::move(portal));
    auto* p = static_cast<TPriPortal*>(o.get());
    p->SetObjHeight(band_.Height() + 1);
    {
        // The band drawn is the first row; the others follow it.
        const int rowHeight = std::max(1, p->MmHeight());
        const int mmHeight = p->MmHeight();
        p->SetMmHeight(rowHeight * std::max(1, p->Rows()));
        QString detail;
        if (std::optional<bool> done = AskPortalSettings(*p, rowHeight, detail)) {
            if (!*done) return false;
            p->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
            // The portal and the detail file it shows are one step.
            TDocumentSettings settings = core_.Settings();
            settings.RecordMeisaiFile = detail;
            core_.BeginMacro(undotext::Add());
            core_.ChangeSettings(settings, undotext::Print());
            const bool added = CommitAdd(std::move(o));
            core_.EndMacro();
            return added;
        }
        p->SetMmHeight(mmHeight);
    }
    ModuleCall<PortalSettingDlgFn> call(QStringLiteral("gfxpack"), "PortalSettingDlg");
    if (!call) return false;
    int32_t rows = 10;
    QByteArray name(1024, '\0');
    const QStringList fields;
    if (!moduleTrue(call.fn()(&rows, "", name.data(), static_cast<int32_t>(name.size()), &fields)))
        return false;
    p->SetRows(rows);
    p->SetHeight(p->ObjHeight() * rows);
    p->SetDataname(cp932::decode(QByteArrayView(name.constData())));
    p->ScreenToMm(size(), core_.PagePixelSize(), screenDpi());
    return CommitAdd(std::move(o));
}

bool TPriPaint::AddCalendar() {
    auto o = PrepareNew(std::make_unique<TPriCarendar>());
    auto* c = static_cast<TPriCarendar*>(o.get());
    try {
        c->SetBasePageSize(core_.PagePixelSize());
        c->LoadHolidays(paths::holidayFile());
    } catch (const Exception&) {
        QMessageBox::information(window(), QStringLiteral("Velmora"),
                                 core_.OutMess() ? core_.OutMess()->GetMessageText(7) : QString());
        return false;
    }
    ModuleCall<CarendarSetDlgFn> call(QStringLiteral("txtpack"), "CarendarSetDlg");
    if (!call || !moduleTrue(call.fn()(c))) return false;
    c->ComputeGrid();
    c->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    return CommitAdd(std::move(o));
}

// ------------------------------------------------------------------ font bar

void TPriPaint::ChangeSelectedText(const std::function<void(TPriLabel&)>& change) {
    std::vector<TPriBase*> texts;
    for (TPriBase* o : core_.UnlockedSelection())
        if (dynamic_cast<TPriLabel*>(o)) texts.push_back(o);
    auto command = std::make_unique<TChangePropertiesCommand>(core_, texts, undotext::Font());
    for (TPriBase* o : texts) {
        auto* l = static_cast<TPriLabel*>(o);
        change(*l);
        l->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    }
    core_.Push(std::move(command));
    if (host_) host_->UpdateEditButtons();
}

void TPriPaint::SetSelectionFontName(const QString& name) {
    ChangeSelectedText([&](TPriLabel& l) { l.Font().Name = name; });
}

void TPriPaint::SetSelectionFontSize(int points) {
    if (points <= 0) return;
    ChangeSelectedText([&](TPriLabel& l) { l.SetSameFSize(points); });
}

void TPriPaint::SetSelectionFontStyle(int index) {
    if (index < 0 || index > 3) return;
    ChangeSelectedText([&](TPriLabel& l) {
        l.Font().Bold = index & 1;
        l.Font().Italic = index & 2;
        l.Font().Underline = l.Font().StrikeOut = false;
    });
}

// ------------------------------------------------------------------ editing by kind

void TPriPaint::EditByKind() {
    if (!current_ || current_->LockCheck()) return;
    if (const CanvasKind* k = FindCanvasKind(current_->ObjectNum()); k && k->edit) k->edit(*this);
}

bool TPriPaint::EditText() {
    auto* l = dynamic_cast<TPriLabel*>(current_);
    if (!l) return false;
    const std::optional<QString> text = AskText(l->DataString());
    if (!text) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{l},
                                                              undotext::Text());
    l->SetDataString(*text);
    l->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    core_.Push(std::move(command));
    RenderPage(nullptr, true, true);
    return true;
}

bool TPriPaint::EditFieldCategory() {
    auto* f = dynamic_cast<TPriField*>(current_);
    if (!f) return false;
    const std::optional<TFieldColumnChoice> chosen =
        ChooseFieldColumn(QStringLiteral("フィールド追加"), f->CategoryNum());
    if (!chosen) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{f},
                                                              undotext::Text());
    bindField(*f, *chosen);
    f->RebuildLines();
    f->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    core_.Push(std::move(command));
    RenderVisible();
    if (host_) host_->UpdateEditButtons();
    return true;
}

std::optional<bool> TPriPaint::AskPortalSettings(TPriPortal& p, int rowHeight,
                                                QString& detailFile) {
    ModuleCall<PortalSettingDlgExFn> call(QString::fromLatin1(modules::kGfxPack),
                                          modules::kPortalSettingDlgEx);
    // An older module has only the rows and the data name.
    if (!call) return std::nullopt;
    TPortalSettings s;
    s.Rows = p.Rows();
    s.RowHeight = rowHeight;
    s.DataName = p.Dataname();
    s.DetailFile = core_.RecordMeisaiFile();
    s.BrowseFolder = core_.TempLatePath().isEmpty()
                         ? paths::recordFileFolder()
                         : QFileInfo(core_.TempLatePath()).absolutePath();
    const QStringList fields = fieldUnit_ ? fieldUnit_->NameList() : QStringList();
    std::optional<QString> detail;
    // A detail file the document cannot keep, or may not read, is asked
    // for again with the rest of the answers as the user left them.
    do {
        if (!moduleTrue(call.fn()(&s, &fields))) return false;
        detail =
            s.DetailFile == core_.RecordMeisaiFile() ? s.DetailFile : KeepRecordFile(s.DetailFile);
    } while (!detail);
    // The height follows the rows and the row height only when either
    // changed: the shown row height is rounded, an untouched form keeps the
    // portal as it was.
    const bool resized = s.Rows != p.Rows() || s.RowHeight != rowHeight;
    p.SetRows(std::max(1, int(s.Rows)));
    p.SetDataname(s.DataName);
    if (resized) {
        p.SetMmHeight(s.RowHeight * p.Rows());
        p.MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    }
    detailFile = *detail;
    return true;
}

bool TPriPaint::EditPortal() {
    auto* p = dynamic_cast<TPriPortal*>(current_);
    if (!p) return false;
    {
        TPriPortal edited;
        edited.AssignFrom(*p, false);
        const int rows = std::max(1, p->Rows());
        QString detail;
        const std::optional<bool> done = AskPortalSettings(edited, p->MmHeight() / rows, detail);
        if (done) {
            if (!*done) return false;
            core_.BeginMacro(undotext::Settings());
            TDocumentSettings settings = core_.Settings();
            settings.RecordMeisaiFile = detail;
            core_.ChangeSettings(settings, undotext::Print());
            auto command = std::make_unique<TChangePropertiesCommand>(
                core_, std::vector<TPriBase*>{p}, undotext::Settings());
            const bool resized = edited.Rows() != p->Rows() || edited.MmHeight() != p->MmHeight();
            p->SetRows(edited.Rows());
            p->SetDataname(edited.Dataname());
            if (resized) {
                p->SetMmHeight(edited.MmHeight());
                p->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
            }
            core_.Push(std::move(command));
            core_.EndMacro();
            RenderPage(nullptr, true, true);
            return true;
        }
    }
    ModuleCall<PortalSettingDlgFn> call(QStringLiteral("gfxpack"), "PortalSettingDlg");
    if (!call) return false;
    int32_t rows = p->Rows();
    QByteArray name(1024, '\0');
    const QByteArray current = cp932::encode(p->Dataname());
    // The portal names one of the field files as its data.
    const QStringList fields = fieldUnit_ ? fieldUnit_->NameList() : QStringList();
    if (!moduleTrue(call.fn()(&rows, current.constData(), name.data(),
                              static_cast<int32_t>(name.size()), &fields)))
        return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{p},
                                                              undotext::Settings());
    p->SetRows(std::max(1, static_cast<int>(rows)));
    p->SetHeight(p->ObjHeight() * p->Rows());
    p->SetDataname(cp932::decode(QByteArrayView(name.constData())));
    p->ScreenToMm(size(), core_.PagePixelSize(), screenDpi());
    core_.Push(std::move(command));
    RenderPage(nullptr, true, true);
    return true;
}

bool TPriPaint::EditCalendar() {
    auto* c = dynamic_cast<TPriCarendar*>(current_);
    if (!c) return false;
    ModuleCall<CarendarSetDlgFn> call(QStringLiteral("txtpack"), "CarendarSetDlg");
    if (!call) return false;
    TPriCarendar edited;
    edited.AssignFrom(*c, false);
    if (!moduleTrue(call.fn()(&edited))) return false;
    // The weekday labels over the calendar follow its first weekday, in the
    // same undoable step.
    const std::vector<TPriField*> labels = core_.WeekdayLabels(*c);
    std::vector<TPriBase*> recorded{c};
    recorded.insert(recorded.end(), labels.begin(), labels.end());
    auto command =
        std::make_unique<TChangePropertiesCommand>(core_, recorded, undotext::Settings());
    c->AssignFrom(edited, false);
    c->ComputeGrid();
    c->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    if (core_.PlaceWeekdayLabels(*c))
        for (TPriField* f : labels) {
            f->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
            f->UpdateHandles();
        }
    core_.Push(std::move(command));
    RenderPage(nullptr, true, true);
    return true;
}
