// The page store: its two states and their errors, pages carried over,
// drawing that ignores a clip, and sheet files.

#include "objects/DrawUtils.h"
#include "printing/PrintPreview.h"
#include "printing/PrinterErrors.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EPrintPreviewError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

TEST(PageStore, MisuseRaisesItsMessageAndLeavesTheState) {
    TPrintPreview store;
    store.SetReference(100, 100, {200, 300});
    const struct {
        bool recording;
        std::function<void(TPrintPreview&)> op;
        const char* message;
    } cases[] = {
        {true, [](TPrintPreview& s) { s.BeginDoc(); }, "TPrintPreview: BeginDoc: Already Printing"},
        {false, [](TPrintPreview& s) { s.NewPage(); }, "TPrintPreview.NewPage: not Printing"},
        {false, [](TPrintPreview& s) { s.EndDoc(); }, "TPrintPreview.EndDoc: not Printing"},
        {false, [](TPrintPreview& s) { s.GetCanvas(); }, "TPrintPreview.GetCanvas: not Printing"},
        {true, [](TPrintPreview& s) { s.GetPage(0); },
         "TPrinterPreview.GetPage: Pages cannot be used when printing"},
        {false, [](TPrintPreview& s) { s.GetPage(1); },
         "TPrinterCanvas.GetPage: Index is out of Range"},
        {false, [](TPrintPreview& s) { s.GetPage(-1); },
         "TPrinterCanvas.GetPage: Index is out of Range"},
    };
    store.BeginDoc();
    store.EndDoc();
    for (const auto& c : cases) {
        if (c.recording) store.BeginDoc();
        EXPECT_EQ(errorOf([&] { c.op(store); }), QString::fromLatin1(c.message));
        EXPECT_EQ(store.Printing(), c.recording);
        EXPECT_EQ(store.PageCount(), 1);
        if (c.recording) store.EndDoc();
    }
}

TEST(PageStore, BeginDocStartsAfreshAndPagesStayAfterEndDoc) {
    TPrintPreview store;
    store.BeginDoc();
    for (int i = 0; i < 3; ++i)
        store.NewPage();
    store.EndDoc();
    EXPECT_EQ(store.PageCount(), 4);
    EXPECT_NE(store.GetPage(3), nullptr);
    store.BeginDoc();
    EXPECT_EQ(store.PageCount(), 1);
    store.EndDoc();
}

QImage play(TMetafileEx& page, QSize size, const QRect& clip = {}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    if (!clip.isNull()) p.setClipRect(clip);
    page.Draw(p, QRect(QPoint(0, 0), size));
    if (!clip.isNull()) {
        EXPECT_TRUE(p.hasClipping());
        EXPECT_EQ(p.clipBoundingRect().toRect(), clip);
    }
    return img;
}

TEST(PageStore, PenFontAndBrushCarryToTheNextPage) {
    TPrintPreview store;
    store.SetReference(300, 300, {100, 100});
    store.BeginDoc();
    EXPECT_EQ(store.GetCanvas()->font().pointSize(), 9);
    EXPECT_EQ(store.GetCanvas()->device()->logicalDpiY(), 300);
    store.GetCanvas()->setPen(QPen(Qt::red, 3));
    store.GetCanvas()->setBrush(Qt::blue);
    QFont f = store.GetCanvas()->font();
    f.setPointSize(20);
    store.GetCanvas()->setFont(f);
    store.NewPage();
    EXPECT_EQ(store.GetCanvas()->pen().color(), QColor(Qt::red));
    EXPECT_EQ(store.GetCanvas()->pen().width(), 3);
    EXPECT_EQ(store.GetCanvas()->brush().color(), QColor(Qt::blue));
    EXPECT_EQ(store.GetCanvas()->font().pointSize(), 20);
    store.GetCanvas()->drawRect(10, 10, 50, 50);
    store.EndDoc();
    const QImage img = play(*store.GetPage(1), {100, 100});
    EXPECT_EQ(img.pixelColor(30, 30), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(10, 30), QColor(Qt::red));
}

