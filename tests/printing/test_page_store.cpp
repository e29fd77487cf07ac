// The page store: its two states and their errors, pages carried over,
// drawing that ignores a clip, and sheet files.

#include "printing/PrintPreview.h"
#include "printing/PrinterErrors.h"

#include <QFile>
#include <QImage>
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
        {false, [](TPrintPreview& s) { s.GetPage(1); }, "TPrinterCanvas.GetPage: Index is out of Range"},
        {false, [](TPrintPreview& s) { s.GetPage(-1); }, "TPrinterCanvas.GetPage: Index is out of Range"},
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
    for (int i = 0; i < 3; ++i) store.NewPage();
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

} // namespace
