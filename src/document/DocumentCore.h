#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSet>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/PriBackImage.h"
#include "document/PriPaper.h"
#include "document/SenderLookup.h"
#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"

class FileBytes;
class TOutMessage;
class TDocCommand;
class TMacroCommand;
class TPriCarendar;
class TPriField;
struct TAddressRecord;
class TRecordSource;

using TObjectList = std::vector<std::unique_ptr<TPriBase>>;

// What a document holds beside its objects and background: its paper and
// how its records print. Changed as a whole by one step of the Edit menu.
struct TDocumentSettings {
    TPriPaper Paper;
    int32_t PrintMode = 0;
    QString RecordMainFile;
    QString RecordMeisaiFile;
    bool RecordHeader = false;
    bool operator==(const TDocumentSettings&) const = default;
};

// bsPercent shows the page at ZoomPercent, for zooming in steps.
enum TBltSize : uint8_t { bsNormal, bsStretch, bs200, bs300, bs400, bsPercent };
enum TMouseNum : uint8_t { mnNone, mnSearch, mnSearchOn, mnMove, mnSize, mnAdd };
// The page document without any widget: paper, backgrounds, both page
// lists, data-merge settings and the document file. The canvas widget owns
// one and forwards to it; the command line tool and the tests use it alone.
class DocumentCore {
public:
    static constexpr int32_t kMagic = 65489;      // 0xFFD1
    static constexpr int32_t kSideMarker = 65518; // 0xFFEE
    static constexpr int32_t kEndMarker = 65491;  // 0xFFD3
    static constexpr int kWriteVersion = 6;
    static constexpr int kDefaultUndoLimit = 100;

    DocumentCore();
    ~DocumentCore();
    DocumentCore(const DocumentCore&) = delete;
    DocumentCore& operator=(const DocumentCore&) = delete;

    TPriPaper& PrintPaper() { return paper_; }
    // A new paper for the document, as a file opened with it would have:
    // the page takes the size of its cell at once.
    void ReplacePaper(const TPriPaper& paper);
    const TPriPaper& PrintPaper() const { return paper_; }
    TPriBackImage& BackObject() { return back_; }
    const TPriBackImage& BackObject() const { return back_; }
    TObjectList& TopObjectList() { return top_; }
    TObjectList& BackObjectList() { return backList_; }
    const TObjectList& BackObjectList() const { return backList_; }
    // The current page: always the front side in this program.
    TObjectList& ObjectList() { return *current_; }
    const TObjectList& ObjectList() const { return *current_; }
    std::vector<TPriBase*>& SelectList() { return select_; }
    const std::vector<TPriBase*>& SelectList() const { return select_; }
    TFont& DefaultFont() { return defaultFont_; }
    const TFont& DefaultFont() const { return defaultFont_; }
    QImage& PageBitmap() { return pageBitmap_; }

    const QString& TempLatePath() const { return tempLatePath_; }
    void SetTempLatePath(const QString& v) { tempLatePath_ = v; }
    int32_t PrintMode() const { return printMode_; }
    void SetPrintMode(int32_t v) { printMode_ = v; }
    const QString& RecordMainFile() const { return recordMainFile_; }
    void SetRecordMainFile(const QString& v) { recordMainFile_ = v; }
    const QString& RecordMeisaiFile() const { return recordMeisaiFile_; }
    void SetRecordMeisaiFile(const QString& v) { recordMeisaiFile_ = v; }
    // 「1行目は項目名」: the first line of the main record file names the
    // columns and is no record. Kept in the block after the end marker, so
    // older readers open the document as before (and print that line).
    bool RecordHeader() const { return recordHeader_; }
    void SetRecordHeader(bool v) { recordHeader_ = v; }
    TDocumentSettings Settings() const;
    // Puts the settings in place as one step of the Edit menu (nothing
    // when they are the same). False when nothing changed.
    bool ChangeSettings(const TDocumentSettings& after, const QString& text);
    // The settings as they are, without a step: for the steps themselves.
    void ApplySettings(const TDocumentSettings& settings);
    // Called after the settings changed, by a step, its undo or its redo,
    // with the settings before: the view follows a new paper from here.
    void setSettingsHandler(std::function<void(const TDocumentSettings& before)> h) {
        settingsChanged_ = std::move(h);
    }
    // Whether a file or folder this document names (a record file, a
    // monthly picture) may be read: it lies in a trusted place (see
    // NamedFiles.h), or the user allowed it for this document. Allowing
    // lasts while the document is open and is never saved with it.
    bool MayReadNamed(const QString& path) const;
    void AllowNamed(const QString& path);
    // The page shows record `record` (from 0) of `source` in its fields, as
    // it prints, or with no source or a record outside it the fields'
    // column names. Only the drawing changes: the fields keep their
    // settings, nothing goes on the undo stack and the document is not
    // modified. Reading another document shows the names again.
    void ShowRecord(std::shared_ptr<const TRecordSource> source, int record);
    const TRecordSource* ShownSource() const { return shownSource_.get(); }
    // The record shown, or -1 for the names.
    int ShownRecord() const;
    // Where sender fields take their values, on the page and in print; the
    // program lends it, so the same sender shows in every document.
    void SetSenderLookup(TSenderLookup lookup) { senderLookup_ = std::move(lookup); }
    const TSenderLookup& SenderLookup() const { return senderLookup_; }
    QSize PagePixelSize() const { return pagePixelSize_; }
    void SetPagePixelSize(QSize s) { pagePixelSize_ = s; }
    const TCanvasMargins& PrinterMargins() const { return printerMargins_; }
    void SetPrinterMargins(const TCanvasMargins& m) { printerMargins_ = m; }
    TOutMessage* OutMess() const { return outMess_; }
    void SetOutMess(TOutMessage* m) { outMess_ = m; }

