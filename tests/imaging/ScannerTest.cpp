// The scanner layer against the real libsane and its "test" backend, each
// picture compared with what scanimage reads from the same backend.

#include "SaneFixture.h"

#include "imaging/BigBitmap.h"
#include "imaging/scan/Scanner.h"

#include <QDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

int openFileDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).count());
}

// Opens test:0 with a test picture and the given extra options.
TScanner& openTest(const char* picture = "Color pattern") {
    TScanner& s = ScannerInstance();
    s.Open(QStringLiteral("test:0"));
    EXPECT_TRUE(s.SetOption(QStringLiteral("test-picture"), QString::fromLatin1(picture)));
    return s;
}

QString modeName(TScanMode m) {
    return m == TScanMode::Color ? QStringLiteral("Color") : QStringLiteral("Gray");
}

} // namespace

TEST(Scanner, ListsTheTestDevicesWithVendorModelAndType) {
    SaneConfig config;
    const QList<TScanDevice> devices = ScannerInstance().Devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].name, QStringLiteral("test:0"));
    EXPECT_EQ(devices[1].name, QStringLiteral("test:1"));
    EXPECT_EQ(devices[0].vendor, QStringLiteral("Noname"));
    EXPECT_EQ(devices[0].model, QStringLiteral("frontend-tester"));
    EXPECT_EQ(devices[0].type, QStringLiteral("virtual device"));
}

TEST(Scanner, WithoutDevicesOpeningTheFirstSaysThereIsNoScanner) {
    SaneConfig config(0);
    TScanner& s = ScannerInstance();
    EXPECT_TRUE(s.Devices().isEmpty());
    try {
        s.Open(QString());
        FAIL() << "opened a device that is not there";
    } catch (const EScanError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("スキャナーが見つかりません"));
    }
}

TEST(Scanner, OpeningAnUnknownDeviceReportsTheSaneStatus) {
    SaneConfig config;
    try {
        ScannerInstance().Open(QStringLiteral("test:9"));
        FAIL();
    } catch (const EScanError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SANE: "))) << e.what();
        EXPECT_GT(e.message().size(), 6);
    }
}

TEST(Scanner, CapabilitiesOfTheTestDevice) {
    SaneConfig config;
    TScanner& s = openTest();
    const TScanCapabilities caps = s.Capabilities();
    EXPECT_EQ(caps.modes,
              (QList<TScanMode>{TScanMode::Color, TScanMode::Gray, TScanMode::Lineart}));
    EXPECT_EQ(caps.minResolution, 1);
    EXPECT_EQ(caps.maxResolution, 1200);
    EXPECT_EQ(caps.bedMm, QRectF(0, 0, 300, 300));
    EXPECT_EQ(caps.nearestResolution(5000), 1200);
}

// Colour and grey, two resolutions: size and every pixel as scanimage reads them.
TEST(Scanner, ColourAndGreyScansMatchScanimageAtTwoResolutions) {
    SaneConfig config;
    TScanner& s = openTest();
    for (TScanMode mode : {TScanMode::Color, TScanMode::Gray}) {
        for (int dpi : {50, 100}) {
            SCOPED_TRACE(modeName(mode).toStdString() + " " + std::to_string(dpi));
            TScanSettings settings;
            settings.mode = mode;
            settings.resolution = dpi;
            settings.areaMm = QRectF(0, 0, 80, 100);
            TBigBitmap bmp;
            s.Scan(settings, bmp);
            // The backend's own sizing: whole pixels of the area at dpi.
            EXPECT_EQ(bmp.Width(), int(dpi * 80 / 25.4));
            EXPECT_EQ(bmp.Height(), int(dpi * 100 / 25.4));
            EXPECT_EQ(bmp.PixelFormat(),
                      mode == TScanMode::Color ? TBigBitmap::pf24bit : TBigBitmap::pf8bit);
            const QImage ref = config.scanimage(
                {"--mode", modeName(mode), "--depth", "8", "--resolution", QString::number(dpi),
                 "-l", "0", "-t", "0", "-x", "80", "-y", "100", "--test-picture", "Color pattern"});
            EXPECT_EQ(maxDifference(bmp.ToImage(), ref), 0);
        }
    }
}

