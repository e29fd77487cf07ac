// The context menus and the commands behind them: drawing order, flags, the
// edit dialogs of each kind on the selection, pictures and the background.

#include "canvas/BarcodeSettingsDlg.h"
#include "canvas/PictureFileDialog.h"
#include "canvas/PriPaint.h"

#include "canvas/MonthlyPicturesDlg.h"
#include "document/NamedFiles.h"
#include "document/MonthSeries.h"
#include "canvas/PositionSizeDlg.h"

#include "art/Icons.h"
#include "dlgpack/DlgPackApi.h"
#include "document/OutMessage.h"
#include "imaging/ui/ImageEffectDlg.h"
#include "modules/ModulesApi.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/Exception.h"
#include "platform/ModuleLoader.h"
#include "platform/Paths.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace {

bool isTextKind(const TPriBase* o) {
    return dynamic_cast<const TPriLabel*>(o) != nullptr;
}

// An edited picture is encoded when the edit is made, once; saving then
// writes those bytes. A picture that cannot be encoded (beyond the limits)
// stays as pixels, and saving names the fault.
void encodeNow(const EncodedPicture& picture) {
    try {
        picture.bytes();
    } catch (const Exception&) {
    }
}

} // namespace

QString TPriPaint::PictureFileName(const QString& title, const QString& folder) {
    return picturedialog::getPictureFile(window(), title, {folder});
}

// ------------------------------------------------------------------ menus

