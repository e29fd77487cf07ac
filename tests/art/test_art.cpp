#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "art/Artwork.h"
#include "art/Icons.h"

namespace {

struct Looks {
    int opaque = 0;  // fully covered pixels
    int visible = 0; // at least half covered: what the eye takes as the drawing
    int colours = 0;
};

Looks looksOf(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Looks looks;
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 255) ++looks.opaque;
            if (qAlpha(px) >= 128) ++looks.visible;
            seen.insert(px);
        }
    }
    looks.colours = int(seen.size());
    return looks;
}

int differingPixels(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row)) ++count;
    return count;
}

QImage iconImage(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(QSize(size, size), mode).toImage();
}

TEST(ArtIcons, EveryIndexShowsAPictureAtSmallAndToolBarSize) {
    for (int index = 0; index < art::kIconCount; ++index) {
        const QIcon icon = art::icon(index);
        ASSERT_FALSE(icon.isNull()) << index;
        for (int size : {16, 24}) {
            SCOPED_TRACE(testing::Message() << "icon " << index << " at " << size);
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
            const QImage image = iconImage(icon, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            const Looks looks = looksOf(image);
            // Even a picture of a few strokes covers a sixteenth of the square,
            // and none fills it all: the icons sit on tool bars of any colour.
            EXPECT_GT(looks.opaque, 0);
            EXPECT_GE(looks.visible, size * size / 16);
            EXPECT_LT(looks.visible, size * size);
            EXPECT_GE(looks.colours, 3);
        }
    }
}

TEST(ArtIcons, NoTwoIndicesLookAlike) {
    for (int size : {16, 24}) {
        std::vector<QImage> images;
        for (int index = 0; index < art::kIconCount; ++index)
            images.push_back(iconImage(art::icon(index), size));
        for (int a = 0; a < art::kIconCount; ++a)
            for (int b = a + 1; b < art::kIconCount; ++b)
                EXPECT_GT(differingPixels(images[a], images[b]), size * size / 8)
                    << "icons " << a << " and " << b << " at " << size;
    }
}

TEST(ArtIcons, EllipseAndRoundedRectangleAreToldApartAtAGlance) {
    // The two tools sit side by side; their icons differ in a quarter of
    // their pixels, not just at the corners.
    for (int size : {16, 24})
        EXPECT_GT(differingPixels(iconImage(art::icon(6), size), iconImage(art::icon(8), size)),
                  size * size / 4)
            << size;
}

TEST(ArtIcons, IndexOutsideTheListGivesANullIcon) {
    for (int index : {-1, art::kIconCount, art::kIconCount + 1, INT_MIN, INT_MAX})
        EXPECT_TRUE(art::icon(index).isNull()) << index;
}

TEST(ArtIcons, AreMadeOnce) {
    const QIcon first = art::icon(13);
    EXPECT_EQ(first.cacheKey(), art::icon(13).cacheKey());
    EXPECT_NE(first.cacheKey(), art::icon(12).cacheKey());
}

TEST(ArtAppIcon, HasEveryWindowIconSize) {
    const QIcon icon = art::appIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 64, 128}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const Looks looks = looksOf(iconImage(icon, size));
        EXPECT_GE(looks.opaque, size * size / 3);
        EXPECT_GE(looks.colours, 6);
    }
}

TEST(ArtSplash, IsAnOpaquePictureOfTheWindowSize) {
    const QImage image = art::splash().toImage();
    ASSERT_EQ(image.size(), QSize(450, 226));
    const Looks looks = looksOf(image);
    EXPECT_EQ(looks.opaque, 450 * 226);
    EXPECT_GE(looks.colours, 200);
}

