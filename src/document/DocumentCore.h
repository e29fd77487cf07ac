#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "document/PriBackImage.h"
#include "document/PriPaper.h"
#include "objects/PriBase.h"

class TOutMessage;

using TObjectList = std::vector<std::unique_ptr<TPriBase>>;

enum TBltSize : uint8_t { bsNormal, bsStretch, bs200, bs300, bs400 };
enum TObjectMode : uint8_t {
    omNone,
    omLabel,
    omImage,
    omField,
    omSquare,
    omRoundRect,
    omEllipse,
    omLine,
    omPortal,
    omCarendar
};
enum TMouseNum : uint8_t { mnNone, mnSearch, mnSearchOn, mnMove, mnSize, mnAdd };
enum TUndoState : uint8_t { usNone, usReverse, usEnter };
// What the undo records belong to; the numbers are the ones UndoAction holds.
enum TUndoAction : int {
    uaNone = 0,
    uaDelete = 1,
    uaCut = 3,
    uaPaste = 4,
    uaOrder = 5,
    uaMove = 6,
    uaResize = 7,
    uaAdd = 8,
    uaSettings = 9
};

// The page document without any widget: paper, backgrounds, both page
// lists, data-merge settings and the document file. The canvas widget owns
// one and forwards to it; the command line tool and the tests use it alone.
class DocumentCore {
public:
    static constexpr int32_t kMagic = 65489;      // 0xFFD1
    static constexpr int32_t kSideMarker = 65518; // 0xFFEE
    static constexpr int32_t kEndMarker = 65491;  // 0xFFD3
    static constexpr int kWriteVersion = 6;

    DocumentCore();
    ~DocumentCore();
    DocumentCore(const DocumentCore&) = delete;
    DocumentCore& operator=(const DocumentCore&) = delete;

    TPriPaper& PrintPaper() { return paper_; }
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
    TObjectList& UndoList() { return undo_; }
    const TObjectList& UndoList() const { return undo_; }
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
    TColor GridColor = 0xC0C0C0;
    TColor MarginColor = 0x0000FF;
    TObjectMode ObjectMode = omNone;
    TMouseNum SelectCheck = mnNone;
    TUndoState UndoState = usNone;
    int UndoAction = 0;
    QPoint StartCell; // column and row where printing starts

    // The user-facing messages of reading and saving ("バージョンが異なります",
    // message 11 ...). Without a handler they are only kept in lastError().
    void setMessageHandler(std::function<void(const QString&)> h) { showMessage_ = std::move(h); }
    // Errors of the file itself (cannot be opened, ends early, a corrupt
    // picture), which the program's general error handler reports.
    void setErrorHandler(std::function<void(const QString&)> h) { showError_ = std::move(h); }
    // Why the last read or write failed, in one line.
    const QString& lastError() const { return lastError_; }

    bool LoadTempLateFile(const QString& fileName, int saveForm);
    bool SaveTempLateFile(const QString& fileName, int saveForm);
    // The same, on memory. SaveToBytes can write older versions for tests
    // and conversions; the program always writes the current one.
    bool LoadFromBytes(QByteArrayView data, int saveForm);
    bool SaveToBytes(QByteArray& out, int saveForm, int version = kWriteVersion);

    void ClearObjects();
    void ClearSelection();
    void RenumberObjects();
    bool HasVisibleObjects() const;
    bool IsSinglePage() const { return paper_.IsSinglePage(); }
    static bool IsSaveFormMember(const TPriBase& object, int saveForm);
    // Applies a chosen year and start month to a template's calendars (whose
    // months are relative to the start), year fields and month labels.
    void SetCalendarDate(int year, int startMonth);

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

    // --- one level of undo, and the document's side of the clipboard ---
    // Appends a detached copy of the object (geometry only or full, by the
    // action) and puts the action in effect. The caller sets UndoAction.
    void SaveUndo(int action, const TPriBase& object);
    // Makes the recorded action final; every editing command calls it first.
    void CommitUndo();
    // Undoes or redoes the recorded action; true when the page needs a redraw.
    bool UndoRedo();
    bool CanUndo() const { return !undo_.empty(); }
    bool HasSelection() const { return !select_.empty(); }
    // Adds an object to the selection once and focuses it.
    void SelectObject(TPriBase* object);
    // Hides and records every unlocked selected object; true when any was.
    bool DeleteSelection();
    // Before an object moves in the drawing order: gives it a fresh random
    // Tag (the key its record is found by) and records it. The order command
    // calls CommitUndo once before preparing its objects.
    void PrepareOrderChange(TPriBase* object, bool toFront);
    // The "ZOR_DATA" payload of the selection (empty without one); a cut
    // also hides and records the unlocked selected objects.
    QByteArray CopySelection(bool cut);
    // Starts a paste: makes the last action final and empties the
    // selection. True when something was selected (the view needs a redraw).
    bool BeginPaste();
    // Places objects read from a payload (their paper positions already at
    // the paste point) on the page, recorded as pasted and selected.
    void PasteObjects(std::vector<std::unique_ptr<TPriBase>> objects);
    // Plain text and pictures from other programs, at a canvas point.
    TPriBase* PasteText(const QString& text, QPoint screenPoint);
    TPriBase* PasteImage(const QImage& picture, QPoint screenPoint);

    // --- commands on the selection (the context menus and the window) ---
    // Each one makes the last action final first and records what it
    // changes, so one undo takes the whole command back.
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
    // Starts a change of settings of these objects: makes the last action
    // final and records each one.
    void RecordSettings(const std::vector<TPriBase*>& objects);

private:
    struct ReadResult;
    void placePasted(std::unique_ptr<TPriBase> object);
    // Removes the objects at the records' places from the page for good.
    void removeRecorded();
    bool fail(const QString& reason, bool userMessage, bool fileError);
    void readObjects(BinaryReader& s, int version, TObjectList& into);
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
    TObjectList undo_;
    TFont defaultFont_;
    QImage pageBitmap_;
    QString tempLatePath_;
    int32_t printMode_ = 0;
    QString recordMainFile_;
    QString recordMeisaiFile_;
    QSize pagePixelSize_{0, 0};
    TCanvasMargins printerMargins_;
    TPrinterFigures printerFigures_;
    QRect visibleRect_;
    // The background scaled to the canvas, made once per zoom or picture.
    QImage backScaled_;
    qint64 backScaledKey_ = 0;
    TOutMessage* outMess_ = nullptr;
    std::function<void(const QString&)> showMessage_;
    std::function<void(const QString&)> showError_;
    QString lastError_;
};
