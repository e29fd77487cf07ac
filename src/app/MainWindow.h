#pragma once

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <memory>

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
    void Save();
    void SaveAs();
    bool SaveAsName(const QString& name); // Save As with the name already typed
    void ShowVersion();
    // --- printing (MainWindowPrint.cpp) ---
    void connectPrinting();
    void PrintCommand();
    void PreviewCommand();
    // A multi-cell sheet prints on a card paper the user picks first; false
    // when none was picked (or the print library is missing).
    bool chooseCardPaper();
    void PrinterSettingCommand();
    void EditSettings();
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
    void SetZoom(TBltSize zoom);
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

private:
    void fillRecentMenu(QMenu* menu);
    bool historyReported_ = false;
    void createActions();
    void createMenus();
    void createToolBars();
    void createSideBar();
    void createWorkArea();
    bool LoadSideImages();
    bool AssignSideImages();
    bool StartChoice(const StartOptions& options);
    // Before another document replaces this one: message 10, Yes saves.
    void OfferToSave();
    bool CreateCanvas(const QString& path, bool readSettings);
    void FitToScreen();
    void SetCaptionFor(const QString& title);
    void PinRulers();
    void applyWorkAreaColor();
    QSize workAreaSize() const;
    void AfterLoad();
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
