#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "document/DocumentCore.h"
#include "platform/AppFolder.h"

// Tests of widgets and dialog modules run inside a QApplication, as the
// program does, on the offscreen platform with the screen resolution fixed
// at 96 dpi.
int main(int argc, char** argv) {
    // Always offscreen, whatever the caller's session: a test must not
    // reach a real display or its clipboard.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        setScreenDpi(96);
        ::testing::InitGoogleTest(&argc, argv);
        // The window asks to save only what its undo stack knows of: a
        // change made past it would be lost without a word.
        DocumentCore::setUnknownChangeReporter([](const QString& path) {
            ADD_FAILURE() << "a document changed outside its undo stack and says it is "
                             "unmodified: "
                          << path.toStdString();
        });
        result = RUN_ALL_TESTS();
    }
    // The SANE test device reads on a thread of its own, which the device
    // library stops with a cancel when a transfer fails; now and then that
    // leaves a lock of the C library held, and the exit handlers (a
    // library's locale freed at unload) then wait for it forever. The tests
    // have run: leaks are checked here, and the process ends without the
    // handlers.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    _exit(result);
}