TEST(PageStore, DrawingIgnoresTheTargetsClipAndKeepsIt) {
    TPrintPreview store;
    store.SetReference(100, 100, {100, 100});
    store.BeginDoc();
    store.GetCanvas()->fillRect(0, 0, 100, 100, Qt::green);
    store.EndDoc();
    const QImage img = play(*store.GetPage(0), {100, 100}, QRect(0, 0, 10, 10));
    EXPECT_EQ(img.pixelColor(90, 90), QColor(Qt::green));
    // Stretched into a larger target, the page fills it.
    const QImage big = play(*store.GetPage(0), {200, 300});
    EXPECT_EQ(big.pixelColor(199, 299), QColor(Qt::green));
}

TEST(PageStore, APageSavedToAFileLoadsBackIntoPageZero) {
    QTemporaryDir dir;
    TPrintPreview store;
    store.SetReference(150, 150, {60, 40});
    store.BeginDoc();
    store.GetCanvas()->fillRect(5, 5, 20, 20, Qt::magenta);
    store.NewPage();
    store.EndDoc();
    const QString file = dir.filePath("PTemp0.TMP");
    store.GetPage(0)->SaveToFile(file);
    store.BeginDoc();
    store.NewPage();
    store.EndDoc();
    store.GetPage(0)->LoadFromFile(file);
    EXPECT_EQ(store.PageCount(), 2);
    EXPECT_EQ(store.GetPage(0)->PixelSize(), QSize(60, 40));
    EXPECT_EQ(store.GetPage(0)->DpiX(), 150);
    EXPECT_EQ(play(*store.GetPage(0), {60, 40}).pixelColor(10, 10), QColor(Qt::magenta));

    // Anything else is refused with a reason, whatever it holds.
    QByteArray good;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    const QByteArray bad[] = {QByteArray(), QByteArray("not a sheet"), good.left(20),
                              good.left(good.size() / 2),
                              QByteArray(good).replace(8, 4, QByteArray("\xff\xff\xff\xff", 4))};
    for (const QByteArray& b : bad) {
        const QString name = dir.filePath("bad.TMP");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
        f.close();
        EXPECT_THROW(store.GetPage(1)->LoadFromFile(name), EPrintPreviewError);
    }
    EXPECT_THROW(store.GetPage(1)->LoadFromFile(dir.filePath("missing")), EPrintPreviewError);
}

// Everything the objects draw with, in one scene: pens and brushes, a
// turned frame, nested and intersected clips, opacity, a picture drawn from
// part of itself, and text.
void drawScene(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::darkBlue, 3, Qt::DashLine));
    p.setBrush(QBrush(Qt::yellow, Qt::Dense4Pattern));
    p.drawRect(10, 10, 120, 60);
    p.save();
    p.translate(200, 80);
    p.rotate(30);
    p.setClipRect(-40, -30, 90, 50);
    p.setBrush(Qt::red);
    p.drawEllipse(QRectF(-60, -40, 120, 80));
    p.restore();
    p.save();
    p.setClipRect(20, 100, 200, 80);
    p.setClipRect(100, 120, 200, 100, Qt::IntersectClip);
    p.fillRect(0, 0, 400, 300, QColor(0, 160, 80));
    p.restore();
    QImage picture(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 12, 200));
    p.setOpacity(0.6);
    p.drawImage(QRect(250, 150, 120, 90), picture, QRect(10, 0, 30, 20));
    p.setOpacity(1);
    p.setPen(QPen(Qt::black, 1));
    const QPointF zigzag[] = {{20, 280}, {60, 220}, {100, 280}, {140, 220}};
    p.drawPolyline(zigzag, 4);
    QFont f = p.font();
    f.setPointSize(12);
    f.setUnderline(true);
    p.setFont(f);
    p.drawText(QPointF(160, 280), QStringLiteral("年月 Aa"));
    p.save();
    p.translate(380, 20);
    p.rotate(90);
    p.drawText(QPointF(0, 0), QStringLiteral("縦"));
    p.restore();
    // A pattern of its own, a gradient, a region clip of several pieces.
    QPen dashed(QColor(120, 0, 120), 2);
    dashed.setDashPattern({4, 2, 1, 2});
    p.setPen(dashed);
    QLinearGradient fade(QPointF(300, 200), QPointF(390, 290));
    fade.setColorAt(0, Qt::white);
    fade.setColorAt(1, QColor(0, 90, 200));
    p.setBrush(fade);
    p.save();
    p.setClipRegion(QRegion(290, 190, 50, 50) + QRegion(350, 250, 45, 45));
    p.drawRect(290, 190, 105, 105);
    p.restore();
}

