#include <QApplication>
#include <gtest/gtest.h>

#include "platform/AppFolder.h"

// Tests of widgets and dialog modules run inside a QApplication, as the
// program does, on the offscreen platform with the screen resolution fixed
// at 96 dpi.
int main(int argc, char** argv) {
    // Always offscreen, whatever the caller's session: a test must not
    // reach a real display or its clipboard.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setScreenDpi(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
