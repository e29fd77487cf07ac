// Zoom around the mouse, the keyboard shortcuts and the grey work area, all
// driven through the window as a user's input arrives.

#include "AppFixture.h"
#include "FormDriver.h"

#include "app/CarendarSelectDlg.h"
#include "app/MainWindow.h"
#include "app/PriRuler.h"
#include "app/ViewControls.h"
#include "objects/PriCarendar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

TPrintMainForm::StartOptions templateStart(const QString& path) {
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = path;
    o.year = 2027;
    o.month = 1;
    return o;
}

// A window on screen and active, so window shortcuts reach it.
void showActive(TPrintMainForm& w, QSize size) {
    w.show();
    w.resize(size);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QApplication::processEvents();
}

// The paper point (0.1 mm) under a point of the work area's viewport.
QPoint paperUnder(TPrintMainForm& w, QPoint atViewport) {
    const QPoint scroll(w.WorkArea()->hScroll(), w.WorkArea()->vScroll());
    return w.Canvas()->Core().ScreenToPaperPoint(atViewport + scroll - w.Canvas()->pos());
}

void ctrlWheel(QWidget* target, QPoint at, int angle) {
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// Closes every modal window that opens while it lives and keeps their
// titles, for commands whose first step is a dialog.
class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                titles << m->windowTitle();
                m->close();
            }
        });
        timer_.start(10);
    }
    QStringList titles;

private:
    QTimer timer_;
};

} // namespace

TEST(AppComfort, CtrlWheelKeepsThePaperPointUnderTheMouse) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    if (!w.RulerCheck()) w.ToggleRuler();
    w.SetZoom(bs200);
    QApplication::processEvents();
    const QSize base = w.Canvas()->Core().PagePixelSize();
    ASSERT_EQ(w.Canvas()->size(), base * 2);

    // Put the paper point 150 mm across, 200 mm down (of 210 x 297 mm)
    // under the viewport point (400, 300): at 200 % it lies at
    // 2 x base x 1500 / 2100 across and 2 x base x 2000 / 2970 down.
    const QPoint mouse(400, 300);
    const QPoint target(1500, 2000);
    const QPoint onCanvas(2 * base.width() * 1500 / 2100, 2 * base.height() * 2000 / 2970);
    const QPoint pos = w.Canvas()->pos();
    w.WorkArea()->setScroll(pos.x() + onCanvas.x() - mouse.x(), pos.y() + onCanvas.y() - mouse.y());
    QApplication::processEvents();
    const QPoint before = paperUnder(w, mouse);
    // One canvas pixel at 200 % is 0.13 mm on a 96 dpi screen.
    ASSERT_NEAR(before.x(), target.x(), 3);
    ASSERT_NEAR(before.y(), target.y(), 3);

    // Steps in and out: 250 %, 300 %, then back through 250 % to 200 % and
    // 150 %; after each the same paper point is under the mouse.
    const struct {
        int angle, percent;
    } steps[] = {{120, 250}, {120, 300}, {-120, 250}, {-120, 200}, {-120, 150}};
    for (const auto& s : steps) {
        ctrlWheel(w.WorkArea()->viewport(), mouse, s.angle);
        QApplication::processEvents();
        EXPECT_EQ(w.ZoomPercent(), s.percent);
        EXPECT_NEAR(w.Canvas()->width(), base.width() * s.percent / 100.0, 1.0);
        const QPoint after = paperUnder(w, mouse);
        // Within one canvas pixel at the smaller zoom of the two.
        EXPECT_NEAR(after.x(), target.x(), 4) << s.percent;
        EXPECT_NEAR(after.y(), target.y(), 4) << s.percent;
    }
    // The rulers follow: their start is the page's edge in the content.
    EXPECT_EQ(w.RulerSide()->BltStart(), w.Canvas()->x() - w.RulerSide()->x());
    EXPECT_EQ(w.RulerSide()->y(), w.WorkArea()->vScroll());
}