TEST(ArtWizardBackground, FillsTheSizeAskedInShadesOfTheWindowColour) {
    // Text of the palette's own colour must read everywhere on it: black on
    // the light one, light grey on the dark one.
    const struct {
        QColor base;
        int lightest, darkest;
    } cases[] = {{QColor(), 255, 215},
                 {QColor(Qt::white), 255, 215},
                 {QColor(0xef, 0xef, 0xef), 255, 205},
                 {QColor(0x2b, 0x2b, 0x2b), 90, 0}};
    for (const auto& c : cases)
        for (QSize size : {QSize(663, 541), QSize(200, 120), QSize(1, 1)}) {
            SCOPED_TRACE(testing::Message() << c.base.name().toStdString() << " " << size.width()
                                            << "x" << size.height());
            const QImage image = art::wizardBackground(size, c.base)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), size);
            int darkest = 255, lightest = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb px = image.pixel(x, y);
                    ASSERT_EQ(qAlpha(px), 255);
                    darkest = std::min(darkest, qGray(px));
                    lightest = std::max(lightest, qGray(px));
                }
            EXPECT_GE(darkest, c.darkest);
            EXPECT_LE(lightest, c.lightest);
        }
    EXPECT_TRUE(art::wizardBackground(QSize()).isNull());
}

TEST(ArtStartChoice, TwoDifferentPicturesAtAnySize) {
    for (QSize size : {QSize(64, 64), QSize(96, 80), QSize(32, 48)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage fromTemplate = art::startChoice(0, size).toImage();
        const QImage saved = art::startChoice(1, size).toImage();
        ASSERT_EQ(fromTemplate.size(), size);
        ASSERT_EQ(saved.size(), size);
        const int area = size.width() * size.height();
        EXPECT_GE(looksOf(fromTemplate).opaque, area / 5);
        EXPECT_GE(looksOf(saved).opaque, area / 5);
        EXPECT_GT(differingPixels(fromTemplate, saved), area / 5);
    }
}

// Everything on one sheet, for looking at the artwork after a change:
// VELMORA_ART_SHEET=/tmp/art_sheet.png ctest -R ArtSheet
TEST(ArtSheet, WrittenWhenAsked) {
    const QString target = qEnvironmentVariable("VELMORA_ART_SHEET");
    if (target.isEmpty()) GTEST_SKIP() << "set VELMORA_ART_SHEET to a PNG path";

    // Each icon at its real sizes, and 16 and 24 enlarged
    // pixel for pixel, where a blurred edge or a lost detail shows.
    const int cellW = 196, cellH = 86, perRow = 5;
    const int iconRows = (art::kIconCount + perRow - 1) / perRow;
    QImage sheet(std::max(perRow * cellW + 20, 1000), iconRows * cellH + 20 + 250 + 560,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter p(&sheet);
    QFont label;
    label.setPixelSize(11);
    p.setFont(label);
    auto drawIcon = [&](const QIcon& icon, int n, const QString& caption) {
        const int x = 10 + (n % perRow) * cellW, y = 10 + (n / perRow) * cellH;
        p.fillRect(x + 2, y + 2, cellW - 4, cellH - 4, Qt::white);
        p.drawPixmap(x + 6, y + 8, icon.pixmap(16));
        p.drawPixmap(x + 26, y + 8, icon.pixmap(24));
        p.drawImage(x + 58, y + 8, icon.pixmap(16).toImage().scaled(48, 48));
        p.drawImage(x + 114, y + 6, icon.pixmap(24).toImage().scaled(72, 72));
        p.setPen(Qt::black);
        p.drawText(x + 60, y + cellH - 6, caption);
    };
    for (int i = 0; i < art::kIconCount; ++i)
        drawIcon(art::icon(i), i, QString::number(i));
    int y = 10 + iconRows * cellH + 10;
    p.drawPixmap(10, y, art::splash());
    p.drawPixmap(470, y, art::startChoice(0, QSize(64, 64)));
    p.drawPixmap(540, y, art::startChoice(1, QSize(64, 64)));
    p.drawPixmap(470, y + 80, art::startChoice(0, QSize(128, 128)));
    p.drawPixmap(610, y + 80, art::startChoice(1, QSize(128, 128)));
    const QIcon app = art::appIcon();
    int x = 620;
    for (int size : {16, 24, 32, 48, 64}) {
        p.drawPixmap(x, y, app.pixmap(size));
        x += size + 6;
    }
    p.drawPixmap(760, y + 80, app.pixmap(128));
    p.drawPixmap(10, y + 240, art::wizardBackground(QSize(663, 541)));
    p.end();
    ASSERT_TRUE(sheet.save(target));
    EXPECT_EQ(QImage(target).size(), sheet.size());
}

} // namespace