    // Display settings and editing state, kept here so every part of the
    // canvas sees one copy.
    bool BltGridCheck = false;
    bool BltMarginCheck = true;
    TBltSize BltSizeCheck = bsNormal;
    int ZoomPercent = 100; // used with bsPercent
    TColor GridColor = 0xC0C0C0;
    TColor MarginColor = 0x0000FF;
    TObjectMode ObjectMode = omNone;
    TMouseNum SelectCheck = mnNone;
    QPoint StartCell; // column and row where printing starts

    // The user-facing messages of reading and saving ("バージョンが異なります",
    // message 11 ...). Without a handler they are only kept in lastError().
    void setMessageHandler(std::function<void(const QString&)> h) { showMessage_ = std::move(h); }
    // Errors of the file itself (cannot be opened, ends early, a corrupt
    // picture), which the program's general error handler reports.
    void setErrorHandler(std::function<void(const QString&)> h) { showError_ = std::move(h); }
    // Why the last read or write failed, in one line.
    const QString& lastError() const { return lastError_; }
    // What lastError() says of a file of another version or save form.
    static QString versionMessage();
    static QString formMessage();

    bool LoadTempLateFile(const QString& fileName, int saveForm);
    bool SaveTempLateFile(const QString& fileName, int saveForm);
    // The same, on memory. SaveToBytes can write older versions for tests
    // and conversions; the program always writes the current one.
    bool LoadFromBytes(QByteArrayView data, int saveForm);
    // A whole file's bytes: the pictures keep referring into them instead
    // of copying their parts.
    bool LoadFromFileBytes(std::shared_ptr<const FileBytes> file, int saveForm);
    bool SaveToBytes(QByteArray& out, int saveForm, int version = kWriteVersion);

    void ClearObjects();
    void ClearSelection();
    void RenumberObjects();
    bool HasVisibleObjects() const { return !ObjectList().empty(); }
    bool IsSinglePage() const { return paper_.IsSinglePage(); }
    static bool IsSaveFormMember(const TPriBase& object, int saveForm);
    // Applies a chosen year and start month: the earliest calendar shows
    // startMonth of year, the other calendars and the month labels keep their
    // distance from it, year fields show the year. Templates (months counted
    // from 1) and saved documents (real months) alike.
    void SetCalendarDate(int year, int startMonth);
    // The weekday labels standing over a calendar: the fields of the weekday
    // category nearer to it than to any other calendar.
    std::vector<TPriField*> WeekdayLabels(const TPriCarendar& calendar);
    // Moves a calendar's seven weekday labels among their places so each
    // stands over the column of its weekday for the calendar's first
    // weekday. Labels that are not a full week of known names stay.
    bool PlaceWeekdayLabels(const TPriCarendar& calendar);

    // A separate document with the same paper, background, print settings
    // and copies of the saved objects, fitted to a page of about the same
    // size and with the same printer figures, ready to be printed on its
    // own. Pictures are shared until one side changes them.
    std::unique_ptr<DocumentCore> PageCopy() const;