QAction* TPriPaint::AddMenuItem(QMenu& menu, const QString& text, std::function<void()> run,
                                int icon) {
    QAction* a = menu.addAction(text);
    if (icon >= 0) a->setIcon(art::icon(icon));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

void TPriPaint::AddMenuHead(QMenu& menu) {
    AddMenuItem(
        menu, QStringLiteral("切り取り(&T)"), [this] { CopySelection(true); }, 16)
        ->setObjectName(QStringLiteral("Cut"));
    AddMenuItem(
        menu, QStringLiteral("コピー(&C)"), [this] { CopySelection(false); }, 15)
        ->setObjectName(QStringLiteral("Copy"));
    AddMenuItem(
        menu, QStringLiteral("貼り付け(&P)"), [this] { PasteClipboardHere(); }, 17)
        ->setObjectName(QStringLiteral("Paste"));
    menu.addSeparator();
    AddMenuItem(
        menu, QStringLiteral("削除(&D)"), [this] { DeleteSelection(); }, 18)
        ->setObjectName(QStringLiteral("Delete"));
    menu.addSeparator();
}

void TPriPaint::BuildPopupMenus() {
    backMenu_ = new QMenu(this);
    AddMenuHead(*backMenu_);
    AddMenuItem(*backMenu_, QStringLiteral("背景変更(&B)"), [this] {
        ChangeBackground();
    })->setObjectName(QStringLiteral("ChangeBackground"));
    AddMenuItem(*backMenu_, QStringLiteral("背景回転編集(&R)"), [this] {
        EditBackgroundRotation();
    })->setObjectName(QStringLiteral("EditBackgroundRotation"));
    AddMenuItem(*backMenu_, QStringLiteral("背景消去(&E)"), [this] {
        EraseBackground();
    })->setObjectName(QStringLiteral("EraseBackground"));
    AddMenuItem(*backMenu_, QStringLiteral("背景非表示(&H)"), [this] {
        ToggleBackground();
    })->setObjectName(QStringLiteral("ToggleBackground"));
    backMenu_->addSeparator();
    AddMenuItem(*backMenu_, QStringLiteral("位置揃え(&A)"), [this] {
        AlignSelection();
    })->setObjectName(QStringLiteral("AlignSelection"));

    lockMenu_ = new QMenu(this);
    AddMenuItem(*lockMenu_, QStringLiteral("ロック解除(&U)"), [this] {
        SetSelectionLock(false);
    })->setObjectName(QStringLiteral("Unlock"));

    for (const TObjectKindInfo& kind : ObjectKinds()) {
        QMenu* m = objectMenus_[kind.number] = new QMenu(this);
        AddMenuHead(*m);
        if (const CanvasKind* k = FindCanvasKind(kind.number); k && k->menu) k->menu(*this, *m);
        auto item = [&](const char* text, const char* name, std::function<void()> run) {
            AddMenuItem(*m, QString::fromUtf8(text), std::move(run))
                ->setObjectName(QString::fromLatin1(name));
        };
        m->addSeparator();
        item("位置とサイズ(&Z)...", "EditPositionSize", [this] { EditPositionSize(); });
        m->addSeparator();
        item("最前面に移動(&R)", "BringToFront", [this] { BringToFront(); });
        item("前面に移動(&F)", "BringForward", [this] { BringForward(); });
        item("最後面に移動(&K)", "SendToBack", [this] { SendToBack(); });
        item("後面に移動(&B)", "SendBackward", [this] { SendBackward(); });
        m->addSeparator();
        item("印刷する(&I)", "TogglePrint", [this] { TogglePrint(); });
        m->findChild<QAction*>(QStringLiteral("TogglePrint"))->setCheckable(true);
        m->addSeparator();
        item("ロック(&L)", "Lock", [this] { SetSelectionLock(true); });
    }
}

namespace {

// Names a menu item, for the tests and the window's lookups.
void named(QAction* action, const char* name) {
    action->setObjectName(QString::fromLatin1(name));
}

} // namespace

const std::vector<TPriPaint::CanvasKind>& TPriPaint::CanvasKinds() {
    using Tool = const TObjectTool&;
    static const std::vector<CanvasKind> kinds = {
        {okText,
         [](TPriPaint& c, QMenu& m) {
             named(c.AddMenuItem(m, QStringLiteral("文字列編集(&E)"), [&c] { c.EditText(); }),
                   "EditText");
             named(c.AddMenuItem(m, QStringLiteral("フォント編集(&O)"), [&c] { c.EditFont(); }),
                   "EditFont");
         },
         [](TPriPaint& c) { return c.EditText(); },
         [](TPriPaint& c, Tool, QPoint, QPoint) { return c.AddText(); }},
        {okImage,
         [](TPriPaint& c, QMenu& m) {
             auto item = [&](const QString& text, const char* name, std::function<void()> run) {
                 named(c.AddMenuItem(m, text, std::move(run)), name);
             };
             item(QStringLiteral("変更(&H)"), "ChangeImage", [&c] { c.ChangeImage(); });
             item(QStringLiteral("画像切り取り(&X)"), "EditImageCrop", [&c] { c.EditImage(0); });
             item(QStringLiteral("RGB編集(&G)"), "EditImageRgb", [&c] { c.EditImage(1); });
             item(QStringLiteral("明度編集(&E)"), "EditImageBrightness", [&c] { c.EditImage(2); });
             item(QStringLiteral("画像回転(&O)"), "EditImageTurn", [&c] { c.EditImage(3); });
             item(QStringLiteral("透過色設定(&S)"), "SetTransparentColor",
                  [&c] { c.SetTransparentColor(); });
             item(QStringLiteral("月ごとの写真(&M)..."), "EditMonthlyPictures",
                  [&c] { c.EditMonthlyPictures(); });
             item(QStringLiteral("縦横比を保つ(&A)"), "ToggleProportional",
                  [&c] { c.ToggleProportional(); });
             item(QStringLiteral("透過する(&N)"), "ToggleTransparent",
                  [&c] { c.ToggleTransparent(); });
             m.findChild<QAction*>(QStringLiteral("ToggleProportional"))->setCheckable(true);
             m.findChild<QAction*>(QStringLiteral("ToggleTransparent"))->setCheckable(true);
             m.addSeparator();
         },
         nullptr, [](TPriPaint& c, Tool, QPoint, QPoint) { return c.AddImage(); }},
        {okField,
         [](TPriPaint& c, QMenu& m) {
             auto item = [&](const QString& text, const char* name, std::function<void()> run) {
                 named(c.AddMenuItem(m, text, std::move(run)), name);
             };
             item(QStringLiteral("カテゴリ編集(&G)"), "EditFieldCategory",
                  [&c] { c.EditFieldCategory(); });
             item(QStringLiteral("文字列編集(&E)"), "EditFieldText", [&c] { c.EditFieldText(); });
             item(QStringLiteral("フォント編集(&O)"), "EditFont", [&c] { c.EditFont(); });
             m.addSeparator();
             item(QStringLiteral("文字として印刷(&S)"), "FieldStateText",
                  [&c] { c.SetFieldState(fsText); });
             item(QStringLiteral("画像として印刷(&M)"), "FieldStateImage",
                  [&c] { c.SetFieldState(fsImage); });
             item(QStringLiteral("バーコードとして印刷(&Q)"), "FieldStateBarcode",
                  [&c] { c.SetFieldState(fsBarcode); });
             for (const char* n : {"FieldStateText", "FieldStateImage", "FieldStateBarcode"})
                 m.findChild<QAction*>(QString::fromLatin1(n))->setCheckable(true);
             item(QStringLiteral("バーコード設定(&U)..."), "EditBarcodeSettings",
                  [&c] { c.EditBarcodeSettings(); });
         },
         [](TPriPaint& c) { return c.EditFieldCategory(); },
         [](TPriPaint& c, Tool, QPoint, QPoint) { return c.AddField(); }},
        {okShape,
         [](TPriPaint& c, QMenu& m) {
             named(c.AddMenuItem(m, QStringLiteral("描画スタイル変更(&S)"),
                                 [&c] { c.EditPenBrush(0); }),
                   "EditPenBrush");
         },
         [](TPriPaint& c) { return c.EditPenBrush(0); },
         [](TPriPaint& c, Tool tool, QPoint, QPoint) {
             return c.AddShape(static_cast<TBltShape>(tool.variant));
         }},
        {okLine,
         [](TPriPaint& c, QMenu& m) {
             named(c.AddMenuItem(m, QStringLiteral("描画スタイル変更(&S)"),
                                 [&c] { c.EditPenBrush(1); }),
                   "EditPenBrush");
         },
         [](TPriPaint& c) { return c.EditPenBrush(1); },
         [](TPriPaint& c, Tool, QPoint start, QPoint end) { return c.AddLine(start, end); }},
        {okPortal,
         [](TPriPaint& c, QMenu& m) {
             named(c.AddMenuItem(m, QStringLiteral("段数変更(&N)"), [&c] { c.EditPortal(); }),
                   "EditPortal");
             m.addSeparator();
             named(c.AddMenuItem(m, QStringLiteral("描画スタイル変更(&S)"),
                                 [&c] { c.EditPenBrush(0); }),
                   "EditPenBrush");
         },
         [](TPriPaint& c) { return c.EditPortal(); },
         [](TPriPaint& c, Tool, QPoint, QPoint) { return c.AddPortal(); }},
        {okCalendar,
         [](TPriPaint& c, QMenu& m) {
             named(
                 c.AddMenuItem(m, QStringLiteral("カレンダー修正(&E)"), [&c] { c.EditCalendar(); }),
                 "EditCalendar");
             m.addSeparator();
         },
         [](TPriPaint& c) { return c.EditCalendar(); },
         [](TPriPaint& c, Tool, QPoint, QPoint) { return c.AddCalendar(); }},
    };
    return kinds;
}

const TPriPaint::CanvasKind* TPriPaint::FindCanvasKind(int kind) {
    for (const CanvasKind& k : CanvasKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

QMenu* TPriPaint::PreparePopupMenu(TPriBase* object) {
    if (!backMenu_) BuildPopupMenus();
    QMenu* menu = !object                                   ? backMenu_
                  : object->LockCheck()                     ? lockMenu_
                  : objectMenus_.count(object->ObjectNum()) ? objectMenus_[object->ObjectNum()]
                                                            : backMenu_;
    auto find = [menu](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    if (menu != lockMenu_) {
        const bool selected = core_.HasSelection();
        find("Cut")->setEnabled(selected);
        find("Copy")->setEnabled(selected);
        find("Delete")->setEnabled(selected);
        find("Paste")->setEnabled(CanPaste());
    }
    if (!object) {
        find("AlignSelection")->setEnabled(core_.HasVisibleObjects());
        const bool picture = !core_.BackObject().BackPicture().isNull();
        find("EraseBackground")->setEnabled(picture);
        QAction* toggle = find("ToggleBackground");
        toggle->setEnabled(picture);
        toggle->setText(core_.BackObject().BltBackCheck() ? QStringLiteral("背景非表示(&H)")
                                                          : QStringLiteral("背景表示(&H)"));
    } else if (menu != lockMenu_) {
        find("TogglePrint")->setChecked(object->PrintCheck());
        if (auto* image = dynamic_cast<TPriImage*>(object)) {
            find("ToggleProportional")->setChecked(image->Proportional());
            find("ToggleTransparent")->setChecked(image->TransParent());
        }
        if (auto* field = dynamic_cast<TPriField*>(object)) {
            const bool text = field->FieldState() == fsText;
            find("EditFieldText")->setEnabled(text);
            find("EditFont")->setEnabled(text);
            find("FieldStateText")->setChecked(text);
            find("FieldStateImage")->setChecked(field->FieldState() == fsImage);
            find("FieldStateBarcode")->setChecked(field->FieldState() == fsBarcode);
            find("EditBarcodeSettings")->setEnabled(field->FieldState() == fsBarcode);
        }
    }
    return menu;
}

void TPriPaint::ShowPopupMenu(TPriBase* object, QPoint globalPos) {
    // The menu takes the mouse release, so the window learns of the new
    // selection here.
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
    PreparePopupMenu(object)->popup(globalPos);
}

// ------------------------------------------------------------------ commands

void TPriPaint::CommandDone(bool redraw) {
    if (redraw) RenderPage(nullptr, true, true);
    if (host_) host_->UpdateEditButtons();
}

void TPriPaint::ChangeOrder(DocumentCore::TOrderCommand command) {
    core_.ChangeOrder(command);
    CommandDone();
}

void TPriPaint::TogglePrint() {
    if (!current_) return;
    core_.TogglePrint(*current_);
    CommandDone(false);
}

void TPriPaint::SetSelectionLock(bool value) {
    CommandDone(core_.SetSelectionLock(value));
}

void TPriPaint::ToggleProportional() {
    if (!current_) return;
    CommandDone(core_.ToggleProportional(*current_));
}

void TPriPaint::ToggleTransparent() {
    if (!current_) return;
    CommandDone(core_.ToggleTransparent(*current_));
}

bool TPriPaint::EditPositionSize() {
    const std::vector<TPriBase*> targets = core_.UnlockedSelection();
    if (targets.empty()) return false;
    PositionSizeDlg::Options options;
    options.rect = core_.SelectionPaperRect();
    options.page = QSize(core_.PrintPaper().PageWidth(), core_.PrintPaper().PageHeight());
    options.sizeEditable = targets.size() == 1;
    if (auto* line = dynamic_cast<TPriLine*>(targets.front()); line && options.sizeEditable) {
        options.widthFixed = line->StartPoint().x() == line->EndPoint().x();
        options.heightFixed = line->StartPoint().y() == line->EndPoint().y();
    }
    PositionSizeDlg dialog(options, window());
    if (dialog.exec() != QDialog::Accepted) return false;
    std::optional<QSize> size;
    if (options.sizeEditable) size = dialog.Size();
    const bool changed = core_.PlaceSelection(dialog.Position(), size);
    CommandDone(changed);
    return changed;
}

bool TPriPaint::SetTransparentColor() {
    if (!current_) return false;
    const QColor chosen =
        QColorDialog::getColor(toQColor(current_->Color()), window(), QStringLiteral("透過色設定"));
    if (!chosen.isValid()) return false;
    const bool changed = core_.SetTransparentColor(fromQColor(chosen));
    CommandDone(changed);
    return changed;
}

bool TPriPaint::EditFont() {
    auto* clicked = dynamic_cast<TPriLabel*>(current_);
    if (!clicked) return false;
    ModuleCall<FontEditDlgFn> call(QString::fromLatin1(modules::kTxtPack), modules::kFontEditDlg);
    if (!call) return false;
    TPriLabel detached;
    detached.AssignFrom(*clicked, false);
    // What the dialog starts from, kept apart: the clicked text itself is one
    // of the texts changed below.
    TPriLabel shown;
    shown.AssignFrom(*clicked, false);
    const TFont f = clicked->Font();
    const int shownSize = clicked->SameFSize();
    const QByteArray name = cp932::encode(f.Name);
    QByteArray nameOut(1024, '\0');
    int32_t sizeValue = clicked->SameFSize();
    int32_t style = (f.Bold ? modules::kStyleBold : 0) | (f.Italic ? modules::kStyleItalic : 0);
    uint32_t color = f.Color;
    if (!moduleTrue(call.fn()(1, &detached, name.constData(), nameOut.data(),
                              static_cast<int32_t>(nameOut.size()), &sizeValue, &style, &color)))
        return false;
    const QString newName = cp932::decode(QByteArrayView(nameOut.constData()));
    // Only what the user changed goes to the selection: a setting left as
    // the dialog showed it must not overwrite another selected text's own.
    const bool nameChanged = newName != f.Name;
    const bool boldChanged = ((style & modules::kStyleBold) != 0) != f.Bold;
    const bool italicChanged = ((style & modules::kStyleItalic) != 0) != f.Italic;
    const bool colorChanged = color != f.Color;
    const bool sizeChanged = sizeValue != shownSize;
    std::vector<TPriBase*> targets;
    for (TPriBase* o : core_.SelectList())
        if (isTextKind(o) && !o->LockCheck()) targets.push_back(o);
    auto command = std::make_unique<TChangePropertiesCommand>(core_, targets, undotext::Font());
    for (TPriBase* o : targets) {
        auto* l = static_cast<TPriLabel*>(o);
        if (nameChanged) l->Font().Name = newName;
        if (boldChanged) l->Font().Bold = style & modules::kStyleBold;
        if (italicChanged) l->Font().Italic = style & modules::kStyleItalic;
        if (colorChanged) l->Font().Color = color;
        if (sizeChanged) l->SetSameFSize(sizeValue);
        if (detached.TransParent() != shown.TransParent())
            l->SetTransParent(detached.TransParent());
        if (detached.Color() != shown.Color()) l->SetColor(detached.Color());
        if (detached.FontAngle() != shown.FontAngle()) l->SetFontAngle(detached.FontAngle());
        if (detached.SidePos() != shown.SidePos()) l->SetSidePos(detached.SidePos());
        if (detached.LongPos() != shown.LongPos()) l->SetLongPos(detached.LongPos());
        if (detached.CharSpace() != shown.CharSpace()) l->SetCharSpace(detached.CharSpace());
        if (detached.LongSpace() != shown.LongSpace()) l->SetLongSpace(detached.LongSpace());
        if (detached.KinsokuCheck() != shown.KinsokuCheck())
            l->SetKinsokuCheck(detached.KinsokuCheck());
        if (detached.LongKanaCheck() != shown.LongKanaCheck())
            l->SetLongKanaCheck(detached.LongKanaCheck());
        l->UpdateCharSpace(screenDpi());
        l->RebuildLines();
        l->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    }
    core_.Push(std::move(command));
    NotifySelectionFont();
    CommandDone();
    return !targets.empty();
}

bool TPriPaint::EditFieldText() {
    auto* f = dynamic_cast<TPriField*>(current_);
    if (!f) return false;
    const std::optional<QString> text = AskText(f->CategoryName());
    if (!text) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{f},
                                                              undotext::Text());
    f->SetCategoryName(*text);
    f->RebuildLines();
    f->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    core_.Push(std::move(command));
    CommandDone();
    return true;
}

namespace {

// Asks for a field's barcode settings; nothing when the user cancels.
struct BarcodeChoice {
    TBarcodeSettings settings;
    int moduleUm, magnification;
};
std::optional<BarcodeChoice> askBarcodeSettings(const TPriField& f, QWidget* parent) {
    BarcodeSettingsDlg dialog(f.BarcodeSettings(), f.BarcodeModuleUm(), f.BarcodeMagnification(),
                              parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return BarcodeChoice{dialog.Settings(), dialog.ModuleUm(), dialog.Magnification()};
}

void applyBarcodeChoice(TPriField& f, const BarcodeChoice& c) {
    f.SetBarcodeSettings(c.settings);
    f.SetBarcodeModuleUm(c.moduleUm);
    f.SetBarcodeMagnification(c.magnification);
}

} // namespace

bool TPriPaint::SetFieldState(TFieldState state) {
    auto* f = dynamic_cast<TPriField*>(current_);
    if (!f || f->FieldState() == state) return false;
    std::optional<BarcodeChoice> barcode;
    if (state == fsBarcode && !(barcode = askBarcodeSettings(*f, window()))) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{f},
                                                              undotext::Settings());
    f->SetFieldState(state);
    if (barcode) applyBarcodeChoice(*f, *barcode);
    core_.Push(std::move(command));
    CommandDone();
    return true;
}

bool TPriPaint::EditBarcodeSettings() {
    auto* f = dynamic_cast<TPriField*>(current_);
    if (!f || f->FieldState() != fsBarcode) return false;
    const std::optional<BarcodeChoice> barcode = askBarcodeSettings(*f, window());
    if (!barcode) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{f},
                                                              undotext::Settings());
    applyBarcodeChoice(*f, *barcode);
    core_.Push(std::move(command));
    CommandDone();
    return true;
}

namespace {

// Puts the picture of file into image. Loaded into a detached object first:
// a file that does not load leaves the picture as it was (false).
bool replacePicture(TPriImage& image, const QString& file) {
    TPriImage loaded;
    try {
        if (!loaded.LoadPictureFile(file)) return false;
    } catch (const Exception&) {
        return false;
    }
    // The object keeps its encoding: a picture in another one is encoded in
    // it once, now, not at every save.
    EncodedPicture picture = loaded.BltPicture();
    try {
        picture = picture.as(image.ImageType());
    } catch (const Exception&) {
        // Kept as loaded; saving names the fault.
    }
    image.SetBltPicture(picture);
    image.SetBasePicture(picture);
    image.SetImagePath(loaded.ImagePath());
    image.RebuildLight();
    return true;
}

} // namespace

bool TPriPaint::ChangeImage() {
    auto* image = dynamic_cast<TPriImage*>(current_);
    if (!image) return false;
    const QString file = PictureFileName(QStringLiteral("画像の変更"), paths::sozaiFolder());
    if (file.isEmpty()) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{image},
                                                              undotext::Picture());
    if (!replacePicture(*image, file)) return false;
    core_.Push(std::move(command));
    CommandDone();
    return true;
}

bool TPriPaint::EditMonthlyPictures() {
    auto* image = dynamic_cast<TPriImage*>(current_);
    if (!image) return false;
    MonthlyPicturesDlg dialog(image->MonthlyCheck(), image->MonthlyPictures(),
                              image->MonthlyFolder(), window());
    if (dialog.exec() != QDialog::Accepted) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{image},
                                                              undotext::Picture());
    // What the user chose here is not asked about again when printing;
    // what the document brought along still is.
    const QString base = core_.TempLatePath();
    for (const QString& f : dialog.Pictures())
        if (!image->MonthlyPictures().contains(f)) core_.AllowNamed(namedfiles::resolve(f, base));
    if (!dialog.Folder().isEmpty() && dialog.Folder() != image->MonthlyFolder())
        core_.AllowNamed(namedfiles::resolve(dialog.Folder(), base));
    image->SetMonthlyCheck(dialog.Marked());
    image->SetMonthlyPictures(dialog.Pictures());
    image->SetMonthlyFolder(dialog.Folder());
    // The page shows the first month, as it prints: that month's picture
    // takes the place of the one the object had (undone with the rest).
    // Without one for the first month the object keeps its own picture.
    const QString first = months::pictureFile(*image, 0, base);
    const bool shown = dialog.Marked() && !first.isEmpty() && core_.MayReadNamed(first) &&
                       replacePicture(*image, first);
    core_.Push(std::move(command));
    // Which pictures come in later months does not change this page.
    CommandDone(shown);
    return true;
}

