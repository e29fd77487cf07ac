#pragma once

#include "objects/Fonts.h"

#include <QDir>
#include <QFontInfo>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

// Golden-image comparison. Expected pictures live in tests/golden/<name>.png.
// After a deliberate change of drawing, run the test binary with
// VELMORA_REGEN_GOLDEN=1: the new pictures are written into the build
// folder (golden-new/) and the test fails asking to review them; copy the
// ones that are right into tests/golden/ by hand:
//     VELMORA_REGEN_GOLDEN=1 build/test/bin/test_objects --gtest_filter='*Golden*'
// A picture matches when no pixel differs by more than `channelTolerance` in
// any channel, except at most `outlierPixels` pixels (anti-aliasing noise).

// The pictures hold text set in the IPA faces the document faces resolve
// to; with other fonts every text picture would differ for no fault of the
// drawing, so that is said first.
inline ::testing::AssertionResult ipaFontsResolve() {
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝"}) {
        const QString family =
            QFontInfo(documentFont(QString::fromUtf8(face), 16)).family();
        if (!family.startsWith(QLatin1String("IPA")))
            return ::testing::AssertionFailure()
                   << face << " resolves to " << family.toStdString()
                   << ", not an IPA face: install fonts-ipafont (scripts/bootstrap)";
    }
    return ::testing::AssertionSuccess();
}

inline void expectMatchesGolden(const QImage& actual, const QString& name,
                                int channelTolerance = 8, int outlierPixels = 0) {
    const QString dir = QStringLiteral(VELMORA_SOURCE_DIR "/tests/golden");
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage got = actual.convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(ipaFontsResolve());
    if (qEnvironmentVariableIsSet("VELMORA_REGEN_GOLDEN")) {
        const QString fresh = QStringLiteral(VELMORA_BINARY_DIR "/golden-new");
        QDir().mkpath(fresh);
        const QString out = fresh + QLatin1Char('/') + name + QStringLiteral(".png");
        ASSERT_TRUE(got.save(out)) << "cannot write " << out.toStdString();
        ADD_FAILURE() << "new golden image " << out.toStdString()
                      << ": review the new images, then copy the right ones to "
                      << dir.toStdString();
        return;
    }
    QImage expected(path);
    ASSERT_FALSE(expected.isNull())
        << "no golden image " << path.toStdString()
        << " (make it with VELMORA_REGEN_GOLDEN=1 and look at it)";
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), expected.size()) << name.toStdString();
    int bad = 0, worst = 0;
    QPoint firstBad(-1, -1);
    for (int y = 0; y < got.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < got.width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(e[x])),
                                    std::abs(qGreen(a[x]) - qGreen(e[x])),
                                    std::abs(qBlue(a[x]) - qBlue(e[x]))});
            if (d > channelTolerance) {
                if (bad == 0) firstBad = QPoint(x, y);
                ++bad;
            }
            worst = std::max(worst, d);
        }
    }
    if (bad > outlierPixels) {
        const QString failed = QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".actual.png");
        got.save(failed);
        ADD_FAILURE() << name.toStdString() << ": " << bad << " pixels differ (worst " << worst
                      << ", first at " << firstBad.x() << "," << firstBad.y()
                      << "); actual picture saved as " << failed.toStdString();
    }
}
