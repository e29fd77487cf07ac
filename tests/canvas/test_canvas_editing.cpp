// Editing as in any drawing program: what a right click works on, and what a
// plain click with an adding tool makes.

#include "CanvasFixture.h"
#include "objects/ObjectKinds.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

void rightClick(Canvas& c, QPoint p) {
    c.paint.PageMouseDown(Qt::RightButton, Qt::NoModifier, false, p);
    c.paint.PageMouseUp(Qt::NoModifier, p);
    if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) m->close();
}

std::vector<TPriBase*> selected(Canvas& c) {
    return c.paint.Core().SelectList();
}

// Paper millimetres of a canvas length in pixels at the canvas's zoom.
double mmOf(Canvas& c, int pixels) {
    const double zoom = double(c.paint.height()) / c.paint.Core().PagePixelSize().height();
    return pixels / zoom / screenDpi() * 25.4;
}

} // namespace

TEST(CanvasRightClick, AnUnselectedObjectIsSelectedAloneASelectedOneKeepsTheSelection) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* b = c.addRect(QRect(300, 100, 100, 50));
    TPriShape* d = c.addRect(QRect(500, 100, 100, 50));
    c.click(QPoint(120, 120));
    c.click(QPoint(320, 120), Qt::ShiftModifier);
    ASSERT_EQ(selected(c), (std::vector<TPriBase*>{a, b}));
    // On one of the selection: the selection stays for the menu.
    rightClick(c, QPoint(320, 120));
    EXPECT_EQ(selected(c), (std::vector<TPriBase*>{a, b}));
    // On an object outside it: that object alone.
    rightClick(c, QPoint(520, 120));
    EXPECT_EQ(selected(c), (std::vector<TPriBase*>{d}));
    // And from a single selection too.
    rightClick(c, QPoint(120, 120));
    EXPECT_EQ(selected(c), (std::vector<TPriBase*>{a}));
}

TEST(CanvasAddTool, AClickOrATinyDragMakesAnObjectOfADefaultSizeWhereTheMouseWas) {
    struct Case {
        TObjectMode mode;
        QPoint press, release;
    } cases[] = {{omSquare, {300, 200}, {300, 200}},
                 {omEllipse, {300, 200}, {302, 201}},
                 {omRoundRect, {420, 380}, {417, 382}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        Canvas c;
        c.paint.Core().ObjectMode = k.mode;
        c.drag(k.press, k.release);
        ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
        TPriBase* o = c.paint.Core().ObjectList()[0].get();
        EXPECT_EQ(o->BoundsRect().topLeft(), k.press);
        // Big enough to see and to grab, on paper as well as on the screen.
        EXPECT_GE(mmOf(c, o->BoundsRect().width()), 10.0);
        EXPECT_GE(mmOf(c, o->BoundsRect().height()), 10.0);
        EXPECT_GE(o->MmWidth(), 100);
        EXPECT_GE(o->MmHeight(), 100);
        EXPECT_NEAR(o->MmLeft(), mmOf(c, k.press.x()) * 10, 3);
    }
}

// A kind known to the document but not to the canvas would show only the
// common items and could not be edited.
TEST(CanvasKinds, EveryKindOfTheRegistryHasItsOwnMenuItems) {
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        SCOPED_TRACE(kind.className);
        Canvas c;
        TPriBase* o = c.add(kind.make(), QRect(100, 100, 200, 60));
        o->UpdateHandles();
        QMenu* plain = c.paint.PreparePopupMenu(nullptr);
        QMenu* menu = c.paint.PreparePopupMenu(o);
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu, plain);
        int own = 0;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() &&
                !QStringList{"Cut", "Copy", "Paste", "Delete", "BringToFront", "BringForward",
                             "SendToBack", "SendBackward", "TogglePrint", "Lock"}
                     .contains(a->objectName()))
                ++own;
        EXPECT_GT(own, 0);
    }
}