bool TPriPaint::EditImage(int mode) {
    auto* image = dynamic_cast<TPriImage*>(current_);
    if (!image || mode < emExpan || mode > emTurn) return false;
    QImage original;
    try {
        original = image->BltBmp();
    } catch (const Exception& e) {
        QMessageBox::warning(window(), QString(), e.message());
        return false;
    }
    const std::optional<QImage> edited =
        ::EditImage(window(), original, static_cast<TEffectMode>(mode));
    if (!edited) return false;
    auto command = std::make_unique<TChangePropertiesCommand>(core_, std::vector<TPriBase*>{image},
                                                              undotext::Picture());
    image->SetBltBmp(*edited);
    encodeNow(image->BltPicture());
    image->RebuildLight();
    core_.Push(std::move(command));
    RenderVisible();
    if (host_) host_->UpdateEditButtons();
    return true;
}

bool TPriPaint::AlignSelection() {
    std::vector<TPriBase*> objects = core_.UnlockedSelection();
    if (objects.size() < 2) return false;
    auto command = std::make_unique<TChangeGeometryCommand>(core_, objects, undotext::Align());
    ModuleCall<PositionEditDlgFn> call(QStringLiteral("dlgpack"), dlgpack::kPositionEditDlg);
    // A cancelled dialog moved nothing: the command is dropped unpushed.
    if (!call || !moduleTrue(call.fn()(&objects))) return false;
    for (TPriBase* o : objects) {
        o->UpdateHandles();
        o->ScreenToMm(size(), core_.PagePixelSize(), screenDpi());
    }
    core_.Push(std::move(command));
    CommandDone();
    return true;
}

