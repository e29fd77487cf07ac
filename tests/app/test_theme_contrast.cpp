// The windows read under the desktop's light and dark palettes: every text
// a user sees stands out from what is actually painted behind it.

#include "AppFixture.h"
#include "ThemeContrast.h"

#include "app/CarendarSelectDlg.h"
#include "app/MainWindow.h"
#include "app/ViewControls.h"

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace theme;

namespace {

// The wizard's template name is a label of our own.
std::optional<std::pair<QString, QRect>> ownLabel(QWidget* w) {
    if (auto* l = dynamic_cast<TLabelSX*>(w); l && !l->text().isEmpty())
        return std::make_pair(l->text(), l->rect());
    return std::nullopt;
}

} // namespace

TEST(AppTheme, TheWizardReadsUnderLightAndDarkPalettes) {
    for (const Theme& t : themes()) {
        SCOPED_TRACE(t.name);
        const ThemeScope scope(t.palette);
        Installation inst;
        inst.addTemplate("Template/A4", "wall");
        inst.addTemplate("Template/A4", "no picture", false);
        TCarendarSelectDlg dlg;
        ASSERT_TRUE(dlg.Prepare());
        dlg.show();
        dlg.UpdatePreviewNow();
        expectReadable(dlg, QStringLiteral("wizard-%1").arg(QLatin1String(t.name)), ownLabel);
        // A template without its picture shows a line of text instead.
        const auto& list = dlg.Templates(0);
        const auto bare = std::find_if(list.begin(), list.end(),
                                       [](const TTDataUnit& u) { return u.NoThumbnail; });
        ASSERT_NE(bare, list.end());
        dlg.SelectTemplate(int(bare - list.begin()));
        expectReadable(dlg, QStringLiteral("wizard-nopicture-%1").arg(QLatin1String(t.name)),
                       ownLabel);
    }
}

TEST(AppTheme, TheMainWindowAndItsSideBarReadUnderLightAndDarkPalettes) {
    for (const Theme& t : themes()) {
        SCOPED_TRACE(t.name);
        const ThemeScope scope(t.palette);
        Installation inst;
        const QString path = inst.addTemplate("Template/A4", "wall");
        TPrintMainForm w;
        TPrintMainForm::StartOptions o;
        o.interactive = false;
        o.choice = 1;
        o.file = path;
        o.year = 2027;
        o.month = 1;
        ASSERT_TRUE(w.Start(o));
        w.resize(1200, 800);
        w.show();
        ASSERT_TRUE(w.SideBarShown());
        w.SetStatusText(QStringLiteral("レコードファイルはありません"));
        expectReadable(w, QStringLiteral("main-%1").arg(QLatin1String(t.name)));
    }
}

// The template lists scroll down only: a sideways scroll bar squeezed under
// them (its two arrows and nothing to scroll) is what a user would see of a
// list a few pixels too wide for its column.
TEST(AppTheme, TheWizardsTemplateListsHaveNoSidewaysScrollBar) {
    Installation inst;
    for (int i = 0; i < 9; ++i)
        inst.addTemplate("Template/A4", QStringLiteral("t%1").arg(i));
    TCarendarSelectDlg dlg;
    ASSERT_TRUE(dlg.Prepare());
    dlg.show();
    dlg.UpdatePreviewNow();
    const QList<QScrollArea*> areas = dlg.findChildren<QScrollArea*>();
    ASSERT_FALSE(areas.isEmpty());
    for (QScrollArea* area : areas) {
        if (!area->isVisible()) continue;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_LE(area->widget()->width(), area->viewport()->width());
    }
}
