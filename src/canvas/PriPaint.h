#pragma once

#include <QCursor>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QMenu;
class TRecordFile;
class TRecordUnit;
class TFieldUnit;
class TPriPortal;

#include "document/DocumentCore.h"
#include "document/commands/DocCommands.h"
#include "merge/FieldColumns.h"
#include "objects/PriField.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "printing/PrintComposer.h"
#include "printing/PrintPreview.h"

// What the canvas asks of the window that holds it.
class TPaintHost {
public:
    virtual ~TPaintHost() = default;
    virtual void UpdateEditButtons() = 0;
    virtual void UpdateFontBar(TPriBase* object) = 0;
    virtual void ResetObjectButtons() = 0;
    virtual void ShowRulerCursor(QPoint point) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The document's paper changed (a step, its undo or redo): the window
    // lays the page, rulers and printer out again. By default the canvas
    // does it for itself.
    virtual bool PaperChanged() { return false; }
};

// The kind and paper rectangle (0.1 mm) of each object of a set.
using TPaperPlaces = std::vector<std::pair<int, QRect>>;

// The document and the control that shows and edits it. The document
// itself is the GUI-free core it owns; this widget shows the core's page
// bitmap and turns the user's input into calls on the core.
class TPriPaint : public QWidget {
    Q_OBJECT
public:
    explicit TPriPaint(QWidget* parent, TPaintHost* host = nullptr);
    ~TPriPaint() override;

    DocumentCore& Core() { return core_; }
    const DocumentCore& Core() const { return core_; }
    void SetHost(TPaintHost* host) { host_ = host; }

    // --- the document ---
    bool LoadTempLateFile(const QString& fileName, int saveForm = 0);
    bool SaveTempLateFile(const QString& fileName, int saveForm = 0);
    const QString& TempLatePath() const { return core_.TempLatePath(); }
    void SetTempLatePath(const QString& p) { core_.SetTempLatePath(p); }
    void SetCalendarDate(int year, int month) { core_.SetCalendarDate(year, month); }
    bool IsSinglePage() const { return core_.IsSinglePage(); }
    void SetOutMess(TOutMessage* m) { core_.SetOutMess(m); }
    // The record and field files of the program, lent by the main window.
    void SetDataUnits(const TRecordUnit* records, const TFieldUnit* fields) {
        recordUnit_ = records;
        fieldUnit_ = fields;
    }
    const TRecordUnit* RecordUnit() const { return recordUnit_; }
    const TFieldUnit* FieldUnit() const { return fieldUnit_; }

    // --- display ---
    // Sizes and places the canvas inside its parent for the current zoom.
    void FitToView(int originX, int originY, int availableWidth, int availableHeight);
    void SetVisibleRect(int left, int top, int width, int height);
    QRect VisibleRect() const { return core_.VisibleRect(); }
    // Redraws the page bitmap (whole or visible part) and, when asked,
    // repaints the control at once.
    void RenderPage(TPriBase* extra, bool repaint, bool whole);
    void ShowSelectionStatus();
    // Puts the printer on the document's paper and takes its margins.
    void UpdatePrinterPaper();

    // --- printing ---
    // Compose and show the preview of the print utility library; print from
    // it when asked.
    bool PreviewDocument();
    bool PrintDocument() { return PrintPages(false); }
    // Print dialog, composition unless already composed, playback.
    bool PrintPages(bool alreadyComposed);
    // Which record file the print mode reads and how many records it
    // holds, for the print dialog; empty for a print without records.
    QString RecordNote() const;
    // Asks the user, once per document, before a print or preview in `mode`
    // (and a run of `months`) reads files it names outside the document's
    // folder and the user's own folders; false when the answer is no.
    bool AllowNamedFiles(int mode, int months);
    // The name the document keeps for a record file the user chose or
    // typed (RecordFileName for a whole path): nothing, after a message,
    // when the document cannot keep it, or when it lies outside the places
    // read without asking and the user does not allow reading it.
    std::optional<QString> KeepRecordFile(const QString& chosen);
    // The chooser of what a field prints (adding a field, カテゴリ編集): the
    // columns of the main record file, then the dates; nothing when the
    // user cancels. Its button chooses a main record file when there is
    // none. `category` preselects that entry.
    std::optional<TFieldColumnChoice> ChooseFieldColumn(const QString& caption, int category);
    // A file dialog for the document's main record file, then the header
    // question; false when the user chose none.
    bool ChooseMainRecordFile(QWidget* parent);
    // Asks whether the first line of the main record file names its
    // columns (「1行目は項目名」), the box preset from a guess for a file
    // just chosen, else from the document's setting. Nothing is asked of a
    // file that cannot be read.
    void AskRecordHeader(bool newFile);
    // 「宛名の項目」: binds the document's address fields to columns of its
    // main record file, as the user chooses in the dialog, in one undo
    // step. After a file is chosen (`newFile`) the rows start at the
    // columns whose names match, and a document without address fields
    // or a file that cannot be read asks nothing; from the menu the rows
    // start at the columns bound now, and either is said. True when the
    // user pressed OK.
    bool MapAddressColumns(bool newFile);
    // Binds every field of each category to its column (-1: back to the
    // category itself, printing nothing) as one step; false when nothing
    // changed.
    bool BindAddressColumns(const std::map<int, int>& columns);
    TPrintPreview& Preview() { return preview_; }
    TPrintComposer& Composer() { return composer_; }