bool TPriPaint::EditPenBrush(int part) {
    if (!current_) return false;
    ModuleCall<PenBrushSetDlgFn> call(QString::fromLatin1(modules::kGfxPack),
                                      modules::kPenBrushSetDlg);
    if (!call) return false;
    int32_t penStyle = psSolid, penWidth = 1, round = -1, brushStyle = bsClear;
    uint32_t penColor = 0, brushColor = 0xFFFFFF;
    if (auto* s = dynamic_cast<TPriShape*>(current_)) {
        brushColor = s->Brush().Color;
        brushStyle = s->Brush().Style;
        if (s->Shape() == RoundRect) round = s->RoundNum();
        penColor = s->Pen().Color;
        penStyle = s->Pen().Style;
        penWidth = s->SamePSize();
    } else if (auto* p = dynamic_cast<TPriPortal*>(current_)) {
        brushColor = p->Brush().Color;
        brushStyle = p->Brush().Style;
        penColor = p->Pen().Color;
        penStyle = p->Pen().Style;
        penWidth = p->SamePSize();
    } else if (auto* l = dynamic_cast<TPriLine*>(current_)) {
        penColor = l->Pen().Color;
        penStyle = l->Pen().Style;
        penWidth = l->SamePSize();
    } else {
        return false;
    }
    // Only what the user changed goes to the selection: a value left as the
    // dialog showed it must not overwrite another selected object's own.
    const int32_t shownPenStyle = penStyle, shownPenWidth = penWidth, shownRound = round,
                  shownBrushStyle = brushStyle;
    const uint32_t shownPenColor = penColor, shownBrushColor = brushColor;
    if (!moduleTrue(
            call.fn()(0, part, &penStyle, &penWidth, &round, &brushColor, &brushStyle, &penColor)))
        return false;
    const bool penColorChanged = penColor != shownPenColor;
    const bool penStyleChanged = penStyle != shownPenStyle;
    const bool widthChanged = penWidth != shownPenWidth;
    const bool brushColorChanged = brushColor != shownBrushColor;
    const bool brushStyleChanged = brushStyle != shownBrushStyle;
    const bool roundChanged = round != -1 && round != shownRound;
    const std::vector<TPriBase*> targets = core_.UnlockedSelection();
    auto command = std::make_unique<TChangePropertiesCommand>(core_, targets, undotext::PenBrush());
    const auto applyPen = [&](TPen& pen, auto setWidth) {
        if (penColorChanged) pen.Color = penColor;
        if (penStyleChanged) pen.Style = static_cast<TPenStyle>(penStyle);
        if (widthChanged) setWidth(penWidth);
    };
    const auto applyBrush = [&](TBrush& brush) {
        if (brushColorChanged) brush.Color = brushColor;
        if (brushStyleChanged) brush.Style = static_cast<TBrushStyle>(brushStyle);
    };
    for (TPriBase* o : targets) {
        if (auto* s = dynamic_cast<TPriShape*>(o)) {
            if (part == 0) {
                applyBrush(s->Brush());
                if (roundChanged) s->SetRoundNum(round);
            }
            applyPen(s->Pen(), [s](int w) { s->SetSamePSize(w); });
        } else if (auto* p = dynamic_cast<TPriPortal*>(o)) {
            if (part == 0) applyBrush(p->Brush());
            applyPen(p->Pen(), [p](int w) { p->SetSamePSize(w); });
        } else if (auto* l = dynamic_cast<TPriLine*>(o)) {
            applyPen(l->Pen(), [l](int w) { l->SetSamePSize(w); });
        } else {
            continue;
        }
        o->MmToScreen(size(), core_.PagePixelSize(), screenDpi());
    }
    core_.Push(std::move(command));
    CommandDone();
    return true;
}

