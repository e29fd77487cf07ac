#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/AppFolder.h"

// Every test binary runs inside a QGuiApplication on the offscreen platform,
// so fonts, QImage painting and QPicture behave as in the program, with the
// screen resolution fixed at 96 dpi.
int main(int argc, char** argv) {
    // Always offscreen, whatever the caller's session: a test must not
    // reach a real display or its clipboard.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setScreenDpi(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