    // --- the record browser ---
    // Shows record `index` (from 0) of the document's main record file on
    // the page as it prints, reading the file afresh (with the user's leave
    // when it lies outside the document's folder), or the fields' column
    // names for -1. False, with the user told why, when the file cannot be
    // read; the page then shows the names.
    bool BrowseRecord(int index);
    // Records of the file browsed (0 while the names are shown).
    int BrowsedCount() const;
    int BrowsedRecord() const { return core_.ShownRecord(); }
    // "連続する月を印刷" for print and preview: 0 the page as it is, else
    // that many months from the document's first.
    // 郵便番号のないレコード: true 印刷しない, false 印刷して知らせる (the
    // preview lists them either way). A setting of the program.
    bool SkipNoPostal() const { return skipNoPostal_; }
    void SetSkipNoPostal(bool v) { skipNoPostal_ = v; }
    // What the preview lists before a print of the document's address side
    // from `source`, a line per problem of a record; empty for a page with
    // no address fields.
    QStringList AddressNotes(const TRecordSource& source) const;
    // The notes of the last preview or print.
    const QStringList& LastAddressNotes() const { return addressNotes_; }
    int PrintMonths() const { return printMonths_; }
    void SetPrintMonths(int months) { printMonths_ = std::clamp(months, 0, 24); }

    // --- selection ---
    void ClearSelection();
    bool SelectAll();
    // Tab and Shift+Tab: the next or previous object in the drawing order
    // becomes the keyboard's object, alone in the selection (after the
    // last comes the first). With none yet, Tab starts at the first and
    // Shift+Tab at the last.
    bool SelectNext();
    bool SelectPrevious();
    void NotifySelectionFont();
    // The object the keyboard is on: the one Tab reached or the one last
    // clicked; null when there is none or it has left the page.
    TPriBase* FocusObject() const;
    // Whether the canvas draws the focus frame: only while the keyboard
    // object is selected and was reached from the keyboard, so a mouse
    // user does not see a second frame around every click.
    bool FocusFrameShown() const;
    // Where the focus frame goes on the canvas: clear of the selection's
    // handles, so the two never read as one.
    QRect FocusFrameRect() const;
    // Enter: the dialog a double click opens, on the keyboard's object
    // (or the one selected object); false when there is nothing to edit.
    bool EditFocusObject();