// The shape and line tools need no dialog: each makes an object of the kind
// its tool belongs to, a shape tool its own shape.
TEST(CanvasKinds, ToolsWithoutDialogsAddTheirKind) {
    for (TObjectMode mode : {omSquare, omRoundRect, omEllipse, omLine}) {
        SCOPED_TRACE(int(mode));
        const TObjectTool* tool = FindObjectTool(mode);
        ASSERT_NE(tool, nullptr);
        Canvas c;
        c.paint.Core().ObjectMode = mode;
        c.drag(QPoint(200, 200), QPoint(400, 300));
        ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
        TPriBase* o = c.paint.Core().ObjectList()[0].get();
        EXPECT_EQ(o->ObjectNum(), tool->kind);
        if (auto* shape = dynamic_cast<TPriShape*>(o)) {
            EXPECT_EQ(int(shape->Shape()), tool->variant);
        }
    }
}

TEST(CanvasAddTool, AClickNearTheRightEdgeKeepsTheObjectOnThePage) {
    Canvas c;
    c.paint.Core().ObjectMode = omSquare;
    const QPoint at(c.paint.width() - 3, c.paint.height() - 3);
    c.click(at);
    ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
    const QRect r = c.paint.Core().ObjectList()[0]->BoundsRect();
    EXPECT_GT(r.width(), 10);
    EXPECT_LE(r.right(), c.paint.width());
    EXPECT_LE(r.bottom(), c.paint.height());
}

