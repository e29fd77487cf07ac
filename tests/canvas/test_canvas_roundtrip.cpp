// Every setting an edit dialog shows survives the way a user's work goes:
// the dialog sets the object, the object goes into a saved file, the file
// comes back into a new canvas and the dialog opened on it shows the same.
// A dialog left untouched changes nothing, not even on other selected objects.

#include "CanvasFixture.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Plain copies: the texts of a dialog module may live in the module, which
// is unloaded once the dialog is closed.
using Snapshot = std::map<std::string, std::string>;

// The named controls of a dialog that the user can see, with what they show.
// Colour buttons show their colour as tool tip.
Snapshot snapshot(QDialog& d) {
    Snapshot out;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
            !w->isVisibleTo(&d))
            continue;
        const std::string name = w->objectName().toStdString();
        if (auto* c = qobject_cast<QComboBox*>(w))
            out[name] = c->currentText().toStdString();
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            out[name] = s->text().toStdString();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            out[name] = b->isChecked() ? "on" : "off";
        else if (auto* p = qobject_cast<QPushButton*>(w); p && p->toolTip().startsWith('#'))
            out[name] = p->toolTip().toStdString();
    }
    return out;
}

// Answers a colour dialog with a colour other than the one it shows.
void answerColour() {
    auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (!dlg) {
        QTimer::singleShot(5, answerColour);
        return;
    }
    const QColor c = dlg->currentColor();
    dlg->setCurrentColor(QColor(255 - c.red(), (c.green() + 90) % 256, (c.blue() + 40) % 256));
    dlg->accept();
}

// Sets every enabled named control of the dialog to another value, as a
// user would with the mouse.
void changeEverything(QDialog& d) {
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !w->isVisibleTo(&d) || !w->isEnabled()) continue;
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->count() > 1) c->setCurrentIndex((c->currentIndex() + 1) % c->count());
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            s->setValue(s->value() < s->maximum() ? s->value() + 1 : s->value() - 1);
        } else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
            s->setValue(s->value() < s->maximum() ? s->value() + 1 : s->value() - 1);
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            b->click();
        }
    }
    // Colours last: a check box above may have enabled one.
    for (QPushButton* p : d.findChildren<QPushButton*>()) {
        if (p->objectName().isEmpty() || !p->toolTip().startsWith('#') || !p->isVisibleTo(&d) ||
            !p->isEnabled())
            continue;
        QTimer::singleShot(5, answerColour);
        p->click();
    }
}

void pressButton(QDialog& d, const QString& text) {
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
        if (b->text().remove('&') == text) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
    d.reject();
}

// Runs `drive` on the dialog the menu item opens, from inside its event loop.
void onDialog(std::function<void(QDialog&)> drive, bool* drove) {
    QTimer::singleShot(10, [drive, drove] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            onDialog(drive, drove);
            return;
        }
        *drove = true;
        drive(*d);
    });
}

void choose(Canvas& c, QPoint at, const char* name) {
    c.paint.PageMouseDown(Qt::RightButton, Qt::NoModifier, false, at);
    c.paint.PageMouseUp(Qt::NoModifier, at);
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(m, nullptr);
    QAction* a = m->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    const QPoint p = m->actionGeometry(a).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, m->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, m->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m, &release);
    if (m->isVisible()) m->close();
}