    // --- input ---
    void PageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick,
                       QPoint p);
    void PageMouseMove(Qt::KeyboardModifiers shift, QPoint p);
    void PageMouseUp(Qt::KeyboardModifiers shift, QPoint p);
    // A key from anywhere in the window; true when the canvas took it.
    bool HandleKey(int key, bool shiftDown, bool controlDown);
    // The keyboard's nudges, in tenths of a millimetre on paper: an arrow
    // moves by kNudgeSmall, Shift+arrow by kNudgeLarge, Ctrl+Shift+arrow
    // sizes by kNudgeLarge. Each nudge is one undoable step.
    static constexpr int kNudgeSmall = 1;
    static constexpr int kNudgeLarge = 10;
    bool NudgeSelection(int dx, int dy);
    bool NudgeSize(int dx, int dy);
    static QCursor HandleCursor(int handle);

    // One step back or forward in the document's history.
    void Undo();
    void Redo();
    bool DeleteSelection();

    // --- clipboard ---
    bool CanPaste() const;
    void CopySelection(bool cut);
    // Pastes what this canvas copied 5 mm down and right of the original
    // while the original is still where it was copied from (each further
    // paste 5 mm on from the one before), and at the copied place once it
    // has moved or gone. Anything else lands at the point where the mouse
    // last went down.
    void PasteClipboard() { Paste(false); }
    // Pastes at the point that was right-clicked.
    void PasteClipboardHere() { Paste(true); }
    // A copy of the selection 5 mm down and right of it, selected instead,
    // without going through the clipboard; one undoable change.
    bool DuplicateSelection();

    // --- adding ---
    bool AddText();
    bool AddImage();
    bool AddField();
    bool AddShape(TBltShape shape);
    bool AddLine(QPoint start, QPoint end);
    bool AddPortal();
    bool AddCalendar();
    bool AddImageFromFile(const QString& fileName);

    // --- the font bar: selected unlocked text and field objects ---
    void SetSelectionFontName(const QString& name);
    void SetSelectionFontSize(int size);
    void SetSelectionFontStyle(int index);

    // --- editing by kind (double click) ---
    void EditByKind();
    bool EditText();
    bool EditFieldCategory();
    bool EditPenBrush(int part);
    bool EditPortal();
    // The portal form of the gfxpack module on `p`: rows, row height
    // (tenths of a mm, shown first), data name and the document's detail
    // file. True when confirmed and applied to `p` (the detail file chosen
    // in `detailFile`, for the caller's step), false when cancelled,
    // nothing when the module has only the older form.
    std::optional<bool> AskPortalSettings(TPriPortal& p, int rowHeight, QString& detailFile);
    bool EditCalendar();

    // --- commands of the context menus ---
    void BringToFront() { ChangeOrder(DocumentCore::ocBringToFront); }
    void BringForward() { ChangeOrder(DocumentCore::ocBringForward); }
    void SendToBack() { ChangeOrder(DocumentCore::ocSendToBack); }
    void SendBackward() { ChangeOrder(DocumentCore::ocSendBackward); }
    void TogglePrint();
    void SetSelectionLock(bool value);
    bool EditFont();
    bool EditFieldText();
    // What the clicked field prints its value as: text, a picture file or
    // a barcode. Switching to a barcode asks for its settings first; a
    // cancelled dialog leaves the field as it was.
    bool SetFieldState(TFieldState state);
    // "バーコード設定" of the clicked field: its symbology, check character,
    // readable text and size, as one change of settings.
    bool EditBarcodeSettings();
    bool ChangeImage();
    // "月ごとの写真" of the clicked picture, as one change of settings.
    bool EditMonthlyPictures();
    // The image edit dialog on the clicked picture (0 crop, 1 colour
    // levels, 2 brightness, 3 turning).
    bool EditImage(int mode);
    // "位置とサイズ": the unlocked selection's place (and, for one object,
    // size) typed in millimetres, as one undoable step.
    bool EditPositionSize();
    // Lines up the selected unlocked objects with the alignment dialog.
    bool AlignSelection();
    bool SetTransparentColor();
    void ToggleProportional();
    void ToggleTransparent();
    // Background commands, each one undoable step.
    bool ChangeBackground();
    bool EditBackgroundRotation();
    bool EraseBackground();
    void ToggleBackground();
    bool LoadBackground(const QString& fileName);

    // The menu for a right click on an object (none: the page), made ready
    // for it; ShowPopupMenu also shows it at a screen point.
    QMenu* PreparePopupMenu(TPriBase* object);
    void ShowPopupMenu(TPriBase* object, QPoint globalPos);

    TPriBase* CurrentObject() const { return current_; }
    const TRect& BandRect() const { return band_; }
    QPoint DownPoint() const { return down_; }

