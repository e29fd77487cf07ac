#include "app/MainWindow.h"
#include "app/ManualWindow.h"
#include "modules/ModulesApi.h"
#include "printing/PdfPrinter.h"

#include "app/CarendarSelectDlg.h"
#include "app/IniFile.h"
#include "app/MainSettingDlg.h"
#include "app/PriRuler.h"
#include "app/RecordBrowser.h"
#include "app/ViewControls.h"
#include "canvas/PictureFileDialog.h"
#include "art/Icons.h"
#include "dlgpack/DlgPackApi.h"
#include "document/SideImages.h"
#include "objects/EncodedPicture.h"
#include "objects/Fonts.h"
#include "objects/PriLabel.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/Exception.h"
#include "platform/ZoomSteps.h"
#include "platform/Limits.h"
#include "platform/ModuleLoader.h"
#include "platform/Paths.h"
#include "platform/codecs/Codecs.h"
#include "platform/FileFilters.h"
#include "printing/ui/PrintDialogs.h"

#include <QActionGroup>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace {

const char* const kVersion = VELMORA_VERSION;

// A Yes/No question in an information box; true for Yes.
bool askYesNo(QWidget* parent, const QString& text) {
    return QMessageBox::information(parent, QStringLiteral("Velmora"), text,
                                    QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::Yes) == QMessageBox::Yes;
}

enum class SaveAnswer { Yes, No, Cancel };

// The save question before a document is left. Esc and the window's close
// button mean キャンセル.
SaveAnswer askSave(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, QString(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return SaveAnswer::Yes;
    case QMessageBox::No:
        return SaveAnswer::No;
    default:
        return SaveAnswer::Cancel;
    }
}

void tell(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Velmora")) {
    QMessageBox::information(parent, title, text);
}

// The file name of a path without folder and extension.
QString fileTitle(const QString& path) {
    return TCarendarSelectDlg::NameWithoutExtension(path);
}

constexpr int kRulerThickness = 25;

} // namespace

// ------------------------------------------------------------------ creation

TPrintMainForm::TPrintMainForm() {
    setObjectName(QStringLiteral("TPrintMainForm"));
    // Record files dropped on the window (dropEvent).
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(art::appIcon());
    resize(1044, 704);
    // A picture found damaged while it is drawn is shown crossed out; the
    // reason is told once, after the paint that found it.
    picture::setDrawErrorReporter([this](const QString& message) {
        pictureErrors_ << message;
        if (pictureErrors_.size() > 1) return;
        QTimer::singleShot(0, this, [this] {
            const QStringList errors = std::exchange(pictureErrors_, {});
            QMessageBox::warning(this, QStringLiteral("Velmora"), errors.join('\n'));
        });
    });
    createActions();
    createMenus();
    createToolBars();

    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    createSideBar();
    createWorkArea();
    row->addWidget(sideBox_);
    row->addWidget(workArea_, 1);
    setCentralWidget(central);

    status_ = new QLabel;
    statusBar()->addWidget(status_, 1);
    zoomLabel_ = new QLabel;
    zoomLabel_->setObjectName(QStringLiteral("ZoomLabel"));
    zoomLabel_->setToolTip(QStringLiteral("表示倍率 (Ctrl+ホイール、Ctrl++、Ctrl+−で変更)"));
    recordBrowser_ = new TRecordBrowser(
        [this](int record) { return canvas_ && canvas_->BrowseRecord(record); },
        [this] {
            return canvas_ ? std::make_pair(canvas_->BrowsedRecord(), canvas_->BrowsedCount())
                           : std::make_pair(-1, 0);
        });
    statusBar()->addPermanentWidget(recordBrowser_);
    statusBar()->addPermanentWidget(zoomLabel_);
    statusBar()->setSizeGripEnabled(true);
}

TPrintMainForm::~TPrintMainForm() {
    picture::setDrawErrorReporter({});
    busy_ = true;
    // The PDF printer's question for its file is this window's; nothing may
    // ask it once the window is gone.
    setPdfOutputProvider(nullptr);
    if (canvas_) WriteSettings();
    delete canvas_;
    canvas_ = nullptr;
}