// ------------------------------------------------------------------ background

bool TPriPaint::ChangeBackground() {
    const QString file = PictureFileName(QStringLiteral("背景の画像"), paths::sozaiFolder());
    if (file.isEmpty()) return false;
    auto command = std::make_unique<TChangeBackgroundCommand>(core_, undotext::Background());
    const bool loaded = LoadBackPicture(file);
    core_.Push(std::move(command));
    CommandDone();
    return loaded;
}

bool TPriPaint::LoadBackPicture(const QString& fileName) {
    bool loaded = false;
    try {
        loaded = core_.BackObject().LoadBackFile(fileName);
    } catch (const Exception&) {
        loaded = false;
    }
    core_.UpdateBackClip();
    return loaded;
}

bool TPriPaint::EditBackgroundRotation() {
    QImage original;
    try {
        original = core_.BackObject().BackBmp();
    } catch (const Exception& e) {
        QMessageBox::warning(window(), QString(), e.message());
        return false;
    }
    const std::optional<QImage> turned = ::EditImage(window(), original, emTurn);
    if (!turned) return false;
    auto command = std::make_unique<TChangeBackgroundCommand>(core_, undotext::Background());
    core_.BackObject().SetBackBmp(*turned);
    encodeNow(core_.BackObject().BackPicture());
    core_.Push(std::move(command));
    core_.UpdateBackClip();
    CommandDone();
    return true;
}