// Opens the dialog of the object at `at` and returns what it shows; `drive`
// may change it before it is answered with OK (or キャンセル).
Snapshot throughDialog(Canvas& c, QPoint at, const char* item,
                       const std::function<void(QDialog&)>& drive, bool ok) {
    Snapshot seen;
    bool drove = false;
    onDialog(
        [&](QDialog& d) {
            if (drive) drive(d);
            seen = snapshot(d);
            pressButton(d, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"));
        },
        &drove);
    choose(c, at, item);
    EXPECT_TRUE(drove) << item;
    c.paint.ClearSelection();
    c.paint.Core().SelectCheck = mnNone;
    return seen;
}

QByteArray fileBytes(Canvas& c) {
    QByteArray out;
    EXPECT_TRUE(c.paint.Core().SaveToBytes(out, 0));
    return out;
}

struct Kind {
    const char* name;
    const char* item;
    std::function<void(Canvas&, QRect)> make;
};

TPriField* makeField(Canvas& c, QRect r) {
    auto f = std::make_unique<TPriField>();
    f->SetCategoryNum(8);
    f->SetCategoryName(QStringLiteral("氏名"));
    f->SetFieldState(fsText);
    f->SetFieldMode(fmStandAlone);
    f->SetSameFSize(12);
    f->SetDataString(QStringLiteral("氏名"));
    return c.add(std::move(f), r);
}

TPriCarendar* makeCalendar(Canvas& c, QRect r) {
    auto cal = std::make_unique<TPriCarendar>();
    cal->SetBasePageSize(c.paint.Core().PagePixelSize());
    cal->SetYear(2027);
    cal->SetMonth(4);
    return c.add(std::move(cal), r);
}

const Kind kKinds[] = {
    {"text", "EditFont",
     [](Canvas& c, QRect r) {
         TPriLabel* l = c.addText(r, QStringLiteral("いつもありがとう"));
         l->SetFontAngle(faLong);
         l->SetBltAngle(900);
         l->SetLongPos(tlKintou);
         l->SetSidePos(psCenter);
     }},
    {"field", "EditFont", [](Canvas& c, QRect r) { makeField(c, r); }},
    {"shape", "EditPenBrush",
     [](Canvas& c, QRect r) {
         TPriShape* s = c.addRect(r);
         s->SetShape(RoundRect);
         s->SetRoundNum(20);
         s->Brush() = TBrush{0x00CC00, bsDiagCross};
         s->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
     }},
    {"line", "EditPenBrush",
     [](Canvas& c, QRect r) {
         c.addLine(QPoint(r.left(), r.top() + 2), QPoint(r.right(), r.top() + 2));
     }},
    {"portal", "EditPortal",
     [](Canvas& c, QRect r) {
         auto p = std::make_unique<TPriPortal>();
         p->SetRows(4);
         p->SetDataname(QStringLiteral("明細"));
         c.add(std::move(p), r);
     }},
    {"portal pen", "EditPenBrush",
     [](Canvas& c, QRect r) {
         auto p = std::make_unique<TPriPortal>();
         p->SetRows(4);
         c.add(std::move(p), r);
     }},
    {"calendar", "EditCalendar", [](Canvas& c, QRect r) { makeCalendar(c, r); }},
};

// The point inside the object made at kRect that a user right-clicks.
const QRect kRect(100, 100, 300, 200);
const QPoint kAt(102, 102);

} // namespace

// One case a kind of object, so each stays short.
class DialogRoundTrip : public testing::TestWithParam<size_t> {};

TEST_P(DialogRoundTrip, WhatTheDialogSetIsWhatTheReopenedFileShows) {
    const Kind& k = kKinds[GetParam()];
    QTemporaryDir dir;
    const QString path = dir.filePath("kind.tda");
    Snapshot before, set;
    {
        Canvas c;
        k.make(c, kRect);
        before = throughDialog(c, kAt, k.item, nullptr, false);
        set = throughDialog(c, kAt, k.item, changeEverything, true);
        ASSERT_TRUE(c.paint.SaveTempLateFile(path));
    }
    ASSERT_FALSE(set.empty());
    for (const auto& [name, value] : set)
        EXPECT_NE(before[name], value) << name << " was not changed";
    Canvas reopened;
    ASSERT_TRUE(reopened.paint.LoadTempLateFile(path));
    reopened.paint.FitToView(0, 0, 1000, 700);
    reopened.paint.SetVisibleRect(0, 0, reopened.paint.width(), reopened.paint.height());
    reopened.paint.RenderPage(nullptr, false, true);
    const Snapshot shown = throughDialog(reopened, kAt, k.item, nullptr, false);
    EXPECT_EQ(shown, set);
}

TEST_P(DialogRoundTrip, AnUntouchedDialogChangesNothingInTheFile) {
    const Kind& k = kKinds[GetParam()];
    Canvas c;
    k.make(c, kRect);
    c.paint.RenderPage(nullptr, false, true);
    const QByteArray saved = fileBytes(c);
    throughDialog(c, kAt, k.item, nullptr, true);
    EXPECT_EQ(fileBytes(c), saved);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DialogRoundTrip, testing::Range<size_t>(0, std::size(kKinds)),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = kKinds[info.param].name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(DialogSelection, AChangedSettingReachesTheOtherSelectedTextsAndNothingElseDoes) {
    Canvas c;
    TPriLabel* clicked = c.addText(QRect(100, 100, 300, 200), QStringLiteral("一つ目"));
    TPriLabel* other = c.addText(QRect(100, 400, 300, 200), QStringLiteral("二つ目"));
    other->SetLongPos(tlKintou);
    other->SetSidePos(psRight);
    other->Font().Color = 0x0000FF;
    other->SetSameFSize(30);
    c.paint.SelectAll();
    bool drove = false;
    onDialog(
        [](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("FontAngle"))->setCurrentIndex(faLong);
            pressButton(d, QStringLiteral("OK"));
        },
        &drove);
    choose(c, QPoint(150, 150), "EditFont");
    EXPECT_TRUE(drove);
    for (TPriLabel* l : {clicked, other})
        EXPECT_EQ(l->FontAngle(), faLong);
    EXPECT_EQ(other->LongPos(), tlKintou);
    EXPECT_EQ(other->SidePos(), psRight);
    EXPECT_EQ(other->Font().Color, 0x0000FFu);
    EXPECT_EQ(other->SameFSize(), 30);
    EXPECT_EQ(clicked->LongPos(), tlTop);
}
