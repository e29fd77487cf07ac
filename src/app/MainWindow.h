#pragma once

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <memory>

#include "app/SenderSettings.h"
#include "canvas/PriPaint.h"
#include "document/OutMessage.h"
#include "merge/RecordFile.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class QToolButton;
class QScrollArea;
class TImage_Ex;
class TPriRuler;
class TPriScrollbox;
class TCarendarSelectDlg;

// The one main window: menus, tool bars, the font bar, the side bar with
// its three-step guide, the work area with the page and its rulers, and the
// status bar. It turns every command into calls on the canvas.
class TPrintMainForm : public QMainWindow, public TPaintHost {
    Q_OBJECT
public:
    // Options for tests and benchmarks: answers the start choice would
    // otherwise ask for.
    struct StartOptions {
        bool interactive = true;
        int choice = 0;              // 1 template, 2 saved document (non-interactive)
        QString file;                // the template or document to open (non-interactive)
        int year = -1, month = -1;   // the wizard's year and month (non-interactive)
    };

    TPrintMainForm();
    ~TPrintMainForm() override;

    // Window set-up up to the first document on the canvas; false when the
    // program should end.
    bool Start();
    bool Start(const StartOptions& options);

    TPriPaint* Canvas() const { return canvas_; }
    TPriRuler* RulerSide() const { return rulerSide_; }
    TPriRuler* RulerLong() const { return rulerLong_; }
    TPriScrollbox* WorkArea() const { return workArea_; }
    QAction* action(const QString& name) const { return actions_.value(name); }
    bool RulerCheck() const { return rulerCheck_; }
    void SetRulerCheck(bool v);
    bool SideBarShown() const { return sideBar_; }
    bool HasUserFile() const { return hasUserFile_; }
    int GuideStep() const;
    QString statusText() const;
    const QList<QImage>& SideImages() const { return sideImages_; }
    QColor WorkAreaColor() const { return mainColor_; }

    // --- file commands ---
    void NewFile();
    void OpenFile();
    void OpenPath(const QString& path); // Open without the dialog
    // A file handed over by a second start of the program: asks about the
    // current document as Open does, then opens it.
    void OpenHandedFile(const QString& path);
    void Reload();
    // Save and Save As answer whether the document is now stored.
    bool Save();
    bool SaveAs();
    bool SaveAsName(const QString& name); // Save As with the name already typed
    // Whether the document differs from what was last loaded or saved.
    bool IsModified() const;
    // Before the document is left: when it has changes, asks whether to save
    // them (はい/いいえ/キャンセル). False when the user cancelled, or chose to
    // save and the save did not happen; the document is then left as it is.
    bool ConfirmLeave(const QString& question);
    void ShowVersion();
    // The user's guide, in its own window (F1, ヘルプ → 使い方).
    void ShowManual();
    // --- printing (MainWindowPrint.cpp) ---
    void connectPrinting();
    void PrintCommand();
    // 印刷レコード設定: the print mode and record files of the document.
    void RecordSettingCommand();
    // The print mode and record files of the document, as the record
    // settings or a dropped record file give them.
    void ApplyRecordSettings(int mode, const QString& main, const QString& detail);
    // A record file dropped on the window: asks whether it becomes the
    // document's main record file; true when it did.
    bool OfferRecordFile(const QString& path);
    // Whether a file's name says it is a record file.
    static bool IsRecordFileName(const QString& path);
    void PreviewCommand();
    // A multi-cell sheet prints on a card paper the user picks first; false
    // when none was picked (or the print library is missing).
    bool chooseCardPaper();
    void PrinterSettingCommand();
    void EditSettings();
    // The sender of the settings, which every document's sender fields print.
    const TSenderSettings& Sender() const { return sender_; }
    void SetSender(const TSenderSettings& s);
    // "連続する月を印刷" for the preview and the print dialog: 0 none, else
    // the number of months.
    void PrintMonthsCommand();
    // --- history (MainWindowHistory.cpp) ---
    // Writes the save of this file to the history; a history that cannot
    // be written is said once in the status bar and the save stands.
    void RecordSave(const QString& path);
    // The template and history dialog of dlgpack; opens what it picks.
    void OpenFromHistory();
    // The last ten documents of the history whose files are still there,
    // newest first.
    QStringList RecentFiles();
    // --- scanning (MainWindowScan.cpp) ---
    // A picture from the scanner into a new image object or the background;
    // true when it landed in one of them.
    bool ScanCommand();
    // The scanner chosen last (kept in the settings).
    const QString& ScanDevice() const { return scanDevice_; }

    // --- view ---
    // A zoom of the View menu; the point of the paper in the middle of the
    // work area stays there.
    void SetZoom(TBltSize zoom);
    // The zoom the page is shown at, in percent of its size at 100 %.
    int ZoomPercent() const;
    // One zoom step in (direction > 0) or out, from 25 % to 800 %, keeping
    // the paper point under `anchor` (a point of the work area's viewport)
    // where it is; ZoomStepAtCentre anchors at the middle of the work area.
    void ZoomStep(int direction, QPoint anchor);
    void ZoomStepAtCentre(int direction);
    void ToggleGrid();
    void ToggleMargin();
    void ToggleRuler();
    void SetSideBarShown(bool shown);
    void ShowGuideStep(int step);
    void GuideMouseAt(int y);

