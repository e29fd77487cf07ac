// A hatched fill is as large on paper as on the screen at 100 %: the page
// printed to PDF at several resolutions and rasterised with pdftoppm, and the
// page rendered as the canvas shows it, give the same line distance.

#include "document/DocumentCore.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An A4 page with one 100 × 100 mm square of horizontal hatch lines, no
// outline, from 50 mm in.
QString writeHatchedPage(const QTemporaryDir& dir) {
    DocumentCore doc;
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetScreenVec(1);
    p.SetXSize(2100);
    p.SetYSize(2970);
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(2100);
    p.SetYObjSize(2970);
    auto s = std::make_unique<TPriShape>();
    s->SetShape(RectAngle);
    s->SetMmLeft(500);
    s->SetMmTop(500);
    s->SetMmWidth(1000);
    s->SetMmHeight(1000);
    s->Pen() = TPen{0x000000, psClear, 1};
    s->Brush() = TBrush{0x000000, bsHorizontal};
    doc.AppendObject(std::move(s));
    const QString path = dir.filePath("hatch.tda");
    EXPECT_TRUE(doc.SaveTempLateFile(path, 0));
    return path;
}

// The median distance in millimetres between the tops of the dark lines a
// column of the picture crosses inside the square (60 to 140 mm down).
double lineDistanceMm(const QImage& img, double dpi) {
    const int x = static_cast<int>(100 / 25.4 * dpi);
    const int y0 = static_cast<int>(60 / 25.4 * dpi), y1 = static_cast<int>(140 / 25.4 * dpi);
    std::vector<int> tops;
    bool dark = false;
    for (int y = y0; y < y1 && y < img.height(); ++y) {
        const bool d = qGray(img.pixel(x, y)) < 128;
        if (d && !dark) tops.push_back(y);
        dark = d;
    }
    if (tops.size() < 3) return 0;
    std::vector<int> gaps;
    for (size_t i = 1; i < tops.size(); ++i) gaps.push_back(tops[i] - tops[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2] / dpi * 25.4;
}

} // namespace

TEST(HatchOnPaper, TheLinesAreAsFarApartInEveryPdfAsOnTheScreen) {
    QTemporaryDir dir;
    const QString tda = writeHatchedPage(dir);
    const QString tool = applicationFolder() + "velmora-tool";
    // The canvas at 100 %: the tool renders the page bitmap at the screen
    // resolution it works with (96 dpi, A4 793 pixels wide).
    const QString screen = dir.filePath("screen.png");
    ASSERT_TRUE(run(tool, {"render", tda, screen}));
    const QImage shown(screen);
    ASSERT_EQ(shown.width(), 793);
    const double onScreen = lineDistanceMm(shown, 96);
    EXPECT_NEAR(onScreen, 8 / 96.0 * 25.4, 0.3);
    for (const char* dpi : {"300", "600"}) {
        SCOPED_TRACE(dpi);
        const QString pdf = dir.filePath(QStringLiteral("hatch%1.pdf").arg(dpi));
        ASSERT_TRUE(run(tool, {"print", tda, "--pdf", pdf, "--dpi", dpi}));
        // Read back at a resolution of its own, as a viewer would.
        const QString raster = dir.filePath(QStringLiteral("hatch%1").arg(dpi));
        ASSERT_TRUE(run("pdftoppm", {"-r", "200", "-png", "-singlefile", pdf, raster}));
        const QImage printed(raster + ".png");
        ASSERT_FALSE(printed.isNull());
        EXPECT_NEAR(lineDistanceMm(printed, 200), onScreen, 0.2);
    }
}