TEST(PageStore, APlayedPageLooksLikeTheDrawingItRecorded) {
    const QSize size(400, 300);
    QImage direct(size, QImage::Format_RGB32);
    direct.setDotsPerMeterX(qRound(150 / 0.0254));
    direct.setDotsPerMeterY(qRound(150 / 0.0254));
    direct.fill(Qt::white);
    {
        QPainter p(&direct);
        drawScene(p);
    }
    TPrintPreview store;
    store.SetReference(150, 150, size);
    store.BeginDoc();
    drawScene(*store.GetCanvas());
    store.EndDoc();
    QImage played(size, QImage::Format_RGB32);
    played.setDotsPerMeterX(direct.dotsPerMeterX());
    played.setDotsPerMeterY(direct.dotsPerMeterY());
    played.fill(Qt::white);
    {
        QPainter p(&played);
        store.GetPage(0)->DrawAt(p, QPoint(0, 0));
    }
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = direct.pixel(x, y), b = played.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                std::abs(qBlue(a) - qBlue(b)) > 8)
                ++differing;
        }
    EXPECT_LE(differing, 20) << "of " << size.width() * size.height();
    // And after a trip through a sheet file.
    QTemporaryDir dir;
    store.GetPage(0)->SaveToFile(dir.filePath("sheet"));
    store.GetPage(0)->LoadFromFile(dir.filePath("sheet"));
    QImage reloaded(played);
    reloaded.fill(Qt::white);
    {
        QPainter p(&reloaded);
        store.GetPage(0)->DrawAt(p, QPoint(0, 0));
    }
    EXPECT_EQ(reloaded, played);
}