TEST(AppComfort, ZoomStopsAtTheEndsOfItsSteps) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    w.SetZoom(bsNormal);
    for (int i = 0; i < 12; ++i) w.ZoomStepAtCentre(-1);
    EXPECT_EQ(w.ZoomPercent(), 25);
    EXPECT_NEAR(w.Canvas()->width(), w.Canvas()->Core().PagePixelSize().width() / 4.0, 1.0);
    // A page smaller than the work area sits in it, not at a scrolled place.
    EXPECT_EQ(w.WorkArea()->hScroll(), 0);
}

TEST(AppComfort, ZoomKeysWorkFromTheWindowAndZoomAroundTheMiddle) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    w.SetZoom(bs200);
    QApplication::processEvents();
    const QPoint middle(w.WorkArea()->viewport()->width() / 2, w.WorkArea()->viewport()->height() / 2);
    const QPoint before = paperUnder(w, middle);
    w.WorkArea()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(w.ZoomPercent(), 250);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(w.ZoomPercent(), 300);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w.ZoomPercent(), 250);
    const QPoint after = paperUnder(w, middle);
    EXPECT_NEAR(after.x(), before.x(), 4);
    EXPECT_NEAR(after.y(), before.y(), 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w.ZoomPercent(), 100);
    EXPECT_EQ(w.Canvas()->Core().BltSizeCheck, bsNormal);
}

TEST(AppComfort, ArrowKeysNudgeTheSelectionWhereverTheFocusIs) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    TPriBase* cal = nullptr;
    for (auto& o : w.Canvas()->Core().ObjectList())
        if (dynamic_cast<TPriCarendar*>(o.get())) {
            cal = o.get();
            break;
        }
    ASSERT_NE(cal, nullptr);
    w.Canvas()->Core().SelectObject(cal);
    w.UpdateEditButtons();
    QComboBox* fontName = nullptr;
    for (QComboBox* c : w.findChildren<QComboBox*>())
        if (c->isVisible()) fontName = c;
    ASSERT_NE(fontName, nullptr);
    struct Case {
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int dx, dy, dw, dh; // tenths of a millimetre of position and size
    } cases[] = {
        {w.WorkArea(), Qt::Key_Right, Qt::NoModifier, 1, 0, 0, 0},
        {w.WorkArea(), Qt::Key_Down, Qt::NoModifier, 0, 1, 0, 0},
        {w.Canvas(), Qt::Key_Left, Qt::NoModifier, -1, 0, 0, 0},
        {w.Canvas(), Qt::Key_Up, Qt::NoModifier, 0, -1, 0, 0},
        {fontName, Qt::Key_Right, Qt::ShiftModifier, 10, 0, 0, 0},
        {w.WorkArea(), Qt::Key_Down, Qt::ShiftModifier, 0, 10, 0, 0},
        {w.Canvas(), Qt::Key_Left, Qt::ShiftModifier, -10, 0, 0, 0},
        {fontName, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 10, 0},
        {w.WorkArea(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 0, 10},
        {w.Canvas(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, -10, 0},
    };
    for (const Case& c : cases) {
        c.focus->setFocus();
        QApplication::processEvents();
        const QRect r0(cal->GetMmPos(), cal->GetMmSize());
        const int scroll = w.WorkArea()->vScroll();
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        const QRect r1(cal->GetMmPos(), cal->GetMmSize());
        const std::string what = c.focus->objectName().toStdString() + " key " +
                                 std::to_string(c.key) + " mods " + std::to_string(c.mods);
        EXPECT_EQ(r1.x() - r0.x(), c.dx) << what;
        EXPECT_EQ(r1.y() - r0.y(), c.dy) << what;
        EXPECT_EQ(r1.width() - r0.width(), c.dw) << what;
        EXPECT_EQ(r1.height() - r0.height(), c.dh) << what;
        // The key moved the object, not the view.
        EXPECT_EQ(w.WorkArea()->vScroll(), scroll) << what;
    }
    // Without a selection the arrows are the work area's again.
    w.Canvas()->ClearSelection();
    w.SetZoom(bs300);
    w.WorkArea()->setFocus();
    const int scroll = w.WorkArea()->vScroll();
    QTest::keyClick(w.WorkArea(), Qt::Key_Down);
    EXPECT_GT(w.WorkArea()->vScroll(), scroll);
}

TEST(AppComfort, CtrlDDuplicatesFiveMillimetresDownRightAsOneUndo) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    auto& list = w.Canvas()->Core().ObjectList();
    const size_t count = list.size();
    TPriBase* cal = list.front().get();
    const QPoint at = cal->GetMmPos();
    w.Canvas()->Core().SelectObject(cal);
    w.UpdateEditButtons();
    w.WorkArea()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(list.size(), count + 1);
    TPriBase* copy = list.back().get();
    EXPECT_NE(dynamic_cast<TPriCarendar*>(copy), nullptr);
    // Exactly 5 mm on paper, at the same size.
    EXPECT_EQ(copy->GetMmPos() - at, QPoint(50, 50));
    EXPECT_EQ(copy->GetMmSize(), cal->GetMmSize());
    ASSERT_EQ(w.Canvas()->Core().SelectList().size(), 1u);
    EXPECT_EQ(w.Canvas()->Core().SelectList().front(), copy);
    EXPECT_EQ(cal->GetMmPos(), at);
    // One undo takes the copy away again.
    w.action(QStringLiteral("Action1_Undo"))->trigger();
    EXPECT_EQ(list.size(), count);
    EXPECT_EQ(w.Canvas()->Core().UndoText(), QString());
}