protected:
    bool event(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    // The main record file as the field chooser lists it (`asWritten`: its
    // first line a line like any other); null without one, and `note` says
    // which file it is or why there is none.
    std::unique_ptr<TRecordFile> readMainRecordFile(QString& note, bool asWritten);
    void Paste(bool atDownPoint);
    // Where a paste of this canvas's own copy goes: the shift from the
    // copied place for the objects read from the payload there.
    QPoint TrackedPasteShift(const std::vector<std::unique_ptr<TPriBase>>& objects);
    // What the canvas does with a kind of object: the kind's own items of
    // its context menu, what editing it opens (a double click; null for
    // nothing), and how one of its tools adds one (over the dragged band,
    // or from `start` to `end`).
    struct CanvasKind {
        int kind;
        void (*menu)(TPriPaint& canvas, QMenu& menu);
        bool (*edit)(TPriPaint& canvas);
        bool (*add)(TPriPaint& canvas, const TObjectTool& tool, QPoint start, QPoint end);
    };
    static const std::vector<CanvasKind>& CanvasKinds();
    static const CanvasKind* FindCanvasKind(int kind);
    void BuildPopupMenus();
    // Adds the cut, copy, paste and delete items every menu but the lock
    // menu starts with.
    void AddMenuHead(QMenu& menu);
    QAction* AddMenuItem(QMenu& menu, const QString& text, std::function<void()> run,
                         int icon = -1);
    void ChangeOrder(DocumentCore::TOrderCommand command);
    // After a command: the whole page with a repaint, and the window's
    // buttons.
    void CommandDone(bool redraw = true);
    // The picture dialog; `folder` (the program's own pictures) is offered
    // beside the user's places.
    QString PictureFileName(const QString& title, const QString& folder);
    // The text dialog of txtpack on a text; nothing when it is missing or
    // cancelled.
    std::optional<QString> AskText(const QString& current);
    // Loads a picture file as the background; one that cannot be read
    // leaves the background as it was.
    bool LoadBackPicture(const QString& fileName);
    bool OnCanvas(QPoint p) const;
    // A press and release closer than this many pixels is a click, not a drag.
    static constexpr int kClickSlop = 4;
    // The canvas size an object of the kind gets when added with a click.
    QSize DefaultSize(TObjectMode mode) const;
    bool SelectStep(int step);
    void SetFocusObject(TPriBase* o, bool fromKeyboard);
    bool Nudge(bool resize, int dx, int dy);
    // Moves an object by what MoveBy(dx, dy) allows it on screen, taken to
    // paper once: its place moves by the nearest tenth of a millimetre and
    // its size on paper stays exactly as it was, at any zoom. (Reading the
    // whole rectangle back from the screen rounded the size too: a drag
    // could make a 20.0 x 13.3 mm box 20.1 x 13.2 mm.)
    void moveOnPaper(TPriBase& o, int dx, int dy);
    // Lets go of the clicked object once it is no longer on the page.
    void ForgetGoneCurrent();
    // Applies a change to every selected unlocked text or field object as
    // one change of settings, then lays each out again for the zoom.
    void ChangeSelectedText(const std::function<void(TPriLabel&)>& change);
    TPriBase* FindObjectAt(QPoint p, bool skipLocked) const;
    void SelectObject(TPriBase* o);
    // Common end of every add: record, append, select.
    bool CommitAdd(std::unique_ptr<TPriBase> object);
    std::unique_ptr<TPriBase> PrepareNew(std::unique_ptr<TPriBase> object);
    QPoint ConstrainedPoint(QPoint fixed, QPoint p) const;
    // The grabbed and the fixed end of a line for the grabbed handle.
    static void LineEnds(const TPriLine& line, int handle, QPoint& grabbed, QPoint& fixed);
    void RenderVisible() { RenderPage(nullptr, true, false); }

    DocumentCore core_;
    const TRecordUnit* recordUnit_ = nullptr;
    const TFieldUnit* fieldUnit_ = nullptr;
    // What the file error box says failed, in the user's words; the
    // reader's own reason follows it.
    QString fileAction_;
    TPrintPreview preview_;
    TPrintComposer composer_{core_, preview_};
    TPaintHost* host_;
    TPriBase* current_ = nullptr;
    TPriBase* focus_ = nullptr;
    bool focusShown_ = false;
    int hitHandle_ = -100;
    QPoint down_;
    QPoint last_;
    bool lineSnap_ = false;
    TRect band_;
    QCursor savedCursor_;

    QMenu* backMenu_ = nullptr;
    QMenu* lockMenu_ = nullptr;
    // One per kind of the registry, by kind number.
    std::map<int, QMenu*> objectMenus_;
    bool skipNoPostal_ = false;
    QStringList addressNotes_;
    int printMonths_ = 0;

    // What the last copy from this canvas put on the clipboard and where
    // its objects were.
    struct CopyTrack {
        QByteArray payload;
        QPoint copiedAt; // paper position of the first object copied
        TPaperPlaces originals;
    } copied_;
};