bool TPriPaint::EraseBackground() {
    if (core_.BackObject().BackPicture().isNull()) return false;
    const QString question = core_.OutMess() ? core_.OutMess()->GetMessageText(18) : QString();
    if (QMessageBox::question(window(), QStringLiteral("背景の削除"), question,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    auto command = std::make_unique<TChangeBackgroundCommand>(core_, undotext::BackgroundErase());
    core_.BackObject().ClearBack();
    core_.UpdateBackClip();
    core_.Push(std::move(command));
    CommandDone();
    return true;
}

void TPriPaint::ToggleBackground() {
    auto command = std::make_unique<TChangeBackgroundCommand>(core_, undotext::BackgroundShown());
    core_.BackObject().SetBltBackCheck(!core_.BackObject().BltBackCheck());
    core_.Push(std::move(command));
    if (host_) host_->UpdateEditButtons();
    RenderPage(nullptr, true, true);
}

bool TPriPaint::LoadBackground(const QString& fileName) {
    if (fileName.isEmpty()) return false;
    auto command = std::make_unique<TChangeBackgroundCommand>(core_, undotext::Background());
    const bool loaded = LoadBackPicture(fileName);
    core_.Push(std::move(command));
    if (host_) host_->UpdateEditButtons();
    RenderPage(nullptr, true, true);
    return loaded;
}