    // --- work area layout ---
    void LayoutWorkArea();
    void PlacePage();
    void PlaceEdgeLabels();
    void SetupRulers();
    QRect VisibleArea() const;
    // Hands the canvas the part of it the work area shows.
    void RefreshVisibleRect();
    void Relayout();

    // --- settings ---
    static QString SettingsPath();
    bool ReadSettings();
    void WriteSettings();

    // User file test: is the path outside the template folders?
    static bool IsUserFile(const QString& path);

    // TPaintHost
    void UpdateEditButtons() override;
    bool PaperChanged() override;
    void UpdateFontBar(TPriBase* object) override;
    void ResetObjectButtons() override;
    void ShowRulerCursor(QPoint point) override;
    void SetStatusText(const QString& text) override;

    void SetObjectMode(TObjectMode mode);

protected:
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void fillRecentMenu(QMenu* menu);
    bool historyReported_ = false;
    void createActions();
    void createMenus();
    void createToolBars();
    void createSideBar();
    void createWorkArea();
    // The close button (plain and pressed), the scan and print buttons
    // pressed, and the three guide pictures.
    static constexpr int kSideImageCount = 7;
    void LoadSideImages();
    void AssignSideImages();
    bool StartChoice(const StartOptions& options);
    // Why a document cannot be opened, in words for the user naming the
    // file; empty when it opens.
    static QString DocumentProblem(const QString& path);
    // Before another document replaces this one: message 10, Yes saves.
    void OfferToSave();
    bool CreateCanvas(const QString& path, bool readSettings);
    void FitToScreen();
    void SetCaptionFor(const QString& title);
    // The title bar: the caption and the mark of unsaved changes.
    void RefreshCaption();
    void ZoomAround(TBltSize zoom, int percent, QPoint anchor);
    QPoint WorkAreaCentre() const;
    void PinRulers();
    void applyWorkAreaColor();
    QSize workAreaSize() const;
    void AfterLoad();
    // Remembers the document as it is now as the stored state.
    void MarkSaved();
    void UpdateViewMenu();
    void UpdateEditMenu();
    void FillFontNames();
    void ApplyFontName(const QString& name);
    void ApplyFontSize(const QString& size);
    void ApplyFontStyle(int style);
    void sideButtonPressed(TImage_Ex* button, int picture);
    void sideButtonReleased(TImage_Ex* button);
    std::unique_ptr<TCarendarSelectDlg> makeWizard(bool& found);

    TPriPaint* canvas_ = nullptr;
    TOutMessage outMess_;
    // The record and field files, read once at start and lent to the canvas.
    TRecordUnit recordUnit_;
    TFieldUnit fieldUnit_;
    bool dataUnitsLoaded_ = false;
    int year_ = -1, month_ = -1;
    bool hasUserFile_ = false;
    QString scanDevice_;
    TSenderSettings sender_;
    // 郵便番号のないレコード: 印刷しない; a setting, kept for every canvas.
    bool skipNoPostal_ = false;
    // Steps the Edit menu can take back; a setting, kept for every canvas.
    int undoLimit_ = DocumentCore::kDefaultUndoLimit;
    // The document's name in the title bar, without the mark of changes.
    QString caption_;
    QStringList pictureErrors_;
    // The last maker and paper chosen in the card paper dialog, so it
    // reopens at them.
    int32_t FCardMaker = 0, FCardPaper = 0;
    bool busy_ = true;
    bool rulerCheck_ = false;
    bool sideBar_ = true;
    bool buttonPressed_ = false;
    QColor mainColor_ = QColor(212, 208, 200);
    QList<QImage> sideImages_;
    QMap<QString, QAction*> actions_;
    QList<QAction*> kindActions_;
    QToolBar* toolBar1_ = nullptr;
    QToolBar* fontBar_ = nullptr;
    QComboBox* fontName_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QComboBox* fontStyle_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    class TRecordBrowser* recordBrowser_ = nullptr;
    class TManualWindow* manual_ = nullptr;
    // Wheel turns of high-resolution wheels and touchpads add up to notches.
    int wheelZoom_ = 0;
    QScrollArea* sideBox_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    TImage_Ex* back1_ = nullptr;
    TImage_Ex* back2_ = nullptr;
    TImage_Ex* back3_ = nullptr;
    TImage_Ex* scanButton_ = nullptr;
    TImage_Ex* printButton_ = nullptr;
    TImage_Ex* closeButton_ = nullptr;
    QToolBar* toolBar3_ = nullptr;
    QList<QAction*> toolBar3Kinds_;
    TPriScrollbox* workArea_ = nullptr;
    TPriRuler* rulerSide_ = nullptr;
    TPriRuler* rulerLong_ = nullptr;
    QLabel* labelRight_ = nullptr;
    QLabel* labelBottom_ = nullptr;
};