    // Adds an object to the current page with ListNum = its index.
    TPriBase* AppendObject(std::unique_ptr<TPriBase> object);

    // --- the page at a zoom (no widget involved) ---
    // Sizes and places the canvas for BltSizeCheck inside the available
    // area, resizes the page bitmap and converts every object to the new
    // scale. Returns the canvas geometry.
    QRect FitToView(int originX, int originY, int availableWidth, int availableHeight);
    QSize CanvasSize() const { return pageBitmap_.size(); }
    // The part of the canvas visible in the scroll area, cut to the canvas.
    void SetVisibleRect(int left, int top, int width, int height);
    const QRect& VisibleRect() const { return visibleRect_; }
    void UpdateBackClip();
    // Redraws the page bitmap: background, margin lines, objects, the extra
    // object being added, and the grid; the whole page or only the visible
    // part.
    void RenderPage(TPriBase* extra, bool whole);
    void DrawGrid(QPainter& canvas, int pageWidth, int pageHeight, const QRect& target);
    // A canvas point in 0.1 mm on the paper.
    QPoint ScreenToPaperPoint(QPoint canvasPoint) const;
    // "X : 12mm   Y : 30mm   W : 80mm   H : 25mm" for the first selected
    // object; empty without a selection.
    QString SelectionStatusText() const;
    // Draws the page as printed on a single-page sheet into a device: the
    // background stretched over the cell, then every printable object at
    // the device's resolution. The page must have been fitted to a zoom.
    void PrintPageTo(QPainter& device, const QRect& cell, int dpiX, int dpiY);
    // What the printer layer reports of the current sheet; the margins on
    // the canvas follow it at every zoom.
    void SetPrinterFigures(const TPrinterFigures& f);
    const TPrinterFigures& PrinterFigures() const { return printerFigures_; }

    // --- undo: the document's stack of steps ---
    // Checks the command and, when it can run and changes something, runs
    // it (or finds it already made) and puts it on the stack. False leaves
    // the document and the stack as they were.
    bool Push(std::unique_ptr<TDocCommand> command);
    // Groups the commands pushed until EndMacro into one step named by the
    // text; a group that got no command leaves no step.
    void BeginMacro(const QString& text);
    void EndMacro();
    // Both empty the selection first and select what the step touched;
    // true when a step was taken (the page needs a redraw).
    bool Undo();
    bool Redo();
    bool CanUndo() const { return stack_.canUndo(); }
    bool CanRedo() const { return stack_.canRedo(); }
    QString UndoText() const { return stack_.undoText(); }
    QString RedoText() const { return stack_.redoText(); }
    int UndoCount() const { return stack_.count(); }
    // How many steps are kept (0: no limit). The history is dropped when
    // it changes; the document stays as modified as it was.
    void SetUndoLimit(int steps);
    int UndoLimit() const { return stack_.undoLimit(); }
    // Unsaved changes: the stack is away from where the document was last
    // saved or read, or something outside the stack changed it.
    bool IsModified() const { return modifiedOutsideStack_ || !stack_.isClean(); }
    void MarkSaved();
    // A check for tests that every change of a document reaches its undo
    // stack (IsModified() never reads the document): with a reporter set,
    // MarkSaved also keeps a digest of the document's bytes, and a document
    // that ends with other bytes while it says it is unmodified is reported
    // with its path. Off in the program.
    static void setUnknownChangeReporter(std::function<void(const QString&)> report);
    // Forgets every step (a new or reopened document).
    void ClearHistory();
    QUndoStack& UndoStack() { return stack_; }
    // Drops an object from the selection (it leaves the page).
    void Forget(TPriBase* object);
    // Screen rectangle and handles from the paper rectangle at this zoom.
    void RefreshObject(TPriBase& object);
    // What a kind works out from its settings after they were copied in.
    void RefreshSettings(TPriBase& object);

    bool HasSelection() const { return !select_.empty(); }
    // Adds an object to the selection once and focuses it.
    void SelectObject(TPriBase* object);
    // Takes every unlocked selected object off the page as one step; true
    // when any was.
    bool DeleteSelection();
    // The "ZOR_DATA" payload of the selection (empty without one); a cut
    // also takes the unlocked selected objects off the page as one step.
    QByteArray CopySelection(bool cut);
    // Starts a paste, one step until EndPaste, and empties the selection.
    // True when something was selected (the view needs a redraw).
    bool BeginPaste();
    void EndPaste();
    // Places objects read from a payload (their paper positions already at
    // the paste point) on the page, selected.
    void PasteObjects(std::vector<std::unique_ptr<TPriBase>> objects);
    // Plain text and pictures from other programs, at a canvas point.
    TPriBase* PasteText(const QString& text, QPoint screenPoint);
    TPriBase* PasteImage(const QImage& picture, QPoint screenPoint);