void TPrintMainForm::createActions() {
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        int image;
        QKeySequence key;
    } table[] = {
        {"Action1_Undo", "元に戻す(&U)", "元に戻す", 14, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Action_Redo", "やり直し(&R)", "やり直し", -1, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"Action_Copy", "コピー(&C)", "コピー", 15, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"Action_Paste", "貼り付け(&P)", "貼り付け", 17, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"Action_Cut", "切り取り(&T)", "切り取り", 16, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Action_Delete", "削除(&D)", "削除", 18, QKeySequence(Qt::Key_Delete)},
        {"Action_AllSelect", "全て選択(&A)", "すべて選択", 26, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"Action_PrevForcus", "前にフォーカス移動(&B)", "前フォーカス移動", 0,
         QKeySequence(Qt::SHIFT | Qt::Key_Tab)},
        {"Action_NextForcus", "次にフォーカス移動(&N)", "次フォーカス移動", 1,
         QKeySequence(Qt::Key_Tab)},
        {"Action_NewFile", "新規作成(&N)", "新規作成", 11, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Action_Open", "開く(&O)", "開く", 10, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Action_Save", "保存(&S)", "保存", 12, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Action_Twain", "TWAIN機器から読み込み(&T)", "スキャナ起動", 19, {}},
        {"Action_Print", "印刷(&P)", "印刷", 13, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Action_Exit", "終了(&X)", "終了", 22, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Action_Preview", "印刷プレビュー(&V)", "印刷プレビュー", 21, {}},
        {"Action_AddNone", "選択", "選択", 20, {}},
        {"Action_AddText", "文字列追加(&T)", "文字列追加", 2, {}},
        {"Action_AddImage", "画像追加(&I)", "画像追加", 3, {}},
        {"Action_AddField", "フィールド追加(&F)", "フィールド追加", 4, {}},
        {"Action_AddShape", "矩形追加(&R)", "矩形追加", 5, {}},
        {"Action_AddRoundShape", "角丸矩形追加(&O)", "角丸矩形追加", 8, {}},
        {"Action_AddEllipse", "楕円追加(&E)", "楕円追加", 6, {}},
        {"Action_AddLine", "線追加(&L)", "線追加", 7, {}},
        {"Action_AddPortal", "ポータル追加(&P)", "ポータル追加", 9, {}},
        {"Action_AddCarendar", "カレンダー追加(&C)", "カレンダー追加", 34, {}},
        {"SaveAs", "名前を付けて保存(&A)", "名前を付けて保存", 23,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Duplicate", "複製(&L)", "複製 (5 mm 右下に)", -1, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"PositionSize", "位置とサイズ(&Z)...", "位置とサイズを mm で指定", -1, {}},
        {"MoveLeft", "左へ 0.1 mm(&L)", "選択したものを左へ 0.1 mm 動かす", -1,
         QKeySequence(Qt::Key_Left)},
        {"MoveRight", "右へ 0.1 mm(&R)", "選択したものを右へ 0.1 mm 動かす", -1,
         QKeySequence(Qt::Key_Right)},
        {"MoveUp", "上へ 0.1 mm(&U)", "選択したものを上へ 0.1 mm 動かす", -1,
         QKeySequence(Qt::Key_Up)},
        {"MoveDown", "下へ 0.1 mm(&D)", "選択したものを下へ 0.1 mm 動かす", -1,
         QKeySequence(Qt::Key_Down)},
        {"MoveLeftMore", "左へ 1 mm(&1)", "選択したものを左へ 1 mm 動かす", -1,
         QKeySequence(Qt::SHIFT | Qt::Key_Left)},
        {"MoveRightMore", "右へ 1 mm(&2)", "選択したものを右へ 1 mm 動かす", -1,
         QKeySequence(Qt::SHIFT | Qt::Key_Right)},
        {"MoveUpMore", "上へ 1 mm(&3)", "選択したものを上へ 1 mm 動かす", -1,
         QKeySequence(Qt::SHIFT | Qt::Key_Up)},
        {"MoveDownMore", "下へ 1 mm(&4)", "選択したものを下へ 1 mm 動かす", -1,
         QKeySequence(Qt::SHIFT | Qt::Key_Down)},
        {"SizeLeft", "幅を 1 mm 狭める(&N)", "選択したものの幅を 1 mm 狭める", -1,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
        {"SizeRight", "幅を 1 mm 広げる(&W)", "選択したものの幅を 1 mm 広げる", -1,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)},
        {"SizeUp", "高さを 1 mm 縮める(&S)", "選択したものの高さを 1 mm 縮める", -1,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)},
        {"SizeDown", "高さを 1 mm 伸ばす(&T)", "選択したものの高さを 1 mm 伸ばす", -1,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)},
        {"Reload", "開き直す(&L)", "開き直す", 30, {}},
        {"RecordSetting", "印刷レコード設定(&D)", "印刷レコード設定", 24, {}},
        {"PaperSetting", "用紙設定(&U)", "用紙設定", 28, {}},
        {"PrinterSetting", "プリンタ設定(&R)", "プリンタ設定", 32, {}},
        {"Grid", "グリッド表示(&G)", "グリッド表示", 27, {}},
        {"Margin", "余白線表示(&M)", "余白線表示", 25, {}},
        {"Ruler", "定規表示(&R)", "定規表示", 31, {}},
        {"Zoom100", "等倍表示(&N)", "等倍表示", -1, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"ZoomIn", "拡大(&I)", "拡大", -1, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"ZoomOut", "縮小(&O)", "縮小", -1, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"Zoom200", "200%(&2)", "200%", -1, {}},
        {"Zoom300", "300%(&3)", "300%", -1, {}},
        {"ZoomFit", "画面サイズに合わせる(&F)", "画面サイズに合わせる", -1, {}},
        {"SideBar", "サイドバー表示(&S)", "サイドバー表示", 33, {}},
        {"Settings", "環境設定(&E)", "環境設定", 29, {}},
        {"Manual", "使い方(&H)", "使い方の説明を表示", -1, QKeySequence(Qt::Key_F1)},
        {"Version", "バージョン情報(&A)", "バージョン情報", -1, {}},
    };
    for (const auto& a : table) {
        auto* act = new QAction(QString::fromUtf8(a.caption), this);
        act->setObjectName(QString::fromLatin1(a.name));
        act->setToolTip(QString::fromUtf8(a.hint));
        act->setStatusTip(QString::fromUtf8(a.hint));
        if (a.image >= 0) act->setIcon(art::icon(a.image));
        if (!a.key.isEmpty()) {
            act->setShortcut(a.key);
            act->setShortcutContext(Qt::WindowShortcut);
        }
        actions_.insert(QString::fromLatin1(a.name), act);
    }
    actions_.value(QStringLiteral("Action_Redo"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    auto on = [this](const char* name, auto fn) {
        connect(actions_.value(QString::fromLatin1(name)), &QAction::triggered, this, fn);
    };
    on("Action_NewFile", [this] { NewFile(); });
    on("Action_Open", [this] { OpenFile(); });
    on("Action_Twain", [this] { ScanCommand(); });
    on("Action_Save", [this] { Save(); });
    on("SaveAs", [this] { SaveAs(); });
    on("Reload", [this] { Reload(); });
    on("Action_Exit", [this] { close(); });
    on("Grid", [this] { ToggleGrid(); });
    on("Margin", [this] { ToggleMargin(); });
    on("Ruler", [this] { ToggleRuler(); });
    on("Zoom100", [this] { SetZoom(bsNormal); });
    on("Zoom200", [this] { SetZoom(bs200); });
    on("Zoom300", [this] { SetZoom(bs300); });
    on("ZoomFit", [this] { SetZoom(bsStretch); });
    on("ZoomIn", [this] { ZoomStepAtCentre(1); });
    on("ZoomOut", [this] { ZoomStepAtCentre(-1); });
    // Ctrl with = is Ctrl with + on keyboards where + needs Shift.
    actions_.value(QStringLiteral("ZoomIn"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    on("Duplicate", [this] {
        if (canvas_) canvas_->DuplicateSelection();
    });
    on("PositionSize", [this] {
        if (canvas_) canvas_->EditPositionSize();
    });
    // The arrow keys move or size the selection from wherever the focus is,
    // except in a text box, which keeps them for its cursor. The steps are
    // tenths of a millimetre on paper, the same at every zoom.
    constexpr int small = TPriPaint::kNudgeSmall, large = TPriPaint::kNudgeLarge;
    const struct {
        const char* name;
        bool size;
        int dx, dy;
    } nudges[] = {{"MoveLeft", false, -small, 0},     {"MoveRight", false, small, 0},
                  {"MoveUp", false, 0, -small},       {"MoveDown", false, 0, small},
                  {"MoveLeftMore", false, -large, 0}, {"MoveRightMore", false, large, 0},
                  {"MoveUpMore", false, 0, -large},   {"MoveDownMore", false, 0, large},
                  {"SizeLeft", true, -large, 0},      {"SizeRight", true, large, 0},
                  {"SizeUp", true, 0, -large},        {"SizeDown", true, 0, large}};
    for (const auto& n : nudges)
        on(n.name, [this, n] {
            if (!canvas_) return;
            const bool changed = n.size ? canvas_->NudgeSize(n.dx, n.dy)
                                        : canvas_->NudgeSelection(n.dx, n.dy);
            if (changed) canvas_->RenderPage(nullptr, true, true);
            UpdateEditButtons();
            canvas_->NotifySelectionFont();
        });
    on("SideBar", [this] { SetSideBarShown(!sideBar_); });
    on("Settings", [this] { EditSettings(); });
    on("Manual", [this] { ShowManual(); });
    on("Version", [this] { ShowVersion(); });
    on("Action_AllSelect", [this] {
        if (!canvas_) return;
        canvas_->SelectAll();
        canvas_->RenderPage(nullptr, true, true);
        UpdateEditButtons();
        canvas_->NotifySelectionFont();
    });
    on("Action1_Undo", [this] {
        if (canvas_) canvas_->Undo();
    });
    on("Action_Redo", [this] {
        if (canvas_) canvas_->Redo();
    });
    on("Action_Copy", [this] {
        if (canvas_) canvas_->CopySelection(false);
    });
    on("Action_Cut", [this] {
        if (canvas_) canvas_->CopySelection(true);
    });
    on("Action_Paste", [this] {
        if (canvas_) canvas_->PasteClipboard();
    });
    on("Action_Delete", [this] {
        if (canvas_) canvas_->DeleteSelection();
    });
    on("Action_PrevForcus", [this] {
        if (canvas_) canvas_->SelectPrevious();
    });
    on("Action_NextForcus", [this] {
        if (canvas_) canvas_->SelectNext();
    });
    // Tab steps through the objects only while the page has the focus
    // (CreateCanvas lends it these two); elsewhere it moves between the
    // window's controls as it always does.
    for (const char* n : {"Action_PrevForcus", "Action_NextForcus"})
        actions_.value(QString::fromLatin1(n))->setShortcutContext(Qt::WidgetShortcut);
    for (const char* n :
         {"Grid", "Margin", "Ruler", "Zoom100", "Zoom200", "Zoom300", "ZoomFit", "SideBar"})
        actions_.value(QString::fromLatin1(n))->setCheckable(true);

    const struct {
        const char* name;
        TObjectMode mode;
    } kinds[] = {{"Action_AddNone", omNone},       {"Action_AddText", omLabel},
                 {"Action_AddImage", omImage},     {"Action_AddField", omField},
                 {"Action_AddShape", omSquare},    {"Action_AddRoundShape", omRoundRect},
                 {"Action_AddEllipse", omEllipse}, {"Action_AddLine", omLine},
                 {"Action_AddPortal", omPortal},   {"Action_AddCarendar", omCarendar}};
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const auto& k : kinds) {
        QAction* act = actions_.value(QString::fromLatin1(k.name));
        act->setCheckable(true);
        act->setData(static_cast<int>(k.mode));
        group->addAction(act);
        kindActions_ << act;
        connect(act, &QAction::triggered, this, [this, m = k.mode] { SetObjectMode(m); });
    }
    connectPrinting();
}

void TPrintMainForm::createMenus() {
    auto a = [this](const char* n) { return actions_.value(QString::fromLatin1(n)); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(a("Action_NewFile"));
    file->addAction(a("Action_Open"));
    QAction* byNumber =
        file->addAction(QStringLiteral("テンプレート番号・保存履歴から開く(&H)..."));
    byNumber->setObjectName(QStringLiteral("OpenFromHistory"));
    actions_.insert(byNumber->objectName(), byNumber);
    connect(byNumber, &QAction::triggered, this, [this] { OpenFromHistory(); });
    QMenu* recent = file->addMenu(QStringLiteral("最近使ったファイル(&F)"));
    recent->setObjectName(QStringLiteral("RecentFiles"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentMenu(recent); });
    file->addAction(a("Reload"));
    a("Reload")->setVisible(false);
    file->addSeparator();
    file->addAction(a("SaveAs"));
    file->addAction(a("Action_Save"));
    // Shown: people who print cards from a list need it.
    file->addAction(a("RecordSetting"));
    // Which column prints each part of an address, for address sides.
    QAction* addressColumns = file->addAction(QStringLiteral("宛名の項目(&J)..."));
    addressColumns->setObjectName(QStringLiteral("AddressColumns"));
    addressColumns->setStatusTip(
        QStringLiteral("レコードファイルのどの列を宛名のどこに印刷するか選びます"));
    actions_.insert(addressColumns->objectName(), addressColumns);
    connect(addressColumns, &QAction::triggered, this, [this] {
        if (canvas_ && !busy_) canvas_->MapAddressColumns(false);
    });
    // Shown, so a layout can be made for any sheet (connectPrinting).
    file->addAction(a("PaperSetting"));
    file->addSeparator();
    file->addAction(a("Action_Twain"));
    file->addSeparator();
    file->addAction(a("Action_Preview"));
    QAction* months = file->addAction(QStringLiteral("連続する月を印刷(&M)..."));
    months->setObjectName(QStringLiteral("PrintMonths"));
    actions_.insert(months->objectName(), months);
    connect(months, &QAction::triggered, this, [this] { PrintMonthsCommand(); });
    file->addAction(a("PrinterSetting"));
    file->addAction(a("Action_Print"));
    file->addSeparator();
    file->addAction(a("Action_Exit"));
    connect(file, &QMenu::aboutToShow, this, [this] {
        actions_.value(QStringLiteral("Reload"))
            ->setEnabled(canvas_ && QFileInfo::exists(canvas_->TempLatePath()));
    });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->addAction(a("Action1_Undo"));
    edit->addAction(a("Action_Redo"));
    edit->addSeparator();
    edit->addAction(a("Action_Cut"));
    edit->addAction(a("Action_Copy"));
    edit->addAction(a("Action_Paste"));
    edit->addAction(a("Duplicate"));
    edit->addAction(a("PositionSize"));
    edit->addSeparator();
    edit->addAction(a("Action_Delete"));
    edit->addSeparator();
    edit->addAction(a("Action_AllSelect"));
    edit->addAction(a("Action_PrevForcus"));
    edit->addAction(a("Action_NextForcus"));
    QMenu* nudge = edit->addMenu(QStringLiteral("少しずつ動かす(&M)"));
    for (const char* n : {"MoveLeft", "MoveRight", "MoveUp", "MoveDown"}) nudge->addAction(a(n));
    nudge->addSeparator();
    for (const char* n : {"MoveLeftMore", "MoveRightMore", "MoveUpMore", "MoveDownMore"})
        nudge->addAction(a(n));
    nudge->addSeparator();
    for (const char* n : {"SizeLeft", "SizeRight", "SizeUp", "SizeDown"}) nudge->addAction(a(n));
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(); });

    // Every kind a document can hold, as on the tool bar.
    QMenu* insert = menuBar()->addMenu(QStringLiteral("挿入(&I)"));
    insert->setObjectName(QStringLiteral("InsertMenu"));
    for (QAction* k : kindActions_)
        if (k->objectName() != QLatin1String("Action_AddNone")) insert->addAction(k);

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->addAction(a("Grid"));
    view->addAction(a("Margin"));
    view->addAction(a("Ruler"));
    view->addSeparator();
    view->addAction(a("Zoom100"));
    view->addAction(a("Zoom200"));
    view->addAction(a("Zoom300"));
    view->addAction(a("ZoomFit"));
    view->addAction(a("ZoomIn"));
    view->addAction(a("ZoomOut"));
    view->addSeparator();
    view->addAction(a("SideBar"));
    connect(view, &QMenu::aboutToShow, this, [this] { UpdateViewMenu(); });

    QMenu* settings = menuBar()->addMenu(QStringLiteral("設定(&S)"));
    settings->addAction(a("Settings"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(a("Manual"));
    help->addSeparator();
    help->addAction(a("Version"));
}

void TPrintMainForm::createToolBars() {
    auto a = [this](const char* n) { return actions_.value(QString::fromLatin1(n)); };
    toolBar1_ = addToolBar(QStringLiteral("ToolBar1"));
    toolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar1_->setMovable(false);
    toolBar1_->setIconSize(QSize(16, 16));
    for (const char* n : {"Action_NewFile", "Action_Open", "Action_Save"})
        toolBar1_->addAction(a(n));
    toolBar1_->addSeparator();
    QAction* scan = toolBar1_->addAction(a("Action_Twain")->icon(), QString());
    scan->setToolTip(QStringLiteral("スキャン"));
    connect(scan, &QAction::triggered, a("Action_Twain"), &QAction::trigger);
    toolBar1_->addAction(a("Action_Preview"));
    toolBar1_->addAction(a("Action_Print"));
    toolBar1_->addSeparator();
    for (const char* n : {"Action_Copy", "Action_Cut", "Action_Paste"})
        toolBar1_->addAction(a(n));
    toolBar1_->addSeparator();
    toolBar1_->addAction(a("Action_Delete"));
    toolBar1_->addAction(a("Action1_Undo"));
    toolBar1_->addSeparator();
    toolBar1_->addSeparator();
    for (QAction* k : kindActions_)
        toolBar1_->addAction(k);
    toolBar1_->addSeparator();
    QAction* side = toolBar1_->addAction(art::icon(33), QString());
    side->setToolTip(QStringLiteral("サイドバー表示"));
    side->setObjectName(QStringLiteral("ToolButton20"));
    connect(side, &QAction::triggered, this, [this] { SetSideBarShown(!sideBar_); });

    addToolBarBreak();
    fontBar_ = addToolBar(QStringLiteral("ToolBar2"));
    fontBar_->setObjectName(QStringLiteral("ToolBar2"));
    fontBar_->setMovable(false);
    fontName_ = new QComboBox;
    fontName_->setObjectName(QStringLiteral("ComboBox_FontName"));
    fontName_->setMinimumWidth(160);
    fontSize_ = new QComboBox;
    fontSize_->setObjectName(QStringLiteral("ComboBox_FontSize"));
    for (const char* s : {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24",
                          "28", "30", "36", "48", "72"})
        fontSize_->addItem(QString::fromLatin1(s));
    fontSize_->setMinimumWidth(59);
    fontStyle_ = new QComboBox;
    fontStyle_->setObjectName(QStringLiteral("ComboBox_FontStyle"));
    fontStyle_->addItems({QStringLiteral("標準"), QStringLiteral("太字"), QStringLiteral("斜体"),
                          QStringLiteral("太字・斜体")});
    fontStyle_->setMinimumWidth(90);
    fontBar_->addWidget(fontName_);
    fontBar_->addSeparator();
    fontBar_->addWidget(fontSize_);
    fontBar_->addWidget(new QLabel(QStringLiteral(" pt")));
    fontBar_->addSeparator();
    fontBar_->addWidget(fontStyle_);
    connect(fontName_, &QComboBox::activated, this,
            [this](int) { ApplyFontName(fontName_->currentData().toString()); });
    connect(fontSize_, &QComboBox::activated, this,
            [this](int) { ApplyFontSize(fontSize_->currentText()); });
    connect(fontStyle_, &QComboBox::activated, this, [this](int i) { ApplyFontStyle(i); });
}

void TPrintMainForm::createSideBar() {
    sideBox_ = new QScrollArea;
    sideBox_->setObjectName(QStringLiteral("ScrollBox_ToolBar"));
    sideBox_->setFixedWidth(214);
    sideBox_->setFrameShape(QFrame::NoFrame);
    sideBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidePanel_ = new QWidget;
    sidePanel_->setObjectName(QStringLiteral("Panel_First_Wizard"));
    sidePanel_->resize(210, 610);
    sideBox_->setWidget(sidePanel_);
    auto makeImage = [this](int tag, QRect geometry) {
        auto* img = new TImage_Ex(sidePanel_);
        img->Tag = tag;
        img->setGeometry(geometry);
        return img;
    };
    back2_ = makeImage(5, QRect(0, 0, 211, 610));
    back3_ = makeImage(6, QRect(0, 0, 211, 610));
    back1_ = makeImage(4, QRect(0, 0, 211, 610));
    back1_->setObjectName(QStringLiteral("Image_Back1"));
    scanButton_ = makeImage(2, QRect(47, 230, 151, 26));
    scanButton_->setObjectName(QStringLiteral("Image1"));
    printButton_ = makeImage(3, QRect(47, 492, 151, 26));
    printButton_->setObjectName(QStringLiteral("Image3"));
    closeButton_ = makeImage(0, QRect(190, 1, 18, 18));
    closeButton_->setObjectName(QStringLiteral("Image_Close"));
    toolBar3_ = new QToolBar(sidePanel_);
    toolBar3_->setObjectName(QStringLiteral("ToolBar3"));
    toolBar3_->setGeometry(49, 361, 148, 26);
    toolBar3_->setIconSize(QSize(16, 16));
    for (const char* n : {"Action_AddNone", "Action_AddText", "Action_AddImage", "Action_AddField",
                          "Action_AddCarendar"}) {
        QAction* source = actions_.value(QString::fromLatin1(n));
        QAction* act = toolBar3_->addAction(source->icon(), source->toolTip());
        act->setCheckable(true);
        act->setData(source->data());
        toolBar3Kinds_ << act;
        connect(act, &QAction::triggered, source, &QAction::trigger);
    }
    toolBar3_->setEnabled(false);

    for (TImage_Ex* img : {back1_, back2_, back3_})
        connect(img, &TImage_Ex::mouseMoved, this, [this](QPoint p) { GuideMouseAt(p.y()); });
    connect(scanButton_, &TImage_Ex::mousePressed, this, [this] {
        if (back1_->Tag == 4) sideButtonPressed(scanButton_, 2);
    });
    connect(scanButton_, &TImage_Ex::mouseReleased, this, [this] {
        if (back1_->Tag != 4 || !buttonPressed_) return;
        sideButtonReleased(scanButton_);
        if (!ScanCommand()) return;
        // A picture on the page: the guide moves on to adding objects.
        back1_->Tag = 5;
        ShowGuideStep(2);
        toolBar3_->setEnabled(true);
    });
    connect(printButton_, &TImage_Ex::mousePressed, this, [this] {
        if (back1_->Tag == 6) sideButtonPressed(printButton_, 3);
    });
    connect(printButton_, &TImage_Ex::mouseReleased, this, [this] {
        if (back1_->Tag != 6 || !buttonPressed_) return;
        sideButtonReleased(printButton_);
        actions_.value(QStringLiteral("Action_Print"))->trigger();
    });
    connect(closeButton_, &TImage_Ex::mousePressed, this,
            [this] { sideButtonPressed(closeButton_, closeButton_->Tag + 1); });
    connect(closeButton_, &TImage_Ex::mouseReleased, this, [this] {
        if (!buttonPressed_) return;
        buttonPressed_ = false;
        if (closeButton_->Tag < sideImages_.size())
            closeButton_->setPicture(QPixmap::fromImage(sideImages_[closeButton_->Tag]));
        SetSideBarShown(false);
    });
}

void TPrintMainForm::sideButtonPressed(TImage_Ex* button, int picture) {
    if (buttonPressed_) return;
    if (picture < sideImages_.size()) button->setPicture(QPixmap::fromImage(sideImages_[picture]));
    buttonPressed_ = true;
}

void TPrintMainForm::sideButtonReleased(TImage_Ex* button) {
    buttonPressed_ = false;
    button->setPicture(QPixmap());
}

void TPrintMainForm::createWorkArea() {
    workArea_ = new TPriScrollbox;
    workArea_->setObjectName(QStringLiteral("ScrollBox_Main"));
    applyWorkAreaColor();
    connect(workArea_, &TPriScrollbox::resized, this, [this] {
        if (busy_) return;
        LayoutWorkArea();
        Relayout();
    });
    rulerSide_ = new TPriRuler(workArea_->content());
    rulerSide_->setObjectName(QStringLiteral("PriRuler_Side"));
    rulerSide_->SetBltVec(bvHorz);
    rulerSide_->setGeometry(30, 0, 400, kRulerThickness);
    rulerLong_ = new TPriRuler(workArea_->content());
    rulerLong_->setObjectName(QStringLiteral("PriRuler_Long"));
    rulerLong_->SetBltVec(bvVert);
    rulerLong_->setGeometry(0, kRulerThickness, kRulerThickness, 400);
    for (TPriRuler* r : {rulerSide_, rulerLong_}) {
        r->SetBltStart(10);
        r->SetBltStrCheck(true);
        r->SetBltUnit(bu25mm);
        r->SetTextColor(Qt::black);
        r->hide();
    }
    labelRight_ = new QLabel(workArea_->content());
    labelRight_->setObjectName(QStringLiteral("Label_Right"));
    labelRight_->setGeometry(0, 0, 10, 12);
    labelBottom_ = new QLabel(workArea_->content());
    labelBottom_->setObjectName(QStringLiteral("Label_Bottom"));
    labelBottom_->setGeometry(0, 0, 105, 10);
    connect(workArea_, &TPriScrollbox::horzScrolled, this, [this] {
        rulerLong_->move(workArea_->hScroll(), rulerLong_->y());
        RefreshVisibleRect();
    });
    connect(workArea_, &TPriScrollbox::vertScrolled, this, [this] {
        rulerSide_->move(rulerSide_->x(), workArea_->vScroll());
        RefreshVisibleRect();
    });
    connect(workArea_, &TPriScrollbox::zoomWheel, this, [this](QPoint at, int angle) {
        wheelZoom_ += angle;
        if (std::abs(wheelZoom_) < 120) return;
        ZoomStep(wheelZoom_ > 0 ? 1 : -1, at);
        wheelZoom_ = 0;
    });
    connect(workArea_, &TPriScrollbox::contentClicked, this, [this] {
        if (!canvas_) return;
        canvas_->ClearSelection();
        canvas_->RenderPage(nullptr, false, true);
        canvas_->update();
    });
}

// ------------------------------------------------------------------ start

bool TPrintMainForm::Start() {
    return Start(StartOptions{});
}

bool TPrintMainForm::Start(const StartOptions& options) {
    toolBar3_->setEnabled(false);
    buttonPressed_ = false;
    busy_ = true;
    sideBar_ = true;
    SetRulerCheck(false);

    if (!outMess_.LoadMessages(paths::messageFile()))
        tell(this, QStringLiteral("メッセージファイル %1 を読み込めません。以降のメッセージは"
                                  "簡略になります。")
                       .arg(QDir::toNativeSeparators(paths::messageFile())));
    if (!dataUnitsLoaded_) {
        // The user's own folder comes first, so a file of theirs wins over a
        // shipped one of the same name.
        for (const QString& folder : paths::recordFileFolders()) recordUnit_.LoadFolder(folder);
        for (const QString& folder : paths::fieldFileFolders()) fieldUnit_.LoadFolder(folder);
        dataUnitsLoaded_ = true;
    }
    // The side bar's pictures only decorate it: without them (or some of
    // them) the program says so and goes on.
    LoadSideImages();
    AssignSideImages();
    if (!StartChoice(options)) return false;

    if (!sideBar_) SetSideBarShown(false);
    busy_ = false;
    LayoutWorkArea();
    Relayout();
    UpdateFontBar(nullptr);
    FillFontNames();
    UpdateEditButtons();
    actions_.value(QStringLiteral("Action_AddNone"))->setChecked(true);
    PlaceEdgeLabels();
    canvas_->SetVisibleRect(0, 0, canvas_->width(), canvas_->height());
    return true;
}

std::unique_ptr<TCarendarSelectDlg> TPrintMainForm::makeWizard(bool& found) {
    auto dlg = std::make_unique<TCarendarSelectDlg>(this);
    found = dlg->Prepare();
    if (!found) tell(this, QStringLiteral("起動ファイル読み込みエラー"));
    return dlg;
}

bool TPrintMainForm::StartChoice(const StartOptions& options) {
    // Cancelling the wizard or the open dialog goes back to the choice; only
    // cancelling the choice itself ends the program.
    for (;;) {
        int32_t choice = 1;
        bool chosen = false;
        if (options.interactive) {
            ModuleCall<StartCheckDlgFn> call(QStringLiteral("dlgpack"), "StartCheckDlg");
            if (call) {
                const QByteArray first = cp932::encode(QStringLiteral("テンプレートを開く"));
                const QByteArray second = cp932::encode(QStringLiteral("保存データを開く"));
                chosen = moduleTrue(call.fn()(&choice, first.constData(), second.constData()));
            } else {
                // Without the dialog library the choice cannot be asked; the
                // program still works from a template.
                tell(this, QStringLiteral("ダイアログ部品 libdlgpack.so を読み込めないため、開始方法を"
                                          "選べません。テンプレートから始めます。"));
                choice = 1;
                chosen = true;
            }
        } else {
            choice = options.choice;
            chosen = choice == 1 || choice == 2;
        }
        if (!chosen) return false;

        if (choice == 1) {
            QString path;
            if (options.interactive) {
                bool found = false;
                auto wizard = makeWizard(found);
                if (!found) return false;
                if (wizard->exec() != QDialog::Accepted) continue;
                year_ = wizard->Year();
                month_ = wizard->Month();
                path = wizard->FilePath();
            } else {
                path = options.file;
                year_ = options.year;
                month_ = options.month;
            }
            hasUserFile_ = false;
            CreateCanvas(path, true);
            SetCaptionFor(fileTitle(path));
            FitToScreen();
            MarkSaved();
            return true;
        }
        QString path = options.file;
        if (options.interactive) {
            path = QFileDialog::getOpenFileName(this, QStringLiteral("開く"), paths::documentsFolder(),
                                                filefilters::documents());
            if (path.isEmpty()) continue;
        }
        if (path.isEmpty()) return false;
        // A document that cannot be read is said so, naming the file; the
        // user then chooses again, or (given on the command line) gets the
        // window without a document to open another from.
        if (const QString problem = DocumentProblem(path); !problem.isEmpty()) {
            tell(this, problem);
            if (options.interactive) continue;
            year_ = month_ = -1;
            hasUserFile_ = false;
            CreateCanvas(QString(), true);
            FitToScreen();
            MarkSaved();
            return true;
        }
        year_ = month_ = -1;
        if (!CreateCanvas(path, true)) {
            // Read above, yet not now (changed or removed in between): the
            // canvas has said why.
            if (options.interactive) {
                delete canvas_;
                canvas_ = nullptr;
                continue;
            }
            hasUserFile_ = false;
            MarkSaved();
            return true;
        }
        hasUserFile_ = IsUserFile(path);
        FitToScreen();
        SetCaptionFor(fileTitle(path));
        MarkSaved();
        return true;
    }
}

QString TPrintMainForm::DocumentProblem(const QString& path) {
    const QString head =
        QStringLiteral("ファイル %1 を開けません。\n").arg(QDir::toNativeSeparators(path));
    const QFileInfo info(path);
    if (!info.exists()) return head + QStringLiteral("ファイルが見つかりません。");
    if (!info.isFile()) return head + QStringLiteral("ファイルではありません（フォルダーなど）。");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return head + QStringLiteral("ファイルを読み込めません（%1）。").arg(f.errorString());
    f.close();
    // Read once on its own, without the canvas's messages, to learn why.
    DocumentCore probe;
    if (probe.LoadTempLateFile(path, 0)) return QString();
    const QString why = probe.lastError();
    if (why == DocumentCore::versionMessage() || why == DocumentCore::formMessage())
        return head + why + QStringLiteral("。");
    return head + QStringLiteral("文書ファイルではないか、壊れています。\n詳細: ") + why;
}

bool TPrintMainForm::CreateCanvas(const QString& path, bool readSettings) {
    canvas_ = new TPriPaint(workArea_->content(), this);
    canvas_->setObjectName(QStringLiteral("PriPaint"));
    canvas_->addAction(actions_.value(QStringLiteral("Action_PrevForcus")));
    canvas_->addAction(actions_.value(QStringLiteral("Action_NextForcus")));
    canvas_->show();
    // A new document is worked on from the keyboard at once.
    canvas_->setFocus();
    rulerSide_->raise();
    rulerLong_->raise();
    const bool wasBusy = busy_;
    busy_ = true;
    if (readSettings) ReadSettings();
    canvas_->Core().SetUndoLimit(undoLimit_);
    canvas_->SetSkipNoPostal(skipNoPostal_);
    // The sender as the settings have it whenever a field draws, so a
    // change in the settings shows at once in an open document.
    canvas_->Core().SetSenderLookup([this](int category) { return sender_.Value(category); });
    busy_ = wasBusy;
    // Without a path the canvas holds an empty document.
    if (!path.isEmpty()) {
        if (!canvas_->LoadTempLateFile(path, 0)) return false;
        canvas_->SetTempLatePath(path);
    }
    canvas_->SetCalendarDate(year_, month_);
    canvas_->SetOutMess(&outMess_);
    canvas_->SetDataUnits(&recordUnit_, &fieldUnit_);
    // Every step, undo, redo and save moves the mark of unsaved changes.
    connect(&canvas_->Core().UndoStack(), &QUndoStack::indexChanged, this,
            [this] { UpdateEditButtons(); });
    connect(&canvas_->Core().UndoStack(), &QUndoStack::cleanChanged, this,
            [this] { UpdateEditButtons(); });
    PlacePage();
    canvas_->UpdatePrinterPaper();
    PlaceEdgeLabels();
    SetupRulers();
    // A document printing from records says at once which file it reads
    // and how many records it holds, or that the file is missing.
    SetStatusText(canvas_->RecordNote());
    return true;
}

void TPrintMainForm::FitToScreen() {
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
}

void TPrintMainForm::SetCaptionFor(const QString& title) {
    caption_ = title;
    RefreshCaption();
}

void TPrintMainForm::RefreshCaption() {
    // A trailing "*" marks unsaved changes.
    const bool modified = canvas_ && canvas_->Core().IsModified();
    setWindowTitle(QStringLiteral("Velmora - ") + caption_ + (modified ? QStringLiteral(" *") : QString()));
    // Another document shows its names: the browser follows the page.
    if (recordBrowser_) recordBrowser_->refresh();
}

// ------------------------------------------------------------------ side bar pictures

void TPrintMainForm::LoadSideImages() {
    const QString file = QDir::toNativeSeparators(paths::sideImagesFile());
    sideImages_.clear();
    if (!QFileInfo::exists(paths::sideImagesFile())) {
        tell(this, QStringLiteral("サイドバーの画像ファイル %1 が見つかりません。サイドバーは画像なしで"
                                  "表示します。")
                       .arg(file));
        return;
    }
    QByteArray data;
    QString why;
    try {
        if (!limits::readWholeFile(paths::sideImagesFile(), limits::kMaxPictureFileBytes, data, &why))
            throw EStreamError(why);
        sideImages_ = readSideImages(data);
    } catch (const Exception& e) {
        sideImages_.clear();
        tell(this, QStringLiteral("サイドバーの画像ファイル %1 を読み込めません（%2）。サイドバーは画像"
                                  "なしで表示します。")
                       .arg(file, e.message()));
        return;
    }
    if (sideImages_.size() < kSideImageCount)
        tell(this, QStringLiteral("サイドバーの画像ファイル %1 の画像が足りません（%2 枚、%3 枚必要）。"
                                  "足りない画像なしで表示します。")
                       .arg(file)
                       .arg(sideImages_.size())
                       .arg(kSideImageCount));
}

void TPrintMainForm::AssignSideImages() {
    for (TImage_Ex* img : {back1_, back2_, back3_, closeButton_})
        img->setPicture(img->Tag < sideImages_.size() ? QPixmap::fromImage(sideImages_[img->Tag])
                                                      : QPixmap());
}

int TPrintMainForm::GuideStep() const {
    return back1_->Tag - 3;
}

void TPrintMainForm::ShowGuideStep(int step) {
    switch (step) {
    case 1:
        back2_->lower();
        back3_->lower();
        back1_->raise();
        break;
    case 2:
        back1_->lower();
        back3_->lower();
        back2_->raise();
        break;
    case 3:
        back1_->lower();
        back2_->lower();
        back3_->raise();
        break;
    }
    for (QWidget* w : {static_cast<QWidget*>(scanButton_), static_cast<QWidget*>(printButton_),
                       static_cast<QWidget*>(closeButton_), static_cast<QWidget*>(toolBar3_)})
        w->raise();
}

void TPrintMainForm::GuideMouseAt(int y) {
    int step = 0;
    if (y >= 150 && y <= 269)
        step = 1;
    else if (y >= 281 && y <= 401)
        step = 2;
    else if (y >= 412 && y <= 531)
        step = 3;
    if (step == 0 || step == GuideStep()) return;
    back1_->Tag = step + 3;
    ShowGuideStep(step);
    toolBar3_->setEnabled(step == 2);
    if (step == 3) printButton_->raise();
}

void TPrintMainForm::SetSideBarShown(bool shown) {
    sideBar_ = shown;
    UpdateViewMenu();
    sideBox_->setVisible(shown);
    sideBox_->setEnabled(shown);
    LayoutWorkArea();
    Relayout();
}

// ------------------------------------------------------------------ work area

void TPrintMainForm::SetRulerCheck(bool v) {
    rulerCheck_ = v;
    const int t = v ? kRulerThickness : 0;
    rulerSide_->setVisible(v);
    rulerLong_->setVisible(v);
    rulerSide_->resize(rulerSide_->width(), t);
    rulerLong_->resize(t, rulerLong_->height());
    rulerLong_->move(rulerLong_->x(), t);
    UpdateViewMenu();
}

void TPrintMainForm::LayoutWorkArea() {
    // The side bar and the work area share the row through the window's
    // layout; only the guide's own height follows the side bar here.
    const int h = std::max(610, sideBox_->height() - 5);
    sidePanel_->resize(210, h);
    for (TImage_Ex* img : {back1_, back2_, back3_})
        img->resize(211, h);
}

void TPrintMainForm::PlacePage() {
    if (!canvas_) return;
    const int t = rulerCheck_ ? kRulerThickness : 0;
    const QSize area = workAreaSize();
    canvas_->FitToView(t + 10, t + 10, area.width() - t - 20, area.height() - t - 25);
}

void TPrintMainForm::PlaceEdgeLabels() {
    if (!canvas_) return;
    const QRect c = canvas_->geometry();
    labelRight_->setGeometry(c.x() + c.width(), c.y(), 10, 12);
    labelBottom_->setGeometry(c.x(), c.y() + c.height(), 105, 10);
    workArea_->fitContent();
}

QRect TPrintMainForm::VisibleArea() const {
    if (!canvas_) return {};
    const int t = rulerCheck_ ? kRulerThickness : 0;
    const int left = canvas_->x() - workArea_->hScroll();
    const int top = canvas_->y() - workArea_->vScroll();
    const int l = t - left >= 0 ? t - left : 0;
    const int tp = t - top >= 0 ? t - top : 0;
    const QSize area = workAreaSize();
    const int w =
        canvas_->width() + t + 10 > area.width() ? area.width() - t + 10 : canvas_->width();
    const int h =
        canvas_->height() + t + 10 > area.height() ? area.height() - t + 10 : canvas_->height();
    return QRect(l, tp, w, h);
}

void TPrintMainForm::SetupRulers() {
    if (!canvas_) return;
    const DocumentCore& core = canvas_->Core();
    switch (core.BltSizeCheck) {
    case bsNormal:
        rulerSide_->SetBltUnit(bu25mm), rulerLong_->SetBltUnit(bu25mm);
        break;
    case bsStretch:
        rulerSide_->SetBltUnit(bu100mm), rulerLong_->SetBltUnit(bu100mm);
        break;
    case bs200:
        rulerSide_->SetBltUnit(bu20mm), rulerLong_->SetBltUnit(bu20mm);
        break;
    case bs300:
        rulerSide_->SetBltUnit(bu10mm), rulerLong_->SetBltUnit(bu10mm);
        break;
    case bsPercent: {
        // Labels about as far apart on screen as at the named zooms.
        const int pct = core.ZoomPercent;
        const TBltUnit unit = pct < 50 ? bu100mm : pct < 90 ? bu50mm : pct < 150 ? bu25mm
                              : pct < 250 ? bu20mm : bu10mm;
        rulerSide_->SetBltUnit(unit), rulerLong_->SetBltUnit(unit);
        break;
    }
    default:
        break;
    }
    if (zoomLabel_) zoomLabel_->setText(QStringLiteral("%1%").arg(ZoomPercent()));
    const int t = rulerCheck_ ? kRulerThickness : 0;
    const QRect c = canvas_->geometry();
    const QSize area = workAreaSize();
    rulerSide_->SetBltmmSize(core.PrintPaper().PageWidth());
    rulerSide_->SetBltSameSize(core.PagePixelSize().width());
    rulerSide_->SetBackSize(c.width());
    rulerSide_->SetBltStart(c.x() - rulerSide_->x());
    rulerSide_->resize(area.width() < c.width() + t + 20 ? c.width() + rulerSide_->x()
                                                         : area.width() - rulerSide_->x() - 5,
                       t);
    rulerLong_->move(rulerLong_->x(), t);
    rulerLong_->SetBltmmSize(core.PrintPaper().PageHeight());
    rulerLong_->SetBltSameSize(core.PagePixelSize().height());
    rulerLong_->SetBackSize(c.height());
    rulerLong_->SetBltStart(c.y() - rulerLong_->y());
    rulerLong_->resize(t, area.height() < c.height() + t + 20
                              ? c.height() + rulerLong_->y()
                              : area.height() - rulerLong_->y() - 5);
}

void TPrintMainForm::applyWorkAreaColor() {
    for (QWidget* w :
         {static_cast<QWidget*>(workArea_), workArea_->viewport(), workArea_->content(),
          static_cast<QWidget*>(labelRight_), static_cast<QWidget*>(labelBottom_)}) {
        if (!w) continue;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, mainColor_);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

void TPrintMainForm::RefreshVisibleRect() {
    if (!canvas_) return;
    const QRect v = VisibleArea();
    canvas_->SetVisibleRect(v.x(), v.y(), v.width(), v.height());
}

QSize TPrintMainForm::workAreaSize() const {
    // The area the page can use: the scroll area without its scroll bars.
    return workArea_->maximumViewportSize();
}

void TPrintMainForm::PinRulers() {
    rulerSide_->move(rulerSide_->x(), workArea_->vScroll());
    rulerLong_->move(workArea_->hScroll(), rulerLong_->y());
}

void TPrintMainForm::Relayout() {
    if (!canvas_ || busy_) return;
    PlacePage();
    canvas_->RenderPage(nullptr, false, true);
    PlaceEdgeLabels();
    SetupRulers();
    workArea_->setScroll(0, 0);
    PinRulers();
    RefreshVisibleRect();
    canvas_->update();
}

void TPrintMainForm::SetZoom(TBltSize zoom) {
    if (!canvas_ || canvas_->Core().BltSizeCheck == zoom) return;
    ZoomAround(zoom, 0, WorkAreaCentre());
}

int TPrintMainForm::ZoomPercent() const {
    if (!canvas_) return 100;
    const int base = canvas_->Core().PagePixelSize().width();
    if (base <= 0) return 100;
    return int(std::lround(canvas_->width() * 100.0 / base));
}

QPoint TPrintMainForm::WorkAreaCentre() const {
    const QSize v = workArea_->viewport()->size();
    return QPoint(v.width() / 2, v.height() / 2);
}

void TPrintMainForm::ZoomStepAtCentre(int direction) { ZoomStep(direction, WorkAreaCentre()); }

void TPrintMainForm::ZoomStep(int direction, QPoint anchor) {
    if (!canvas_ || direction == 0) return;
    const int now = ZoomPercent();
    const int next = zoomsteps::next(now, direction);
    if (next == now) return;
    // The named zooms keep their menu ticks and ruler units.
    const TBltSize zoom = next == 100 ? bsNormal : next == 200 ? bs200 : next == 300 ? bs300
                                                                                     : bsPercent;
    ZoomAround(zoom, next, anchor);
}

void TPrintMainForm::ZoomAround(TBltSize zoom, int percent, QPoint anchor) {
    if (!canvas_) return;
    DocumentCore& core = canvas_->Core();
    // Where the anchor lies on the page, as a share of its width and height:
    // the same share of the new size goes under the anchor again.
    const QPoint scroll(workArea_->hScroll(), workArea_->vScroll());
    const QPoint onPage = anchor + scroll - canvas_->pos();
    const double fx = double(onPage.x()) / std::max(1, canvas_->width());
    const double fy = double(onPage.y()) / std::max(1, canvas_->height());
    PinRulers();
    core.BltSizeCheck = zoom;
    if (zoom == bsPercent) core.ZoomPercent = percent;
    PlacePage();
    PlaceEdgeLabels();
    SetupRulers();
    const QPoint pos = canvas_->pos();
    workArea_->setScroll(pos.x() + int(std::lround(fx * canvas_->width())) - anchor.x(),
                         pos.y() + int(std::lround(fy * canvas_->height())) - anchor.y());
    PinRulers();
    RefreshVisibleRect();
    canvas_->RenderPage(nullptr, true, true);
}

void TPrintMainForm::ToggleGrid() {
    if (!canvas_) return;
    canvas_->Core().BltGridCheck = !canvas_->Core().BltGridCheck;
    canvas_->RenderPage(nullptr, true, true);
    UpdateViewMenu();
}

void TPrintMainForm::ToggleMargin() {
    if (!canvas_) return;
    canvas_->Core().BltMarginCheck = !canvas_->Core().BltMarginCheck;
    canvas_->RenderPage(nullptr, true, true);
    UpdateViewMenu();
}

void TPrintMainForm::ToggleRuler() {
    SetRulerCheck(!rulerCheck_);
    Relayout();
}

// Called whenever one of these settings changes, not only when the menu
// opens: the tool bar shares the actions and shows their state all along.
void TPrintMainForm::UpdateViewMenu() {
    auto a = [this](const char* n) { return actions_.value(QString::fromLatin1(n)); };
    if (actions_.isEmpty()) return; // still being built
    a("Ruler")->setChecked(rulerCheck_);
    a("SideBar")->setChecked(sideBar_);
    if (!canvas_) return;
    const DocumentCore& core = canvas_->Core();
    a("Grid")->setChecked(core.BltGridCheck);
    a("Margin")->setChecked(core.BltMarginCheck);
    a("Margin")->setEnabled(core.IsSinglePage());
    a("Zoom100")->setChecked(core.BltSizeCheck == bsNormal);
    a("ZoomFit")->setChecked(core.BltSizeCheck == bsStretch);
    a("Zoom200")->setChecked(core.BltSizeCheck == bs200);
    a("Zoom300")->setChecked(core.BltSizeCheck == bs300);
}

void TPrintMainForm::UpdateEditMenu() {
    UpdateEditButtons();
    if (!canvas_) return;
    const bool selection = !canvas_->Core().SelectList().empty();
    actions_.value(QStringLiteral("Action_PrevForcus"))->setEnabled(selection);
    actions_.value(QStringLiteral("Action_NextForcus"))->setEnabled(selection);
    actions_.value(QStringLiteral("Action_AllSelect"))
        ->setEnabled(canvas_->Core().HasVisibleObjects());
}

// ------------------------------------------------------------------ files

bool TPrintMainForm::IsUserFile(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    for (const char* f : TCarendarSelectDlg::kFolders)
        if (folder == paths::templateFolder(QString::fromLatin1(f)) + QLatin1Char('/'))
            return false;
    return true;
}

void TPrintMainForm::NewFile() {
    if (!ConfirmLeave(outMess_.GetMessageText(10))) return;
    bool found = false;
    auto wizard = makeWizard(found);
    if (!found || wizard->exec() != QDialog::Accepted) return;
    // The print choices of the canvas go on to the next one.
    skipNoPostal_ = canvas_->SkipNoPostal();
    delete canvas_;
    canvas_ = nullptr;
    year_ = wizard->Year();
    month_ = wizard->Month();
    hasUserFile_ = false;
    CreateCanvas(wizard->FilePath(), false);
    SetCaptionFor(fileTitle(wizard->FilePath()));
    workArea_->setScroll(0, 0);
    PinRulers();
    RefreshVisibleRect();
    canvas_->RenderPage(nullptr, true, true);
    MarkSaved();
}

void TPrintMainForm::OpenFile() {
    if (!canvas_) return;
    if (!ConfirmLeave(outMess_.GetMessageText(10))) return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("開く"), paths::documentsFolder(), filefilters::documents());
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    OpenPath(path);
}

void TPrintMainForm::OpenHandedFile(const QString& path) {
    if (!canvas_ || !QFileInfo::exists(path)) return;
    if (!ConfirmLeave(outMess_.GetMessageText(10))) return;
    OpenPath(path);
}

bool TPrintMainForm::IsModified() const {
    // Every change of the document is a step on its undo stack; undoing
    // back to the saved state is no change.
    return canvas_ && canvas_->Core().IsModified();
}

void TPrintMainForm::MarkSaved() {
    if (canvas_) canvas_->Core().MarkSaved();
    if (!caption_.isEmpty()) RefreshCaption();
}

bool TPrintMainForm::ConfirmLeave(const QString& question) {
    if (!IsModified()) return true;
    switch (askSave(this, question)) {
    case SaveAnswer::No:
        return true;
    case SaveAnswer::Yes:
        return Save();
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool TPrintMainForm::PaperChanged() {
    // The page takes the new cell's size and the rulers its lengths at
    // once, as they would on opening the file again.
    AfterLoad();
    return true;
}

void TPrintMainForm::AfterLoad() {
    PlacePage();
    canvas_->UpdatePrinterPaper();
    PlaceEdgeLabels();
    SetupRulers();
    workArea_->setScroll(0, 0);
    PinRulers();
    RefreshVisibleRect();
    canvas_->RenderPage(nullptr, true, true);
}

void TPrintMainForm::OpenPath(const QString& path) {
    if (!canvas_) return;
    if (const QString problem = DocumentProblem(path); !problem.isEmpty()) {
        tell(this, problem);
        return;
    }
    if (!canvas_->LoadTempLateFile(path, 0)) return;
    canvas_->SetTempLatePath(path);
    hasUserFile_ = IsUserFile(path);
    SetCaptionFor(fileTitle(path));
    AfterLoad();
    MarkSaved();
}

void TPrintMainForm::Reload() {
    if (!canvas_ || !QFileInfo::exists(canvas_->TempLatePath())) return;
    if (!askYesNo(this, outMess_.GetMessageText(9))) return;
    if (canvas_->LoadTempLateFile(canvas_->TempLatePath(), 0)) {
        AfterLoad();
        MarkSaved();
    }
}

bool TPrintMainForm::Save() {
    if (!canvas_) return false;
    if (hasUserFile_ && QFileInfo::exists(canvas_->TempLatePath())) {
        if (!canvas_->SaveTempLateFile(canvas_->TempLatePath(), 0)) return false;
        MarkSaved();
        RecordSave(canvas_->TempLatePath());
        tell(this, outMess_.GetMessageText(6), QStringLiteral("保存"));
        return true;
    }
    return SaveAs();
}

bool TPrintMainForm::SaveAs() {
    if (!canvas_) return false;
    TSaveTempLateDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted) return false;
    return SaveAsName(dlg.text());
}

bool TPrintMainForm::SaveAsName(const QString& name) {
    if (!canvas_) return false;
    // The name is a file name inside the user's folder, nothing more.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.'))) {
        tell(this, QStringLiteral("ファイル名に使えない文字が含まれています"));
        return false;
    }
    const QString folder = paths::documentsFolder();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        tell(this, QStringLiteral("保存に失敗しました"));
        return false;
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".tda");
    if (QFileInfo::exists(path) &&
        !askYesNo(this, QStringLiteral("既にファイルが存在します。\r\n上書き保存しますか？")))
        return false;
    if (!canvas_->SaveTempLateFile(path, 0)) return false;
    hasUserFile_ = true;
    canvas_->SetTempLatePath(path);
    SetCaptionFor(name);
    MarkSaved();
    RecordSave(path);
    tell(this, outMess_.GetMessageText(6), QStringLiteral("保存"));
    return true;
}

void TPrintMainForm::ShowManual() {
    // One guide window, brought back to the front when asked again.
    if (!manual_) {
        manual_ = new TManualWindow(this);
        manual_->ShowStart();
    }
    manual_->show();
    manual_->raise();
    manual_->activateWindow();
}

void TPrintMainForm::ShowVersion() {
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("バージョン情報"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(art::appIcon().pixmap(48, 48));
    row->addWidget(icon);
    auto* text = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("Velmora"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    name->setFont(bold);
    text->addWidget(name);
    text->addWidget(new QLabel(QStringLiteral("バージョン %1").arg(QString::fromLatin1(kVersion))));
    row->addLayout(text);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(buttons);
    dlg.exec();
}

// ------------------------------------------------------------------ settings

QString TPrintMainForm::SettingsPath() {
    return paths::settingsFile();
}

bool TPrintMainForm::ReadSettings() {
    IniFile ini;
    if (!ini.load(SettingsPath())) return false;
    const QString mf = QStringLiteral("MainForm"), sc = QStringLiteral("Screen");
    setGeometry(ini.readInt(mf, QStringLiteral("Left"), x()),
                ini.readInt(mf, QStringLiteral("Top"), y()),
                ini.readInt(mf, QStringLiteral("Width"), width()),
                ini.readInt(mf, QStringLiteral("Height"), height()));
    sideBar_ = ini.readInt(mf, QStringLiteral("ToolBar"), 1) != 0;
    SetRulerCheck(ini.readInt(sc, QStringLiteral("RulerCheck"), 1) != 0);
    DocumentCore& core = canvas_->Core();
    core.BltGridCheck = ini.readInt(sc, QStringLiteral("GridCheck"), 0) != 0;
    core.BltMarginCheck = ini.readInt(sc, QStringLiteral("MarginCheck"), 1) != 0;
    UpdateViewMenu();
    mainColor_ =
        toQColor(static_cast<TColor>(ini.readInt(sc, QStringLiteral("MainColor"), 13160660)));
    applyWorkAreaColor();
    rulerLong_->SetBltStrCheck(ini.readInt(sc, QStringLiteral("RulerStrCheck"), 1) != 0);
    rulerLong_->SetColor(
        toQColor(static_cast<TColor>(ini.readInt(sc, QStringLiteral("RulerBackColor"), 13160660))));
    rulerLong_->SetTextColor(
        toQColor(static_cast<TColor>(ini.readInt(sc, QStringLiteral("RulerTextColor"), 0))));
    rulerSide_->SetBltStrCheck(rulerLong_->BltStrCheck());
    rulerSide_->SetColor(rulerLong_->Color());
    rulerSide_->SetTextColor(rulerLong_->TextColor());
    core.GridColor = static_cast<TColor>(ini.readInt(sc, QStringLiteral("GridColor"), 8421504));
    core.MarginColor =
        static_cast<TColor>(ini.readInt(sc, QStringLiteral("MarginColor"), 0xFF0000));
    core.DefaultFont().Name =
        ini.readString(sc, QStringLiteral("FontName"), QStringLiteral("ＭＳ Ｐゴシック"));
    core.DefaultFont().Color = static_cast<TColor>(ini.readInt(sc, QStringLiteral("FontColor"), 0));
    core.DefaultFont().Size = ini.readInt(sc, QStringLiteral("FontSize"), 10);
    // The built-in PDF printer prints to the edge unless told otherwise
    // (0.1 mm on every side).
    setPdfMargin(ini.readInt(QStringLiteral("Printer"), QStringLiteral("PdfMargin"), 0));
    scanDevice_ = ini.readString(QStringLiteral("Scanner"), QStringLiteral("Device"), QString());
    sender_ = TSenderSettings::Read(ini);
    skipNoPostal_ = ini.readInt(QStringLiteral("Printer"), QStringLiteral("SkipNoPostal"), 0) != 0;
    canvas_->SetSkipNoPostal(skipNoPostal_);
    undoLimit_ = std::clamp(ini.readInt(QStringLiteral("Edit"), QStringLiteral("UndoLimit"),
                                        DocumentCore::kDefaultUndoLimit),
                            1, TMainSettingDlg::kMaxUndoLimit);
    core.SetUndoLimit(undoLimit_);
    picturedialog::setLastFolder(
        ini.readString(QStringLiteral("Folders"), QStringLiteral("Picture"), QString()));
    setLastPdfFolder(ini.readString(QStringLiteral("Folders"), QStringLiteral("Pdf"), QString()));
    // Memory for decoded pictures, in megabytes: what is beyond it is
    // decoded again from the document's bytes when next needed.
    const int cacheMb = ini.readInt(QStringLiteral("Picture"), QStringLiteral("CacheMB"),
                                    int(pictureCache::kDefaultBudgetBytes >> 20));
    pictureCache::setBudget(int64_t(std::clamp(cacheMb, 16, 1 << 16)) << 20);
    return true;
}

void TPrintMainForm::WriteSettings() {
    if (!canvas_) return;
    IniFile ini;
    ini.load(SettingsPath());
    const QString mf = QStringLiteral("MainForm"), sc = QStringLiteral("Screen");
    const QRect g = geometry();
    ini.writeInt(mf, QStringLiteral("Left"), g.x());
    ini.writeInt(mf, QStringLiteral("Top"), g.y());
    ini.writeInt(mf, QStringLiteral("Width"), g.width());
    ini.writeInt(mf, QStringLiteral("Height"), g.height());
    ini.writeInt(mf, QStringLiteral("ToolBar"), sideBar_ ? 1 : 0);
    const DocumentCore& core = canvas_->Core();
    ini.writeInt(sc, QStringLiteral("GridCheck"), core.BltGridCheck ? 1 : 0);
    ini.writeInt(sc, QStringLiteral("MarginCheck"), core.BltMarginCheck ? 1 : 0);
    ini.writeInt(sc, QStringLiteral("RulerCheck"), rulerCheck_ ? 1 : 0);
    ini.writeInt(sc, QStringLiteral("RulerBackColor"),
                 static_cast<int>(fromQColor(rulerLong_->Color())));
    ini.writeInt(sc, QStringLiteral("RulerTextColor"),
                 static_cast<int>(fromQColor(rulerLong_->TextColor())));
    ini.writeInt(sc, QStringLiteral("RulerStrCheck"), rulerLong_->BltStrCheck() ? 1 : 0);
    ini.writeInt(sc, QStringLiteral("MainColor"), static_cast<int>(fromQColor(mainColor_)));
    ini.writeInt(sc, QStringLiteral("GridColor"), static_cast<int>(core.GridColor));
    ini.writeInt(sc, QStringLiteral("MarginColor"), static_cast<int>(core.MarginColor));
    ini.writeString(sc, QStringLiteral("FontName"), canvas_->Core().DefaultFont().Name);
    ini.writeInt(sc, QStringLiteral("FontColor"), static_cast<int>(core.DefaultFont().Color));
    ini.writeInt(sc, QStringLiteral("FontSize"), core.DefaultFont().Size);
    ini.writeInt(QStringLiteral("Printer"), QStringLiteral("PdfMargin"), pdfMargin());
    ini.writeInt(QStringLiteral("Edit"), QStringLiteral("UndoLimit"), undoLimit_);
    if (!scanDevice_.isEmpty())
        ini.writeString(QStringLiteral("Scanner"), QStringLiteral("Device"), scanDevice_);
    sender_.Write(ini);
    // Chosen last in the print dialog of this document.
    skipNoPostal_ = canvas_->SkipNoPostal();
    ini.writeInt(QStringLiteral("Printer"), QStringLiteral("SkipNoPostal"), skipNoPostal_ ? 1 : 0);
    if (!picturedialog::lastFolder().isEmpty())
        ini.writeString(QStringLiteral("Folders"), QStringLiteral("Picture"),
                        picturedialog::lastFolder());
    if (!lastPdfFolder().isEmpty())
        ini.writeString(QStringLiteral("Folders"), QStringLiteral("Pdf"), lastPdfFolder());
    QDir().mkpath(QFileInfo(SettingsPath()).absolutePath());
    ini.save(SettingsPath());
}

void TPrintMainForm::SetSender(const TSenderSettings& s) {
    sender_ = s;
    if (canvas_) canvas_->RenderPage(nullptr, true, true);
}

void TPrintMainForm::EditSettings() {
    if (!canvas_) return;
    TMainSettingDlg dlg(this);
    DocumentCore& core = canvas_->Core();
    dlg.SetGridColor(toQColor(core.GridColor));
    dlg.SetMarginColor(toQColor(core.MarginColor));
    dlg.SetMainColor(mainColor_);
    dlg.SetRulerBackColor(rulerSide_->Color());
    dlg.SetRulerTextColor(rulerSide_->TextColor());
    dlg.SetRulerTextCheck(rulerSide_->BltStrCheck());
    dlg.SetFont(core.DefaultFont());
    dlg.SetUndoLimit(undoLimit_);
    dlg.SetSender(sender_);
    if (dlg.exec() != QDialog::Accepted) return;
    sender_ = dlg.Sender();
    undoLimit_ = dlg.UndoLimit();
    core.SetUndoLimit(undoLimit_);
    UpdateEditButtons();
    mainColor_ = dlg.MainColor();
    applyWorkAreaColor();
    for (TPriRuler* r : {rulerSide_, rulerLong_}) {
        r->SetColor(dlg.RulerBackColor());
        r->SetTextColor(dlg.RulerTextColor());
        r->SetBltStrCheck(dlg.RulerTextCheck());
    }
    core.GridColor = fromQColor(dlg.GridColor());
    core.MarginColor = fromQColor(dlg.MarginColor());
    core.DefaultFont().Name = dlg.Font().Name;
    core.DefaultFont().Size = dlg.Font().Size;
    core.DefaultFont().Color = dlg.Font().Color;
    canvas_->RenderPage(nullptr, true, true);
}

// ------------------------------------------------------------------ canvas callbacks

void TPrintMainForm::UpdateEditButtons() {
    const bool selection = canvas_ && !canvas_->Core().SelectList().empty();
    // The captions name the step: "元に戻す(&U): 移動", "やり直し(&R): 削除";
    // the tool tips the same without the menu's key.
    auto named = [](const char* verb, const char* key, const QString& step) {
        const QString v = QString::fromUtf8(verb);
        const QString tail = step.isEmpty() ? QString() : QStringLiteral(": ") + step;
        return std::pair{v + QString::fromLatin1(key) + tail, v + tail};
    };
    QAction* undo = actions_.value(QStringLiteral("Action1_Undo"));
    undo->setEnabled(canvas_ && canvas_->Core().CanUndo());
    const auto [undoCaption, undoTip] =
        named("元に戻す", "(&U)", canvas_ ? canvas_->Core().UndoText() : QString());
    undo->setText(undoCaption);
    undo->setToolTip(undoTip);
    QAction* redo = actions_.value(QStringLiteral("Action_Redo"));
    redo->setEnabled(canvas_ && canvas_->Core().CanRedo());
    const auto [redoCaption, redoTip] =
        named("やり直し", "(&R)", canvas_ ? canvas_->Core().RedoText() : QString());
    redo->setText(redoCaption);
    redo->setToolTip(redoTip);
    if (!caption_.isEmpty()) RefreshCaption();
    actions_.value(QStringLiteral("Action_Paste"))->setEnabled(canvas_ && canvas_->CanPaste());
    for (const char* n :
         {"Action_Delete", "Action_Copy", "Action_Cut", "Duplicate", "MoveLeft", "MoveRight",
          "MoveUp", "MoveDown", "MoveLeftMore", "MoveRightMore", "MoveUpMore", "MoveDownMore",
          "SizeLeft", "SizeRight", "SizeUp", "SizeDown"})
        actions_.value(QString::fromLatin1(n))->setEnabled(selection);
    // Locked objects keep their places.
    actions_.value(QStringLiteral("PositionSize"))
        ->setEnabled(canvas_ && !canvas_->Core().UnlockedSelection().empty());
}

void TPrintMainForm::UpdateFontBar(TPriBase* object) {
    auto* label = dynamic_cast<TPriLabel*>(object);
    for (QComboBox* c : {fontName_, fontSize_, fontStyle_})
        c->setEnabled(label != nullptr);
    if (!label) return;
    int name = fontName_->findData(label->Font().Name);
    if (name < 0) {
        // A face the list does not offer is still the text's: shown, not
        // silently replaced by the one the bar showed before.
        fontName_->addItem(FontResolver::instance().displayName(label->Font().Name),
                           label->Font().Name);
        name = fontName_->count() - 1;
    }
    fontName_->setCurrentIndex(name);
    const int size = fontSize_->findText(QString::number(label->SameFSize()));
    if (size >= 0) fontSize_->setCurrentIndex(size);
    const TFont& f = label->Font();
    const int style = f.Underline || f.StrikeOut ? 3
                      : f.Bold && f.Italic       ? 3
                      : f.Bold                   ? 1
                      : f.Italic                 ? 2
                                                 : 0;
    fontStyle_->setCurrentIndex(style);
}

void TPrintMainForm::ResetObjectButtons() {
    actions_.value(QStringLiteral("Action_AddNone"))->setChecked(true);
    for (QAction* a : toolBar3Kinds_)
        a->setChecked(a->data().toInt() == omNone && toolBar3_->isEnabled());
}

void TPrintMainForm::SetObjectMode(TObjectMode mode) {
    for (QAction* a : kindActions_)
        if (a->data().toInt() == mode) a->setChecked(true);
    for (QAction* a : toolBar3Kinds_)
        a->setChecked(a->data().toInt() == mode);
    if (!canvas_) return;
    canvas_->Core().ObjectMode = mode;
    canvas_->Core().SelectCheck = mnNone;
    canvas_->ClearSelection();
    canvas_->RenderPage(nullptr, true, false);
}

void TPrintMainForm::ShowRulerCursor(QPoint p) {
    if (!rulerCheck_) return;
    rulerSide_->SetCursorPoint(p);
    rulerLong_->SetCursorPoint(p);
}

void TPrintMainForm::SetStatusText(const QString& text) {
    status_->setText(text);
}
QString TPrintMainForm::statusText() const {
    return status_->text();
}

void TPrintMainForm::FillFontNames() {
    fontName_->clear();
    QStringList names;
    // The font module fills the list when it is there; otherwise the window
    // lists the faces itself, so the font bar is never empty.
    ModuleCall<GetTrueTypeFn> call(QString::fromLatin1(modules::kFontPack), modules::kGetTrueType);
    if (call)
        call.fn()(&names, 0, kModuleTrue);
    else
        names = TMainSettingDlg::InstalledFontNames();
    for (const QString& face : names)
        fontName_->addItem(FontResolver::instance().displayName(face), face);
    // Until a text is selected the bar shows the font new texts get.
    const int standard = fontName_->findData(QStringLiteral("ＭＳ Ｐゴシック"));
    if (standard >= 0) fontName_->setCurrentIndex(standard);
    const int size = fontSize_ ? fontSize_->findText(QStringLiteral("10")) : -1;
    if (size >= 0) fontSize_->setCurrentIndex(size);
}

void TPrintMainForm::ApplyFontName(const QString& name) {
    if (!canvas_) return;
    canvas_->SetSelectionFontName(name);
    canvas_->RenderPage(nullptr, true, true);
}

void TPrintMainForm::ApplyFontSize(const QString& size) {
    if (!canvas_) return;
    canvas_->SetSelectionFontSize(size.toInt());
    canvas_->RenderPage(nullptr, true, true);
}

void TPrintMainForm::ApplyFontStyle(int style) {
    if (!canvas_) return;
    canvas_->SetSelectionFontStyle(style);
    canvas_->RenderPage(nullptr, true, true);
}

// ------------------------------------------------------------------ events

void TPrintMainForm::closeEvent(QCloseEvent* e) {
    // The same question as before opening or starting anew.
    if (!ConfirmLeave(outMess_.GetMessageText(10))) {
        e->ignore();
        return;
    }
    e->accept();
}

void TPrintMainForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (busy_) return;
    LayoutWorkArea();
    Relayout();
}

void TPrintMainForm::wheelEvent(QWheelEvent* e) {
    if (e->modifiers() & Qt::ControlModifier) {
        const QPoint at = workArea_->viewport()->mapFrom(this, e->position().toPoint());
        const QRect view = workArea_->viewport()->rect();
        wheelZoom_ += e->angleDelta().y();
        if (std::abs(wheelZoom_) >= 120) {
            ZoomStep(wheelZoom_ > 0 ? 1 : -1, view.contains(at) ? at : WorkAreaCentre());
            wheelZoom_ = 0;
        }
        e->accept();
        return;
    }
    const int notches = e->angleDelta().y() / 120;
    if (notches == 0) return;
    rulerSide_->setEnabled(false);
    workArea_->setScroll(workArea_->hScroll(), workArea_->vScroll() - 10 * notches);
    rulerSide_->setEnabled(true);
    rulerSide_->move(rulerSide_->x(), workArea_->vScroll());
    RefreshVisibleRect();
    e->accept();
}

void TPrintMainForm::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (ctrl && e->key() == Qt::Key_S) {
        Save();
        return;
    }
    // Enter edits an object only from the page itself: in the window's
    // boxes it belongs to them.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (canvas_ && !enter &&
        canvas_->HandleKey(e->key(), e->modifiers() & Qt::ShiftModifier, ctrl)) {
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}
