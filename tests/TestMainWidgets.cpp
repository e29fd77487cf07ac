#include <QApplication>
#include <gtest/gtest.h>

#include "platform/AppFolder.h"

// Tests of widgets and dialog modules run inside a QApplication, as the
// program does, on the offscreen platform with the screen resolution fixed
// at 96 dpi.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    setScreenDpi(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
