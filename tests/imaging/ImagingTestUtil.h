/*
 * Test helpers shared by the imaging tests. The first runs a callable and checks that it throws
 * the named exception type with exactly the given message. The second compares two pictures by
 * format, size, colour table and then pixel by pixel. It stops at the first differing pixel, so a
 * large mismatch gives one failure instead of thousands.
 */
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace imagingtest {

// Runs f and checks that it throws exactly E with the given text.
template <typename E> void expectError(const std::function<void()>& f, const QString& message) {
    try {
        f();
        // Reached only when f returned normally, so silent success is reported as a failure.
        ADD_FAILURE() << "no exception, expected: " << message.toStdString();
    } catch (const E& e) {
        EXPECT_EQ(e.message(), message);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong exception: " << e.what() << ", expected: " << message.toStdString();
    }
}

// Same format, size, colour table and pixels (indices for indexed formats).
inline void expectSameImage(const QImage& got, const QImage& want) {
    ASSERT_EQ(got.format(), want.format());
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.colorTable(), want.colorTable());
    // For palette formats the indices are compared, not the colours they look up, so two entries
    // holding the same colour still count as different.
    const bool indexed = want.format() == QImage::Format_Mono ||
                         want.format() == QImage::Format_MonoLSB ||
                         want.format() == QImage::Format_Indexed8;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const uint32_t g = indexed ? uint32_t(got.pixelIndex(x, y)) : got.pixel(x, y);
            const uint32_t w = indexed ? uint32_t(want.pixelIndex(x, y)) : want.pixel(x, y);
            if (g != w) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << g
                              << ", want " << w;
                // Only the first mismatch is reported.
                return;
            }
        }
}

} // namespace imagingtest
