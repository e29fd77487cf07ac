/*
 * Draws picture objects onto a page and a print device and checks the pixels, a golden image and
 * how often the screen copy is rescaled. A helper builds each object from the page it draws on and
 * one picture, then builds its screen copy. The shared picture has four coloured quarters crossed
 * by a magenta band, which the transparent tests use as the key colour.
 */
#include "golden/GoldenImage.h"
#include "objects/PriImage.h"
#include "objects/RenderStats.h"
#include "platform/codecs/Codecs.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture of four coloured quarters with a magenta key band in the middle.
QImage keyedPicture() {
    // 40 by 20 gives a 2:1 shape, so a box of another shape shows where the fitted picture lies.
    QImage img(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            QRgb c = x < 20 ? (y < 10 ? qRgb(200, 0, 0) : qRgb(0, 160, 0))
                            : (y < 10 ? qRgb(0, 0, 200) : qRgb(220, 200, 0));
            // Rows 8 to 11 are overwritten with the key colour across the full width.
            if (y >= 8 && y < 12) c = qRgb(255, 0, 255);
            img.setPixel(x, y, c);
        }
    return img;
}

// The bounds are set before RebuildLight, so the screen copy is built for the final box size.
std::unique_ptr<TPriImage> imageObject(QImage* page, QRect bounds, const QImage& picture) {
    auto o = std::make_unique<TPriImage>();
    o->SetBackImage(page);
    o->SetBltBmp(picture);
    o->SetBaseBmp(picture);
    o->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    o->RebuildLight();
    return o;
}

} // namespace

TEST(ObjectsImageDraw, GoldenOpaqueAndTransparentPictures) {
    QImage page(240, 100, QImage::Format_RGB32);
    page.fill(qRgb(230, 230, 230));
    QPainter p(&page);
    // A striped background shows where the transparent picture lets it through.
    for (int x = 0; x < 240; x += 8) p.fillRect(x, 0, 4, 100, qRgb(150, 150, 255));
    auto opaque = imageObject(&page, QRect(10, 10, 100, 80), keyedPicture());
    auto transparent = imageObject(&page, QRect(130, 10, 100, 80), keyedPicture());
    transparent->SetTransParent(true);
    // The key matches the magenta of the band.
    transparent->SetColor(0x00FF00FF);
    opaque->DrawOnPage(bmLayout, p);
    transparent->DrawOnPage(bmLayout, p);
    p.end();
    // The key band of the transparent picture shows the stripes, nowhere magenta.
    const QRect fit = transparent->FitRect(TRect{130, 10, 230, 90});
    for (int x = fit.left(); x <= fit.right(); ++x)
        ASSERT_NE(page.pixel(x, fit.center().y()), qRgb(255, 0, 255)) << x;
    // The opaque picture keeps the band, so its centre is magenta.
    EXPECT_EQ(page.pixel(opaque->FitRect(TRect{10, 10, 110, 90}).center()), qRgb(255, 0, 255));
    expectMatchesGolden(page, "image_transparent", 8, 0);
}

TEST(ObjectsImageDraw, PrintStretchesTheDisplayedPictureAndLeavesOutTheKey) {
    QImage device(400, 200, QImage::Format_RGB32);
    device.fill(Qt::white);
    QImage page(200, 100, QImage::Format_RGB32);
    auto o = imageObject(&page, QRect(0, 0, 100, 50), keyedPicture());
    o->SetTransParent(true);
    o->SetColor(0x00FF00FF);
    QPainter p(&device);
    // The 400 by 200 target has the picture's 2:1 shape, so each picture pixel becomes a 10 by 10
    // block.
    o->PrintTo(p, QRect(0, 0, 400, 200), QRect(0, 0, 400, 200), TMargins{}, QPoint(), true);
    p.end();
    // (50,20) maps to picture pixel (5,2), red; (350,180) maps to (35,18), yellow; (200,100) maps
    // to (20,10), inside the band.
    EXPECT_EQ(device.pixel(50, 20), qRgb(200, 0, 0));
    EXPECT_EQ(device.pixel(350, 180), qRgb(220, 200, 0));
    EXPECT_EQ(device.pixel(200, 100), qRgb(255, 255, 255)); // the key band is not printed
}

TEST(ObjectsImageDraw, ScreenCopyIsRebuiltOnlyWhenSomethingChanged) {
    QImage page(200, 100, QImage::Format_RGB32);
    auto o = imageObject(&page, QRect(0, 0, 100, 50), keyedPicture());
    // Reset after the helper's own RebuildLight, so only the steps below are counted.
    RenderStats::reset();
    o->RebuildLight();
    o->MoveBy(5, 5);
    EXPECT_EQ(RenderStats::counters().pictureRescales, 0u);
    EXPECT_EQ(o->LightImage().size(), QSize(100, 50));
    o->SizeBy(20, 0); // a wider box: the picture still fits the same height
    EXPECT_EQ(RenderStats::counters().pictureRescales, 0u);
    // The box becomes 160 by 110, where the picture fits as 160 by 80, a new size, so one rescale.
    o->SizeBy(40, 60);
    EXPECT_EQ(RenderStats::counters().pictureRescales, 1u);
    EXPECT_EQ(o->LightImage().size(), QSize(160, 80));
    // A new picture at the same size still counts a rescale.
    o->SetBltBmp(keyedPicture().mirrored());
    o->RebuildLight();
    EXPECT_EQ(RenderStats::counters().pictureRescales, 2u);
}

TEST(ObjectsImageDraw, LargeJpegIsShownFromAReducedDecode) {
    QTemporaryDir dir;
    QImage big(1600, 1200, QImage::Format_RGB32);
    // A single colour leaves only JPEG loss, which the blue tolerance of 4 allows for.
    big.fill(qRgb(10, 120, 200));
    // The uppercase extension must still be recognised as JPEG.
    const QString path = dir.filePath("photo.JPG");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(codec::encodeJpeg(big));
    f.close();
    QImage page(400, 300, QImage::Format_RGB32);
    TPriImage o;
    o.SetBackImage(&page);
    ASSERT_TRUE(o.LoadPictureFile(path));
    EXPECT_EQ(o.ImageType(), imJpg);
    // 200 by 150 has the photo's 4:3 shape, so the screen copy fills the whole box.
    o.SetBounds(0, 0, 200, 150);
    o.RebuildLight();
    EXPECT_EQ(o.LightImage().size(), QSize(200, 150));
    const QRgb c = o.LightImage().pixel(100, 75);
    EXPECT_NEAR(qBlue(c), 200, 4);
    // No file was written at this path.
    EXPECT_FALSE(o.LoadPictureFile(dir.filePath("photo.tif")));
}