// 16 bits a sample keep the high byte; one bit line art is black on white.
TEST(Scanner, SixteenBitAndLineArtScans) {
    SaneConfig config;
    TScanner& s = openTest();
    struct Case {
        TScanMode mode;
        int depth;
        QStringList reference;
        int tolerance;
    } cases[] = {
        {TScanMode::Color, 16, {"--mode", "Color", "--depth", "16"}, 1},
        {TScanMode::Gray, 16, {"--mode", "Gray", "--depth", "16"}, 1},
        {TScanMode::Lineart, 0, {"--mode", "Gray", "--depth", "1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.join(' ').toStdString());
        TScanSettings settings;
        settings.mode = c.mode;
        settings.depth = c.depth;
        settings.resolution = 60;
        settings.areaMm = QRectF(0, 0, 70, 50);
        TBigBitmap bmp;
        s.Scan(settings, bmp);
        if (c.mode == TScanMode::Lineart) {
            EXPECT_EQ(bmp.PixelFormat(), TBigBitmap::pf1bit);
        }
        const QImage ref =
            config.scanimage(c.reference + QStringList{"--resolution", "60", "-x", "70", "-y", "50",
                                                       "--test-picture", "Color pattern"});
        EXPECT_LE(maxDifference(bmp.ToImage(), ref), c.tolerance);
        EXPECT_GE(maxDifference(bmp.ToImage(), ref), 0);
    }
}

// The grid of 10 mm squares: a scan of part of the bed is that part.
TEST(Scanner, ScanAreaTakesThatPartOfTheBed) {
    SaneConfig config;
    TScanner& s = openTest("Grid");
    TScanSettings settings;
    settings.mode = TScanMode::Gray;
    settings.resolution = 100;
    settings.areaMm = QRectF(15, 25, 40, 30);
    TBigBitmap bmp;
    s.Scan(settings, bmp);
    EXPECT_EQ(bmp.Width(), int(100 * 40 / 25.4));
    EXPECT_EQ(bmp.Height(), int(100 * 30 / 25.4));
    const QImage ref = config.scanimage({"--mode", "Gray", "--resolution", "100", "-l", "15", "-t",
                                         "25", "-x", "40", "-y", "30", "--test-picture", "Grid"});
    EXPECT_EQ(maxDifference(bmp.ToImage(), ref), 0);
    // The backend draws its grid from the area's corner, so the corner is
    // checked where the device keeps it.
    EXPECT_EQ(s.Option(QStringLiteral("tl-x")).toDouble(), 15.0);
    EXPECT_EQ(s.Option(QStringLiteral("tl-y")).toDouble(), 25.0);
    EXPECT_EQ(s.Option(QStringLiteral("br-x")).toDouble(), 55.0);
    EXPECT_EQ(s.Option(QStringLiteral("br-y")).toDouble(), 55.0);
}

// Three frames of one colour each make the same picture as one RGB frame,
// whatever order the device sends them in.
TEST(Scanner, ThreePassScanEqualsTheSinglePassOne) {
    SaneConfig config;
    TScanner& s = openTest();
    TScanSettings settings;
    settings.mode = TScanMode::Color;
    settings.resolution = 75;
    settings.areaMm = QRectF(0, 0, 60, 40);
    TBigBitmap single;
    s.Scan(settings, single);
    for (const char* order : {"RGB", "BGR", "GRB"}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(s.SetOption(QStringLiteral("three-pass"), true));
        ASSERT_TRUE(s.SetOption(QStringLiteral("three-pass-order"), QString::fromLatin1(order)));
        TScanProgress progress;
        TBigBitmap three;
        s.Scan(settings, three, &progress);
        EXPECT_EQ(progress.frame.load(), 2);
        EXPECT_EQ(progress.bytesDone.load(), progress.bytesTotal.load());
        EXPECT_EQ(maxDifference(three.ToImage(), single.ToImage()), 0);
    }
}

// A hand scanner does not know the height until the last line.
TEST(Scanner, UnknownHeightGrowsWithTheLines) {
    SaneConfig config;
    TScanner& s = openTest();
    ASSERT_TRUE(s.SetOption(QStringLiteral("hand-scanner"), true));
    TScanSettings settings;
    settings.mode = TScanMode::Color;
    settings.resolution = 50;
    TBigBitmap bmp;
    s.Scan(settings, bmp);
    // The test backend's hand scanner is 110 mm wide and 170 mm long.
    EXPECT_EQ(bmp.Width(), int(50 * 110 / 25.4));
    EXPECT_EQ(bmp.Height(), int(50 * 170 / 25.4));
    const QImage ref = config.scanimage({"--mode", "Color", "--resolution", "50",
                                         "--hand-scanner=yes", "--test-picture", "Color pattern"});
    EXPECT_EQ(maxDifference(bmp.ToImage(), ref), 0);
}

// Lines cut into odd pieces by the backend still land whole.
TEST(Scanner, ReadsInPiecesSmallerThanALine) {
    SaneConfig config;
    TScanner& s = openTest();
    TScanSettings settings;
    settings.mode = TScanMode::Color;
    settings.resolution = 50;
    settings.areaMm = QRectF(0, 0, 40, 30);
    TBigBitmap whole;
    s.Scan(settings, whole);
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-limit"), true));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-limit-size"), 37));
    TBigBitmap pieces;
    s.Scan(settings, pieces);
    EXPECT_EQ(maxDifference(pieces.ToImage(), whole.ToImage()), 0);
}