TEST(CanvasAddTool, AClickWithTheLineToolMakesALineOfADefaultLength) {
    Canvas c;
    c.paint.Core().ObjectMode = omLine;
    c.click(QPoint(200, 300));
    ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
    auto* line = dynamic_cast<TPriLine*>(c.paint.Core().ObjectList()[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->StartPoint(), QPoint(200, 300));
    EXPECT_EQ(line->EndPoint().y(), 300);
    EXPECT_GE(mmOf(c, line->EndPoint().x() - 200), 10.0);
}

TEST(CanvasAddTool, ADragBeyondTheSlopKeepsItsOwnSize) {
    Canvas c;
    c.paint.Core().ObjectMode = omSquare;
    c.drag(QPoint(300, 200), QPoint(340, 206));
    ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
    EXPECT_EQ(c.paint.Core().ObjectList()[0]->BoundsRect(), QRect(300, 200, 40, 6));
}

namespace {

// Pixels of the overflow mark's red inside a rectangle of an image.
int redPixels(const QImage& img, QRect r) {
    int n = 0;
    for (int y = std::max(0, r.top() - 1); y <= std::min(img.height() - 1, r.bottom() + 1); ++y)
        for (int x = std::max(0, r.left() - 1); x <= std::min(img.width() - 1, r.right() + 1); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

TPriLabel* verticalText(Canvas& c, QRect r, const QString& text) {
    TPriLabel* l = c.addText(r, text);
    l->SetFontAngle(faLong);
    l->SetBltAngle(900);
    l->SetSidePos(psLeft);
    l->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
    return l;
}

} // namespace

TEST(CanvasText, TextThatDoesNotFitIsMarkedRedOnScreenAndPrintsWithoutTheMark) {
    Canvas c;
    const QString ten = QStringLiteral("一二三四五六七八九十");
    TPriLabel* tooSmall = verticalText(c, QRect(100, 100, 24, 60), ten);
    TPriLabel* roomy = verticalText(c, QRect(400, 100, 80, 300), ten);
    c.paint.RenderPage(nullptr, true, true);
    EXPECT_TRUE(tooSmall->Overflows());
    EXPECT_FALSE(roomy->Overflows());
    const QImage screen = c.paint.grab().toImage();
    EXPECT_GT(redPixels(screen, tooSmall->BoundsRect()), 20);
    EXPECT_EQ(redPixels(screen, roomy->BoundsRect()), 0);

    // As printed, the page at 300 dpi: the characters that fit, no mark. The
    // first column stands at the box's right edge, where vertical text
    // begins; the columns that do not fit are left out on the left.
    const QSize page = c.paint.Core().PagePixelSize();
    const double k = 300.0 / screenDpi();
    QImage paper(int(page.width() * k), int(page.height() * k), QImage::Format_RGB32);
    paper.fill(Qt::white);
    const QRect r = tooSmall->GetPrintRect(false, 300, 300, 0, 0);
    {
        QPainter p(&paper);
        tooSmall->PrintTo(p, r, paper.rect(), TMargins{}, QPoint(0, 0), true);
    }
    EXPECT_EQ(redPixels(paper, paper.rect()), 0);
    auto inkIn = [&paper](const QRect& area) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += paper.rect().contains(x, y) && qGray(paper.pixel(x, y)) < 128;
        return ink;
    };
    const QRect right(r.center().x(), r.top(), r.right() - r.center().x() + 1, r.height());
    EXPECT_GT(inkIn(right), 0);
    EXPECT_EQ(inkIn(paper.rect()) , inkIn(r)); // nothing outside the box
}

TEST(CanvasText, VerticalTextKeepsLatinWordsWholeWhenAColumnHoldsThem) {
    Canvas c;
    const QString text = QStringLiteral("Spring Summer Autumn Winter");
    TPriLabel* l = verticalText(c, QRect(100, 100, 200, 70), text);
    const QStringList columns = l->BltStrings();
    ASSERT_GE(columns.size(), 3) << columns.join('|').toStdString();
    for (qsizetype i = 0; i + 1 < columns.size(); ++i) {
        const QString& a = columns[i];
        const QString& b = columns[i + 1];
        ASSERT_FALSE(a.isEmpty());
        EXPECT_FALSE(a.back().isLetter() && !b.isEmpty() && b.front().isLetter())
            << "broken between " << a.toStdString() << " | " << b.toStdString();
    }
    // Nothing is lost on the way.
    EXPECT_EQ(columns.join(QString()), text);
    // A word longer than a column is still broken rather than lost.
    TPriLabel* narrow = verticalText(c, QRect(400, 100, 200, 20), QStringLiteral("Supercalifragilistic"));
    EXPECT_EQ(narrow->BltStrings().join(QString()), QStringLiteral("Supercalifragilistic"));
}

TEST(CanvasCalendar, MondayStartMovesTheWeekdayNamesWithTheColumnsAsOneUndo) {
    Canvas c;
    auto cal = std::make_unique<TPriCarendar>();
    cal->SetBasePageSize(c.paint.Core().PagePixelSize());
    cal->SetYear(2027);
    cal->SetMonth(4);
    cal->SetStartYoubi(sySun);
    TPriCarendar* calendar = c.add(std::move(cal), QRect(100, 200, 350, 250));
    const QStringList names{"日", "月", "火", "水", "木", "金", "土"};
    std::vector<TPriField*> row;
    for (int i = 0; i < 7; ++i) {
        auto f = std::make_unique<TPriField>();
        f->SetCategoryNum(TPriField::kWeekdayCategory);
        f->SetCategoryName(names[i]);
        f->SetFieldMode(fmJetPrint);
        f->SetSameFSize(9);
        row.push_back(c.add(std::move(f), QRect(100 + i * 50, 170, 50, 30)));
    }
    const auto order = [&row] {
        std::vector<TPriField*> sorted = row;
        std::sort(sorted.begin(), sorted.end(),
                  [](auto* a, auto* b) { return a->Left() < b->Left(); });
        QStringList out;
        for (TPriField* f : sorted) out << f->DataString();
        return out;
    };
    c.paint.PageMouseDown(Qt::RightButton, Qt::NoModifier, false, QPoint(200, 300));
    c.paint.PageMouseUp(Qt::NoModifier, QPoint(200, 300));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* edit = menu->findChild<QAction*>(QStringLiteral("EditCalendar"));
    ASSERT_NE(edit, nullptr);
    menu->close();
    bool drove = false;
    QTimer::singleShot(20, [&drove] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        drove = true;
        d->findChild<QComboBox*>(QStringLiteral("StartYoubi"))->setCurrentIndex(syMon);
        d->accept();
    });
    edit->trigger();
    ASSERT_TRUE(drove);
    EXPECT_EQ(calendar->StartYoubi(), syMon);
    EXPECT_EQ(order(), (QStringList{"月", "火", "水", "木", "金", "土", "日"}));
    // 1 April 2027, a Thursday, stands under 木.
    EXPECT_EQ(order()[calendar->FirstDayIndex()], QStringLiteral("木"));
    // Undo puts back the calendar and its names together.
    c.paint.Undo();
    EXPECT_EQ(calendar->StartYoubi(), sySun);
    EXPECT_EQ(order(), names);
    c.paint.Redo();
    EXPECT_EQ(calendar->StartYoubi(), syMon);
    EXPECT_EQ(order(), (QStringList{"月", "火", "水", "木", "金", "土", "日"}));
}