TEST(PageStore, RecordingAPhotoKeepsThePictureItself) {
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(qRgb(10, 20, 30));
    TPrintPreview store;
    store.SetReference(300, 300, {3000, 2000});
    store.BeginDoc();
    store.GetCanvas()->drawImage(QRect(0, 0, 1500, 1000), photo);
    store.GetCanvas()->drawImage(QRect(1500, 1000, 1500, 1000), photo);
    store.EndDoc();
    // Played back, the target is handed the same picture both times, so a
    // PDF embeds it once; nothing was copied or encoded on the way.
    struct Catcher : QPaintEngine {
        Catcher() : QPaintEngine(AllFeatures) {}
        std::vector<qint64> keys;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage& image, const QRectF&,
                       Qt::ImageConversionFlags) override {
            keys.push_back(image.cacheKey());
        }
        Type type() const override { return User; }
    };
    struct Device : QPaintDevice {
        Catcher engine;
        QPaintEngine* paintEngine() const override { return const_cast<Catcher*>(&engine); }
        int metric(PaintDeviceMetric m) const override {
            switch (m) {
            case PdmWidth:
                return 3000;
            case PdmHeight:
                return 2000;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 300;
            }
        }
    } device;
    {
        QPainter p(&device);
        store.GetPage(0)->DrawAt(p, QPoint(0, 0));
    }
    ASSERT_EQ(device.engine.keys.size(), 2u);
    EXPECT_EQ(device.engine.keys[0], photo.cacheKey());
    EXPECT_EQ(device.engine.keys[1], photo.cacheKey());
}
// Counts in a sheet file are checked against the bytes that follow before
// anything is reserved or looped over: each of these few-byte files claims a
// billion items and is refused before any loop over them (a loop would
// take minutes and stop the suite at its time limit).
TEST(PageStore, HugeCountsInASheetFileAreRefusedAtOnce) {
    auto sheet = [](quint8 kind, const std::function<void(QDataStream&)>& body) {
        QByteArray data;
        QDataStream s(&data, QIODevice::WriteOnly);
        s.writeRawData("VLMSHEET", 8);
        s << quint32(3) << qint32(300) << qint32(300) << qint32(100) << qint32(100);
        s << quint32(1) << kind;
        body(s);
        return data;
    };
    const quint32 huge = 0x40000000;
    auto plainBrush = [](QDataStream& s) {
        s << qint32(Qt::SolidPattern) << QColor(Qt::red) << QTransform();
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"polygon points", sheet(18, [&](QDataStream& s) { s << huge << 1.0 << 2.0; })},
        {"rectangles", sheet(13, [&](QDataStream& s) { s << huge; })},
        {"path elements",
         sheet(16, [&](QDataStream& s) { s << qint32(huge) << qint32(0) << 1.0 << 1.0; })},
        {"clip path elements", sheet(9, [&](QDataStream& s) { s << qint32(huge); })},
        {"region pieces", sheet(8,
                                [&](QDataStream& s) {
                                    s << huge << qint32(0) << qint32(0) << qint32(5) << qint32(5);
                                })},
        {"pen dashes", sheet(0,
                             [&](QDataStream& s) {
                                 s << qint32(Qt::CustomDashLine) << qint32(Qt::FlatCap)
                                   << qint32(Qt::MiterJoin) << 1.0 << false << 2.0 << 0.0 << huge
                                   << 1.0;
                                 plainBrush(s);
                             })},
        {"gradient stops", sheet(1,
                                 [&](QDataStream& s) {
                                     s << qint32(Qt::LinearGradientPattern) << QColor(Qt::red)
                                       << QTransform() << qint32(0) << qint32(0) << qint32(0)
                                       << qint32(0) << huge << 0.5;
                                 })},
        {"font families", sheet(5,
                                [&](QDataStream& s) {
                                    s << QFont().toString() << huge << QStringLiteral("IPAGothic");
                                })},
        {"font description", sheet(5, [&](QDataStream& s) { s << huge; })},
        {"commands",
         [&] {
             QByteArray b = sheet(7, [](QDataStream& s) { s << true; });
             b.replace(28, 4, QByteArray("\x7f\xff\xff\xff", 4));
             return b;
         }()},
    };
    QTemporaryDir dir;
    const QString name = dir.filePath("hostile.TMP");
    for (const auto& c : cases) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TMetafileEx page(300, 300, QSize(100, 100));
        EXPECT_THROW(page.LoadFromFile(name), EPrintPreviewError) << c.what;
    }
}
// The regression files of the sheet fuzz target (every count a bomb, a
// curve without its control points) are refused; its seeds, written by hand
// from the layout, are read whole and draw.
TEST(PageStore, HandWrittenSheetsAreReadAndHostileOnesRefused) {
    const QDir regress(QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/regress/fuzz_sheet"));
    const QStringList bombs = regress.entryList(QDir::Files);
    ASSERT_GE(bombs.size(), 6);
    for (const QString& name : bombs) {
        TMetafileEx page(300, 300, QSize(100, 100));
        EXPECT_THROW(page.LoadFromFile(regress.filePath(name)), EPrintPreviewError)
            << name.toStdString();
    }
    TMetafileEx page(300, 300, QSize(100, 100));
    ASSERT_NO_THROW(page.LoadFromFile(
        QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/corpus/fuzz_sheet/shapes.sheet")));
    EXPECT_EQ(page.PixelSize(), QSize(2480, 3508));
    // The same in the current form, whose second text names the first's font.
    TMetafileEx current(300, 300, QSize(100, 100));
    EXPECT_NO_THROW(current.LoadFromFile(
        QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/corpus/fuzz_sheet/shapes-v4.sheet")));
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        page.DrawAt(p, QPoint(0, 0));
    }
    // The ellipse's outline crosses x = 60 at the top, y = 10.
    int drawn = 0;
    for (int y = 8; y <= 12; ++y)
        drawn += img.pixel(60, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(img.pixel(60, 35), qRgb(255, 255, 255)); // inside: no brush yet
}
// The objects hand characters straight to a page being recorded. What is
// kept must be exactly what the painter's own drawText would have handed
// over — places, fonts and the state around them — so the sheet files are
// the same byte for byte, whatever the transform, clip, pen or font.
TEST(PageStore, TextKeptDirectlyIsWhatThePainterWouldHaveHandedOver) {
    auto record = [](bool direct) {
        TPrintPreview store;
        store.SetReference(300, 300, {800, 600});
        store.BeginDoc();
        QPainter& p = *store.GetCanvas();
        auto text = [&](QPointF at, const QString& s) {
            if (direct)
                drawPlainText(p, at, s);
            else
                p.drawText(at, s);
        };
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(37);
        p.setFont(f);
        p.setPen(Qt::darkRed);
        text({10.3, 50.71}, QStringLiteral("山"));
        text({47.77, 50.71}, QStringLiteral("a"));
        text({10.995, 80.2}, QStringLiteral("b"));
        text({-2.995, 80.2}, QStringLiteral("c"));
        text({-3.117, 50.71}, QStringLiteral("年月 Ab"));
        p.save();
        p.translate(300.5, 20.25);
        p.rotate(90);
        text({0, 33.1}, QStringLiteral("ー"));
        p.restore();
        f.setPixelSize(21);
        f.setBold(true);
        p.setFont(f);
        p.setClipRect(QRect(5, 5, 400, 300));
        p.setOpacity(0.5);
        p.setPen(QColor(0, 0, 200));
        text({12.5, 120.05}, QStringLiteral("日"));
        p.setPen(Qt::NoPen);
        text({1, 1}, QStringLiteral("x")); // the painter draws nothing
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(Qt::black);
        text({20, 200.5}, QStringLiteral("下線"));
        p.drawRect(30, 30, 10, 10);
        store.EndDoc();
        QTemporaryDir dir;
        store.GetPage(0)->SaveToFile(dir.filePath("sheet"));
        QFile file(dir.filePath("sheet"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray painted = record(false);
    ASSERT_GT(painted.size(), 100);
    EXPECT_EQ(record(true), painted);
}

// A text names an earlier font of its sheet by number: a number no font
// has been given is refused.
TEST(PageStore, ASheetNamingAFontItHasNotGivenIsRefused) {
    QByteArray good;
    {
        TPrintPreview store;
        store.SetReference(300, 300, {100, 100});
        store.BeginDoc();
        store.GetCanvas()->drawText(QPointF(10, 20), QStringLiteral("a"));
        store.GetCanvas()->drawText(QPointF(30, 20), QStringLiteral("b"));
        store.EndDoc();
        QTemporaryDir dir;
        store.GetPage(0)->SaveToFile(dir.filePath("sheet"));
        QFile file(dir.filePath("sheet"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        good = file.readAll();
    }
    // The second text's font number is the last four bytes of the file.
    ASSERT_EQ(good.right(4), QByteArray("\0\0\0\0", 4));
    TMetafileEx page(300, 300, QSize(100, 100));
    EXPECT_NO_THROW(page.LoadFromBytes(good, QStringLiteral("good")));
    for (const char* ref : {"\0\0\0\1", "\x7f\xff\xff\xff"}) {
        const QByteArray bad = good.left(good.size() - 4) + QByteArray(ref, 4);
        EXPECT_THROW(page.LoadFromBytes(bad, QStringLiteral("bad")), EPrintPreviewError);
    }
}
} // namespace