TEST(AppComfort, PositionAndSizeFromTheEditMenuIsOneNamedUndo) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    QAction* place = w.action(QStringLiteral("PositionSize"));
    ASSERT_NE(place, nullptr);
    bool inEditMenu = false;
    for (QObject* o : place->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) inEditMenu |= m->title() == QStringLiteral("編集(&E)");
    EXPECT_TRUE(inEditMenu);
    w.Canvas()->ClearSelection();
    w.UpdateEditButtons();
    EXPECT_FALSE(place->isEnabled());

    TPriBase* cal = w.Canvas()->Core().ObjectList().front().get();
    const QRect before(cal->GetMmPos(), cal->GetMmSize());
    w.Canvas()->Core().SelectObject(cal);
    w.UpdateEditButtons();
    ASSERT_TRUE(place->isEnabled());
    FormDriver driver([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("位置とサイズ"));
        d.findChild<QDoubleSpinBox*>(QStringLiteral("Edit_X"))->setValue(12.5);
        d.findChild<QDoubleSpinBox*>(QStringLiteral("Edit_Height"))->setValue(100.0);
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    place->trigger();
    ASSERT_TRUE(driver.drove());
    EXPECT_EQ(cal->MmLeft(), 125);
    EXPECT_EQ(cal->MmHeight(), 1000);
    EXPECT_EQ(cal->MmTop(), before.y());
    QAction* undo = w.action(QStringLiteral("Action1_Undo"));
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す(&U): 位置とサイズ"));
    undo->trigger();
    EXPECT_EQ(QRect(cal->GetMmPos(), cal->GetMmSize()), before);
}

