// The editing window from the keyboard alone, keys sent to the window as a
// user types them.

#include "AppFixture.h"
#include "FormDriver.h"
#include "MenuKeys.h"

#include "app/MainWindow.h"
#include "app/ViewControls.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <functional>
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

// A window on screen and active, so its shortcuts reach it.
void showActive(TPrintMainForm& w) {
    w.show();
    w.resize(QSize(1000, 700));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QApplication::processEvents();
}

QAction* action(TPrintMainForm& w, const char* name) {
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

TEST(AppKeyboard, TabStepsThroughThePageWhileThePageHasTheFocus) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w);
    const auto& list = w.Canvas()->Core().ObjectList();
    ASSERT_GE(list.size(), 3u);
    const auto selected = [&] { return w.Canvas()->Core().SelectList(); };
    using Sel = std::vector<TPriBase*>;

    // A document opens with the page ready for the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), w.Canvas());
    QTest::keyClick(w.Canvas(), Qt::Key_Tab);
    EXPECT_EQ(selected(), Sel{list[0].get()});
    QTest::keyClick(w.Canvas(), Qt::Key_Tab);
    EXPECT_EQ(selected(), Sel{list[1].get()});
    QTest::keyClick(w.Canvas(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selected(), Sel{list[0].get()});
    EXPECT_TRUE(w.Canvas()->FocusFrameShown());
    EXPECT_EQ(QApplication::focusWidget(), w.Canvas());

    // The Edit menu's items name the keys and do the same.
    QAction* next = action(w, "Action_NextForcus");
    QAction* previous = action(w, "Action_PrevForcus");
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_Tab));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Tab));
    next->trigger();
    EXPECT_EQ(selected(), Sel{list[1].get()});
    previous->trigger();
    previous->trigger();
    EXPECT_EQ(selected(), Sel{list.back().get()});

    // In the font bar Tab moves between the window's controls, as anywhere.
    QComboBox* fontName = w.findChild<QComboBox*>(QStringLiteral("ComboBox_FontName"));
    ASSERT_NE(fontName, nullptr);
    fontName->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), fontName);
    QTest::keyClick(fontName, Qt::Key_Tab);
    EXPECT_EQ(selected(), Sel{list.back().get()});
    EXPECT_NE(QApplication::focusWidget(), fontName);
}

TEST(AppKeyboard, EnterEditsTheFocusedObjectOnlyFromThePage) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w);
    // The year field, last on the page: its editor is the program's own
    // column chooser, so the test needs no dialog module.
    QTest::keyClick(w.Canvas(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(dynamic_cast<TPriField*>(w.Canvas()->FocusObject()), nullptr);
    {
        // In the font bar Enter is the box's own.
        QComboBox* fontName = w.findChild<QComboBox*>(QStringLiteral("ComboBox_FontName"));
        ASSERT_NE(fontName, nullptr);
        fontName->setFocus();
        QApplication::processEvents();
        FormDriver driver([](QDialog& f) { f.reject(); });
        QTest::keyClick(fontName, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(driver.drove());
    }
    {
        w.Canvas()->setFocus();
        QApplication::processEvents();
        QString title;
        FormDriver driver([&](QDialog& f) {
            title = f.windowTitle();
            f.reject();
        });
        QTest::keyClick(w.Canvas(), Qt::Key_Return);
        EXPECT_TRUE(driver.drove());
        EXPECT_EQ(title, QStringLiteral("フィールド追加"));
    }
}

// Every item of the window's menus, and of the menus under them, has a
// menu key of its own within its menu, as the menus stand when shown.
TEST(AppKeyboard, EveryMenuItemHasItsOwnMenuKey) {
    Installation inst;
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(inst.addTemplate("Template/A4", "wall"))));
    showActive(w);
    // With a step to undo, so the Edit menu names it.
    w.Canvas()->Core().SelectObject(w.Canvas()->Core().ObjectList().front().get());
    w.Canvas()->NudgeSelection(1, 0);
    w.UpdateEditButtons();
    const QList<QAction*> bar = w.menuBar()->actions();
    ASSERT_GE(bar.size(), 6);
    const QStringList faults = mnemonicFaults(bar, QStringLiteral("menu bar"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Every titled menu of the window was reached from the bar (the bar's
    // own overflow list and the page's context menus have no title; the
    // canvas tests walk the latter).
    QSet<QMenu*> reached;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        reached.insert(m);
        for (QAction* a : m->actions())
            if (a->menu()) walk(a->menu());
    };
    for (QAction* a : bar)
        if (a->menu()) walk(a->menu());
    for (QMenu* m : w.findChildren<QMenu*>())
        if (!m->title().isEmpty()) {
            EXPECT_TRUE(reached.contains(m)) << m->title().toStdString();
        }
}
