#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/AppFolder.h"

// Every test binary runs inside a QGuiApplication on the offscreen platform,
// so fonts, QImage painting and QPicture behave as in the program, with the
// screen resolution fixed at 96 dpi.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    setScreenDpi(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