// The user cancels while the device is still sending: the scan ends as
// cancelled, promptly, the picture is untouched and the device scans again.
TEST(Scanner, CancelStopsARunningScan) {
    SaneConfig config;
    TScanner& s = openTest();
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-delay"), true));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-delay-duration"), 20000));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-limit"), true));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-limit-size"), 1000));
    TScanSettings settings;
    settings.mode = TScanMode::Color;
    settings.resolution = 100;
    settings.areaMm = QRectF(0, 0, 80, 100);
    TBigBitmap bmp;
    bmp.SetBitmaps(3, 2, TBigBitmap::pf24bit);
    TScanProgress progress;
    QString error;
    bool cancelled = false;
    std::thread worker([&] {
        try {
            s.Scan(settings, bmp, &progress);
        } catch (const EScanCancelled& e) {
            cancelled = true;
            error = e.message();
        } catch (const EScanError& e) {
            error = e.message();
        }
    });
    while (progress.bytesDone.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto t0 = std::chrono::steady_clock::now();
    s.Cancel();
    worker.join();
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(error, QStringLiteral("キャンセルされました"));
    EXPECT_LT(progress.bytesDone.load(), progress.bytesTotal.load());
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    EXPECT_EQ(bmp.Width(), 3);

    ASSERT_TRUE(s.SetOption(QStringLiteral("read-delay"), false));
    ASSERT_TRUE(s.SetOption(QStringLiteral("read-limit"), false));
    s.Scan(settings, bmp);
    EXPECT_EQ(bmp.Width(), int(100 * 80 / 25.4));
}

// Errors the device reports while reading: a cancel from the device is a
// cancel, everything else a failed transfer with libsane's text.
TEST(Scanner, DeviceErrorsWhileReading) {
    SaneConfig config;
    TScanner& s = openTest();
    const struct {
        const char* code;
        bool cancelled;
        const char* text;
    } cases[] = {
        {"SANE_STATUS_IO_ERROR", false, "転送中にエラー発生\nSANE: Error during device I/O"},
        {"SANE_STATUS_JAMMED", false, "転送中にエラー発生\nSANE: Document feeder jammed"},
        {"SANE_STATUS_COVER_OPEN", false, "転送中にエラー発生\nSANE: Scanner cover is open"},
        {"SANE_STATUS_NO_MEM", false, "転送中にエラー発生\nSANE: Out of memory"},
        {"SANE_STATUS_CANCELLED", true, "キャンセルされました"},
    };
    TScanSettings settings;
    settings.resolution = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(s.SetOption(QStringLiteral("read-return-value"), QString::fromLatin1(c.code)));
        TBigBitmap bmp;
        try {
            s.Scan(settings, bmp);
            ADD_FAILURE() << "no error";
        } catch (const EScanCancelled& e) {
            EXPECT_TRUE(c.cancelled);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
        } catch (const EScanError& e) {
            EXPECT_FALSE(c.cancelled);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
        }
        EXPECT_TRUE(bmp.Empty());
    }
    // An end before the first line is an empty picture, not an error.
    ASSERT_TRUE(
        s.SetOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_EOF")));
    TBigBitmap bmp;
    s.Scan(settings, bmp);
    EXPECT_TRUE(bmp.Empty());
}

// An empty document feeder refuses to start: the status of the failing call.
TEST(Scanner, AnEmptyFeederRefusesToStart) {
    SaneConfig config;
    TScanner& s = openTest();
    ASSERT_TRUE(s.SetOption(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")));
    TScanSettings settings;
    settings.resolution = 10;
    settings.areaMm = QRectF(0, 0, 20, 20);
    QString error;
    for (int i = 0; i < 12 && error.isEmpty(); ++i) {
        TBigBitmap bmp;
        try {
            s.Scan(settings, bmp);
        } catch (const EScanError& e) {
            error = e.message();
        }
    }
    EXPECT_EQ(error, QStringLiteral("SANE: Document feeder out of documents"));
}

// Five scans in a row, opening and closing the device each time: no file
// descriptor stays behind (ASan's leak check covers the memory).
TEST(Scanner, FiveScansInARowLeaveNothingOpen) {
    SaneConfig config;
    TScanner& s = ScannerInstance();
    s.Devices();
    TScanSettings settings;
    settings.resolution = 100;
    settings.areaMm = QRectF(0, 0, 50, 50);
    // One scan first, so what libsane keeps for the process is counted once.
    s.Open(QStringLiteral("test:0"));
    TBigBitmap first;
    s.Scan(settings, first);
    s.Close();
    const int before = openFileDescriptors();
    for (int i = 0; i < 5; ++i) {
        s.Open(QStringLiteral("test:0"));
        TBigBitmap bmp;
        s.Scan(settings, bmp);
        EXPECT_EQ(bmp.Width(), first.Width());
        s.Close();
    }
    EXPECT_EQ(openFileDescriptors(), before);
}