    // --- commands on the selection (the context menus and the window) ---
    // Each one is one step, so one undo takes the whole command back.
    enum TOrderCommand : uint8_t { ocBringToFront, ocBringForward, ocSendToBack, ocSendBackward };
    void ChangeOrder(TOrderCommand command);
    // Every selected unlocked object takes the opposite of the clicked
    // object's print flag.
    void TogglePrint(const TPriBase& clicked);
    // Locks or unlocks the whole selection, locked objects included; true
    // when an object changed.
    bool SetSelectionLock(bool value);
    // Selected unlocked image objects: true when one changed.
    bool ToggleProportional(const TPriBase& clicked);
    bool ToggleTransparent(const TPriBase& clicked);
    bool SetTransparentColor(TColor color);
    // The selected objects that are not locked, in selection order.
    std::vector<TPriBase*> UnlockedSelection() const;
    // The paper rectangle (0.1 mm) around the unlocked selected objects;
    // a null rectangle without one.
    QRect SelectionPaperRect() const;
    // Puts the unlocked selected objects at an exact place on paper as one
    // step: the rectangle around them starts at `topLeft`, all of them
    // shifted alike. With one object, `size` also gives its width and
    // height; a line lying along an axis keeps lying along it. Each object
    // keeps touching the page, as when it is dragged. False when nothing
    // changed.
    bool PlaceSelection(QPoint topLeft, std::optional<QSize> size);
private:
    struct ReadResult;
    TPriBase* placePasted(std::unique_ptr<TPriBase> object);
    // Settings of the unlocked selected images changed as one step.
    template <typename Change> bool changeImages(const QString& text, Change change);
    bool fail(const QString& reason, bool userMessage, bool fileError);
    void readObjects(BinaryReader& s, int version, TObjectList& into);
    bool load(BinaryReader s, int saveForm);
    // About the size of the saved file, for the writer to make room once.
    qsizetype estimatedFileBytes() const;
    // Writes the records of the list's saved objects and hands back which
    // objects those were, in record order.
    bool writeObjects(BinaryWriter& s, const TObjectList& list, int saveForm, int version,
                      std::vector<TPriBase*>& written);
    QString messageText(int number) const;

    TPriPaper paper_;
    TPriBackImage back_;
    TObjectList top_;
    TObjectList backList_;
    TObjectList* current_ = &top_;
    std::vector<TPriBase*> select_;
    // Declared after the lists: steps go before the objects they point at.
    QUndoStack stack_;
    std::unique_ptr<TMacroCommand> macro_;
    int macroDepth_ = 0;
    bool modifiedOutsideStack_ = false;
    QByteArray checkedDigest_; // see setUnknownChangeReporter
    QByteArray checkDigest();
    void checkUnknownChanges();
    TFont defaultFont_;
    QImage pageBitmap_;
    QString tempLatePath_;
    int32_t printMode_ = 0;
    QString recordMainFile_;
    QString recordMeisaiFile_;
    bool recordHeader_ = false;
    QSet<QString> allowedNamed_;
    std::shared_ptr<const TRecordSource> shownSource_;
    int shownRecord_ = -1;
    TSenderLookup senderLookup_;
    // Draws a field with the shown record's value (a sender field with the
    // sender's), through a copy.
    void drawShownRecord(TPriField& field, QPainter& p, const TAddressRecord& address);
    QSize pagePixelSize_{0, 0};
    TCanvasMargins printerMargins_;
    TPrinterFigures printerFigures_;
    QRect visibleRect_;
    // The background scaled to the canvas, made once per zoom or picture.
    QImage backScaled_;
    uint64_t backScaledKey_ = 0;
    // True when backScaled_ is not `back` stretched over the page bitmap.
    bool backScaledStale(const EncodedPicture& back) const {
        return backScaled_.size() != pageBitmap_.size() || backScaledKey_ != back.key();
    }
    TOutMessage* outMess_ = nullptr;
    std::function<void(const QString&)> showMessage_;
    std::function<void(const QString&)> showError_;
    std::function<void(const TDocumentSettings&)> settingsChanged_;
    QString lastError_;
};
