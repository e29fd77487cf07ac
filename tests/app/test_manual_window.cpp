// The user's guide from inside the program: F1 and ヘルプ → 使い方 open it
// in a window of its own, titled as the guide is.

#include "AppFixture.h"

#include "app/MainWindow.h"
#include "app/ManualWindow.h"
#include "platform/Paths.h"

#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// The title the guide gives itself, from the page as shipped.
QString manualTitle() {
    QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/manual/index.html"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    return title.match(QString::fromUtf8(f.readAll())).captured(1);
}

// The installation with the guide the build made.
void addManual(Installation& inst, const QString& built) {
    QDir().mkpath(inst.root() + "manual");
    ASSERT_TRUE(QFile::copy(built + "manual/index.html", inst.root() + "manual/index.html"));
}

struct Started {
    // The build's folder, before the installation stands in for it.
    QString built = applicationFolder();
    Installation inst;
    TPrintMainForm w;

    Started(bool withManual) {
        if (withManual) addManual(inst, built);
        TPrintMainForm::StartOptions o;
        o.interactive = false;
        o.choice = 1;
        o.file = inst.addTemplate("Template/A4", "wall");
        o.year = 2027;
        o.month = 1;
        EXPECT_TRUE(w.Start(o));
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

TManualWindow* shownManual(TPrintMainForm& w) {
    QApplication::processEvents();
    TManualWindow* m = w.findChild<TManualWindow*>();
    return m && m->isVisible() ? m : nullptr;
}

} // namespace

TEST(AppManual, F1OpensTheGuideTitledAsItIs) {
    const QString title = manualTitle();
    ASSERT_FALSE(title.isEmpty());
    Started s(true);
    ASSERT_EQ(shownManual(s.w), nullptr);
    QTest::keyClick(&s.w, Qt::Key_F1);
    TManualWindow* m = shownManual(s.w);
    ASSERT_NE(m, nullptr) << "F1 opened no guide";
    EXPECT_EQ(m->windowTitle(), title);
    EXPECT_EQ(m->Browser()->source(), QUrl::fromLocalFile(paths::manualFolder() + "index.html"));
    EXPECT_TRUE(m->Browser()->toPlainText().contains(title));
    // Asked again, the same window comes back, not a second one.
    m->close();
    s.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.w));
    QTest::keyClick(&s.w, Qt::Key_F1);
    EXPECT_EQ(shownManual(s.w), m);
    EXPECT_EQ(s.w.findChildren<TManualWindow*>().size(), 1);
}

TEST(AppManual, TheHelpMenuHasTheGuide) {
    Started s(true);
    QMenu* help = nullptr;
    for (QAction* a : s.w.menuBar()->actions())
        if (a->text().startsWith(QStringLiteral("ヘルプ"))) help = a->menu();
    ASSERT_NE(help, nullptr);
    QAction* guide = nullptr;
    for (QAction* a : help->actions())
        if (QString(a->text()).remove(QRegularExpression(QStringLiteral("\\(&.\\)"))) ==
            QStringLiteral("使い方"))
            guide = a;
    ASSERT_NE(guide, nullptr) << "no 使い方 in ヘルプ";
    EXPECT_EQ(guide->shortcut(), QKeySequence(Qt::Key_F1));
    guide->trigger();
    TManualWindow* m = shownManual(s.w);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), manualTitle());
}

// A heading of the contents list shows that part of the same page; the
// window stays on the guide.
TEST(AppManual, TheContentsListLeadsWithinTheGuide) {
    Started s(true);
    s.w.ShowManual();
    TManualWindow* m = shownManual(s.w);
    ASSERT_NE(m, nullptr);
    const QUrl start = m->Browser()->source();
    emit m->Browser()->anchorClicked(QUrl(QStringLiteral("#calibration")));
    EXPECT_EQ(m->Browser()->source().fragment(), QStringLiteral("calibration"));
    EXPECT_EQ(m->Browser()->source().adjusted(QUrl::RemoveFragment), start);
    EXPECT_EQ(m->windowTitle(), manualTitle());
}

// Without the guide the window says where it looked, instead of showing
// an empty page.
TEST(AppManual, AMissingGuideIsSaidWithItsPlace) {
    Started s(false);
    s.w.ShowManual();
    TManualWindow* m = shownManual(s.w);
    ASSERT_NE(m, nullptr);
    const QString text = m->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("見つかりません"))) << text.toStdString();
    EXPECT_TRUE(text.contains(paths::manualFolder() + "index.html")) << text.toStdString();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("使い方"));
}