TEST(AppComfort, FileShortcutsAreInTheMenusAndReachTheirCommands) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    const struct {
        const char* action;
        QKeySequence key;
    } cases[] = {
        {"Action_NewFile", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Action_Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"SaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Action_Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Duplicate", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"Action_Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto& c : cases) {
        QAction* a = w.action(QString::fromLatin1(c.action));
        ASSERT_NE(a, nullptr) << c.action;
        EXPECT_EQ(a->shortcut(), c.key) << c.action;
        // Shown in a menu, where the user reads the key next to the command.
        bool inMenu = false;
        for (QObject* o : a->associatedObjects()) inMenu |= qobject_cast<QMenu*>(o) != nullptr;
        EXPECT_TRUE(inMenu) << c.action;
    }
    // Each file command opens its first window from the key; the closer
    // cancels it (and answers no to every question).
    int triggered = 0;
    for (const char* name : {"Action_Open", "SaveAs", "Action_Print", "Action_NewFile", "Action_Exit"})
        QObject::connect(w.action(QString::fromLatin1(name)), &QAction::triggered, [&] { ++triggered; });
    ModalCloser closer;
    // Each key goes to the work area of the active window, as after a click
    // on it; a closed dialog may leave the focus nowhere.
    auto press = [&w](Qt::Key key, Qt::KeyboardModifiers mods) {
        if (!w.isActiveWindow()) {
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        }
        w.WorkArea()->setFocus();
        QTest::keyClick(w.WorkArea(), key, mods);
    };
    press(Qt::Key_O, Qt::ControlModifier);
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(triggered, 3);
    // The open and save-as windows at least (printing needs its module).
    EXPECT_GE(closer.titles.size(), 2) << closer.titles.join(',').toStdString();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(triggered, 4);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered, 5);
    EXPECT_FALSE(w.isVisible());
}

TEST(AppComfort, ClickOnTheGreyAreaClearsTheSelection) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w, QSize(1000, 700));
    w.SetZoom(bsStretch);
    QApplication::processEvents();
    w.Canvas()->Core().SelectObject(w.Canvas()->Core().ObjectList().front().get());
    const QRect page = w.Canvas()->geometry();
    // Right of the page, in the middle of its height.
    const QPoint grey(page.right() + 40, page.center().y());
    ASSERT_LT(grey.x(), w.WorkArea()->content()->width());
    QTest::mouseClick(w.WorkArea()->content(), Qt::LeftButton, Qt::NoModifier, grey);
    EXPECT_TRUE(w.Canvas()->Core().SelectList().empty());
}

TEST(AppComfort, WizardPreviewFollowsTheMonthAndTheChoiceIsKept) {
    Installation inst;
    inst.addTemplate("Template/A4", "wall");
    inst.addTemplate("Template/A4", "second");
    inst.addTemplate("Template/L", "small");
    {
        TCarendarSelectDlg dlg;
        ASSERT_TRUE(dlg.Prepare());
        // Each template button shows the template's name under its picture.
        QStringList names;
        for (QToolButton* b : dlg.findChildren<QToolButton*>()) names << b->text();
        EXPECT_TRUE(names.contains(QStringLiteral("wall"))) << names.join(',').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("second")));

        dlg.SelectTab(0);
        dlg.SetYear(2027);
        dlg.SetMonth(1);
        dlg.UpdatePreviewNow();
        const QImage january = dlg.PreviewImage();
        ASSERT_FALSE(january.isNull());
        // Not the fixed white thumbnail: the page itself, fitted into the box.
        EXPECT_LE(january.height(), 345);
        EXPECT_GT(january.height(), 300);
        EXPECT_NEAR(january.width(), january.height() * 210.0 / 297.0, 3);
        // Another month draws other calendars: February 2027 starts on a
        // Monday, January on a Friday, so the pictures differ.
        dlg.SetMonth(2);
        // The preview follows a moment after the change, by itself.
        for (int i = 0; i < 50 && dlg.PreviewImage() == january; ++i) QTest::qWait(20);
        const QImage february = dlg.PreviewImage();
        EXPECT_NE(february, january);

        // Choose L判, its template and April, and OK.
        dlg.SelectTab(3);
        dlg.SelectTemplate(0);
        dlg.SetMonth(4);
        dlg.accept();
    }
    TCarendarSelectDlg again;
    ASSERT_TRUE(again.Prepare());
    EXPECT_EQ(again.CurrentTab(), 3);
    EXPECT_EQ(TCarendarSelectDlg::NameWithoutExtension(again.FilePath()), QStringLiteral("small"));
    EXPECT_EQ(again.Month(), 4);
    // The preview is of the kept choice.
    EXPECT_EQ(again.PreviewImage(),
              TCarendarSelectDlg::RenderTemplate(again.FilePath(), again.Year(), 4, QSize(345, 345)));
}
