#include "DocFixture.h"

#include <QPainter>
#include <cmath>
#include <vector>

#include "document/RecordSource.h"
#include "platform/Rounding.h"
#include <gtest/gtest.h>

namespace {

void a4(DocumentCore& doc, int paperVec = 1, int xCount = 1) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(paperVec);
    p.SetXCount(xCount);
    p.SetYCount(1);
    p.SetXObjSize(2100);
    p.SetYObjSize(2970);
    doc.SetPagePixelSize(p.PagePixelSize(96));
}

// The bounding box of every pixel that is not white.
QRect inkBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(DocumentRender, FitToViewPlacesThePageForEachZoom) {
    struct Case {
        TBltSize zoom;
        QSize available;
        QRect expected;
    } cases[] = {
        {bsNormal, {1000, 700}, {113, 10, 793, 1122}}, // centred across, taller than the area
        {bs200, {1000, 700}, {10, 10, 1586, 2244}},
        {bsNormal, {1000, 1300}, {113, 99, 793, 1122}},
        // Fit: a portrait page in an 800 × 600 area is 595 high.
        {bsStretch, {800, 600}, {10 + (800 - 2100 * 600 / 2970) / 2, 10, 2100 * 600 / 2970, 595}},
    };
    for (const Case& c : cases) {
        DocumentCore doc;
        a4(doc);
        doc.BltSizeCheck = c.zoom;
        EXPECT_EQ(doc.FitToView(10, 10, c.available.width(), c.available.height()), c.expected)
            << int(c.zoom);
        EXPECT_EQ(doc.PageBitmap().size(), c.expected.size());
    }
}

TEST(DocumentRender, ZoomDoublesScreenRectanglesAndKeepsThePaper) {
    DocumentCore doc;
    fillRichDocument(doc);
    doc.SetPagePixelSize(doc.PrintPaper().PagePixelSize(96));
    doc.FitToView(0, 0, 1000, 700);
    std::vector<QRect> at100;
    for (auto& o : doc.ObjectList())
        at100.push_back(o->BoundsRect());
    doc.BltSizeCheck = bs200;
    doc.FitToView(0, 0, 1000, 700);
    for (size_t i = 0; i < at100.size(); ++i) {
        const QRect r = doc.ObjectList()[i]->BoundsRect();
        EXPECT_NEAR(r.x(), 2 * at100[i].x(), 1) << i;
        EXPECT_NEAR(r.width(), 2 * at100[i].width(), 1) << i;
    }
    EXPECT_EQ(doc.ObjectList()[0]->MmLeft(), 100);
}

TEST(DocumentRender, GridStopsAtThePageAndMarginsShowOnSinglePagesOnly) {
    DocumentCore doc;
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(1480);
    p.SetYObjSize(1000);
    doc.SetPagePixelSize(p.PagePixelSize(96));
    doc.BltGridCheck = true;
    doc.BltMarginCheck = false;
    doc.GridColor = 0x000000;
    // A line every 5 mm of paper, at 96 pixels per inch times the zoom, the
    // last one at 145 mm across and 95 mm down: none past the 148 x 100 mm
    // page, and nothing drawn between the lines. Odd lines are dotted; row
    // and column 3 meet their second dot.
    for (const auto& [zoom, k] : {std::pair{bsNormal, 1}, std::pair{bs200, 2}}) {
        doc.BltSizeCheck = zoom;
        doc.FitToView(0, 0, 1000, 700);
        doc.RenderPage(nullptr, true);
        const QImage& page = doc.PageBitmap();
        ASSERT_EQ(page.size(), doc.PagePixelSize() * k);
        auto at = [k](int i) { return int(std::floor(i * 5 / 25.4 * 96 * k)); };
        std::vector<int> columns, rows, expectColumns, expectRows;
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, 3) != qRgb(255, 255, 255)) columns.push_back(x);
        for (int y = 0; y < page.height(); ++y)
            if (page.pixel(3, y) != qRgb(255, 255, 255)) rows.push_back(y);
        for (int i = 0; i <= 29; ++i)
            expectColumns.push_back(at(i));
        for (int i = 0; i <= 19; ++i)
            expectRows.push_back(at(i));
        EXPECT_EQ(columns, expectColumns) << "zoom " << k;
        EXPECT_EQ(rows, expectRows) << "zoom " << k;
        EXPECT_EQ(expectColumns.back(), (k == 1 ? 548 : 1096)); // 145 mm
    }
    doc.BltSizeCheck = bsNormal;
    doc.FitToView(0, 0, 1000, 700);

    TPrinterFigures f{4960, 7016, 4760, 6816, 100, 100};
    doc.BltGridCheck = false;
    doc.BltMarginCheck = true;
    doc.SetPrinterFigures(f);
    doc.RenderPage(nullptr, true);
    const TCanvasMargins m = doc.PrinterMargins();
    EXPECT_GT(m.Left, 0);
    EXPECT_EQ(doc.PageBitmap().pixel(m.Left, m.Top), qRgb(255, 0, 0));
    doc.PrintPaper().SetXCount(2);
    doc.RenderPage(nullptr, true);
    EXPECT_EQ(doc.PageBitmap().pixel(m.Left, m.Top), qRgb(255, 255, 255));
}

TEST(DocumentRender, ADeletedObjectIsNotDrawnNorItsHandles) {
    DocumentCore doc;
    a4(doc);
    auto shape = std::make_unique<TPriShape>();
    shape->SetShape(RectAngle);
    shape->Brush() = TBrush{0x000000FF, bsSolid};
    shape->SetMmLeft(254);
    shape->SetMmTop(254);
    shape->SetMmWidth(254);
    shape->SetMmHeight(254);
    TPriBase* o = doc.AppendObject(std::move(shape));
    doc.FitToView(0, 0, 1000, 700);
    doc.RenderPage(nullptr, true);
    EXPECT_EQ(doc.PageBitmap().pixel(140, 140), qRgb(255, 0, 0));
    doc.SelectObject(o);
    ASSERT_TRUE(doc.DeleteSelection());
    doc.RenderPage(nullptr, true);
    EXPECT_EQ(doc.PageBitmap().pixel(140, 140), qRgb(255, 255, 255));
    EXPECT_EQ(doc.PageBitmap().pixel(96 - 3, 96 - 3), qRgb(255, 255, 255)); // no handle either
    // Undone, it is drawn again, selected.
    ASSERT_TRUE(doc.Undo());
    doc.RenderPage(nullptr, true);
    EXPECT_EQ(doc.PageBitmap().pixel(140, 140), qRgb(255, 0, 0));
    EXPECT_NE(doc.PageBitmap().pixel(96 - 3, 96 - 3), qRgb(255, 255, 255));
}

TEST(DocumentRender, StatusShowsTheFirstSelectedObjectToATenthOfAMillimetre) {
    DocumentCore doc;
    a4(doc);
    EXPECT_TRUE(doc.SelectionStatusText().isEmpty());
    auto label = std::make_unique<TPriLabel>();
    TPriLabel* l = label.get();
    doc.SelectList().push_back(doc.AppendObject(std::move(label)));
    const struct {
        int left, top, width, height; // tenths of a millimetre
        const char* status;
    } cases[] = {
        {125, 300, 800, 250, "X : 12.5mm   Y : 30.0mm   W : 80.0mm   H : 25.0mm"},
        {106, 9, 1, 2099, "X : 10.6mm   Y : 0.9mm   W : 0.1mm   H : 209.9mm"},
        // Partly off the page to the left and above.
        {-5, -123, 10, 10, "X : -0.5mm   Y : -12.3mm   W : 1.0mm   H : 1.0mm"},
    };
    for (const auto& c : cases) {
        l->SetMmLeft(c.left);
        l->SetMmTop(c.top);
        l->SetMmWidth(c.width);
        l->SetMmHeight(c.height);
        EXPECT_EQ(doc.SelectionStatusText(), QString::fromUtf8(c.status));
    }
    doc.FitToView(0, 0, 1000, 700);
    EXPECT_EQ(doc.ScreenToPaperPoint(QPoint(96, 192)), QPoint(254, 508));
}

TEST(DocumentRender, CharactersKeepTheirPlaceAtEveryZoomAndInPrint) {
    DocumentCore doc;
    a4(doc);
    auto l = std::make_unique<TPriLabel>();
    l->SetMmLeft(300);
    l->SetMmTop(400);
    l->SetMmWidth(1200);
    l->SetMmHeight(600);
    l->SetSameFSize(20);
    l->SetSidePos(psKintou);
    l->SetDataString(QStringLiteral("■　　■\r\n　■"));
    doc.AppendObject(std::move(l));
    doc.BltMarginCheck = false;
    doc.FitToView(0, 0, 1000, 700);
    doc.RenderPage(nullptr, true);
    const QRect at100 = inkBox(doc.PageBitmap());
    doc.BltSizeCheck = bs200;
    doc.FitToView(0, 0, 1000, 700);
    doc.RenderPage(nullptr, true);
    const QRect at200 = inkBox(doc.PageBitmap());
    EXPECT_NEAR(at200.left(), 2 * at100.left(), 2);
    EXPECT_NEAR(at200.right(), 2 * at100.right() + 1, 3);
    EXPECT_NEAR(at200.bottom(), 2 * at100.bottom() + 1, 3);

    doc.BltSizeCheck = bsNormal;
    doc.FitToView(0, 0, 1000, 700);
    const int dpi = 600;
    QImage print(truncToInt(2100 / 254.0 * dpi), truncToInt(2970 / 254.0 * dpi),
                 QImage::Format_RGB32);
    print.setDotsPerMeterX(qRound(dpi / 0.0254));
    print.setDotsPerMeterY(qRound(dpi / 0.0254));
    print.fill(Qt::white);
    {
        QPainter p(&print);
        doc.PrintPageTo(p, print.rect(), dpi, dpi);
    }
    const QRect printed = inkBox(print);
    const double k = double(print.width()) / doc.PageBitmap().width();
    // Within one screen pixel of the page at 100 %, scaled to the device.
    EXPECT_NEAR(printed.left(), at100.left() * k, k);
    EXPECT_NEAR(printed.top(), at100.top() * k, k);
    EXPECT_NEAR(printed.right(), (at100.right() + 1) * k, 2 * k);
    EXPECT_NEAR(printed.bottom(), (at100.bottom() + 1) * k, 2 * k);
}

namespace {

// Two records of three columns: value (r, c) is "<name> r.c".
class TwoRecords : public TRecordSource {
public:
    int RecordCount() const override { return 2; }
    int LineCount(int r) const override { return r >= 0 && r < 2 ? 1 : -1; }
    QString Value(int r, int l, int c) const override {
        if (r < 0 || r >= 2 || l != 0 || c < 0 || c > 2) return {};
        return QStringLiteral("値%1%2").arg(r).arg(c);
    }
    QString Key(int r) const override { return QString::number(r); }
};

} // namespace

// The record browser: the page draws a record's values in its fields, and
// going back to the names gives the very page it had; the fields and the
// document are never changed by it.
TEST(DocumentRender, AShownRecordIsDrawnButNeverWrittenIntoTheFields) {
    DocumentCore doc;
    a4(doc);
    auto made = std::make_unique<TPriField>();
    TPriField& field = *made;
    field.SetCategoryNum(1);
    field.SetCategoryName(QStringLiteral("氏名"));
    field.SetFieldState(fsText);
    field.SetSameFSize(24);
    field.SetMmLeft(100);
    field.SetMmTop(100);
    field.SetMmWidth(1200);
    field.SetMmHeight(200);
    doc.AppendObject(std::move(made));
    doc.FitToView(0, 0, 1000, 1400);
    doc.RenderPage(nullptr, true);
    const QImage names = doc.PageBitmap().copy();
    QByteArray before;
    ASSERT_TRUE(doc.SaveToBytes(before, 0));

    auto records = std::make_shared<TwoRecords>();
    std::vector<QImage> shown;
    for (int record : {0, 1}) {
        doc.ShowRecord(records, record);
        EXPECT_EQ(doc.ShownRecord(), record);
        doc.RenderPage(nullptr, true);
        shown.push_back(doc.PageBitmap().copy());
        EXPECT_EQ(field.DataString(), QStringLiteral("氏名"));
    }
    EXPECT_NE(shown[0], names);
    EXPECT_NE(shown[1], shown[0]);
    // Only the field's frame changes: the value stands where the name was.
    QRect changed;
    for (int y = 0; y < names.height(); ++y)
        for (int x = 0; x < names.width(); ++x)
            if (shown[1].pixel(x, y) != names.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    EXPECT_TRUE(field.BoundsRect().contains(changed));
    EXPECT_FALSE(changed.isEmpty());

    // A record outside the source shows the names.
    doc.ShowRecord(records, 2);
    EXPECT_EQ(doc.ShownRecord(), -1);
    doc.ShowRecord(nullptr, -1);
    doc.RenderPage(nullptr, true);
    EXPECT_EQ(doc.PageBitmap(), names);
    QByteArray after;
    ASSERT_TRUE(doc.SaveToBytes(after, 0));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(doc.IsModified());

    // Reading a document shows its names.
    doc.ShowRecord(records, 1);
    ASSERT_TRUE(doc.LoadFromBytes(before, 0));
    EXPECT_EQ(doc.ShownRecord(), -1);
}

// A sender field on the page shows the sender the program lends, with or
// without a record shown, exactly as a field showing the same text from a
// record; a sender the user has not set leaves the field's name, and the
// field itself never takes the value.
TEST(DocumentRender, SenderFieldsShowTheLentSenderAsARecordsValueWouldShow) {
    auto page = [](int category, const QString& name, const TSenderLookup& lookup,
                   std::shared_ptr<const TRecordSource> records, int record) {
        DocumentCore doc;
        a4(doc);
        doc.SetSenderLookup(lookup);
        auto made = std::make_unique<TPriField>();
        made->SetCategoryNum(category);
        made->SetCategoryName(name);
        made->SetSameFSize(24);
        made->SetMmLeft(100);
        made->SetMmTop(100);
        made->SetMmWidth(1200);
        made->SetMmHeight(200);
        TPriField& field = static_cast<TPriField&>(*doc.AppendObject(std::move(made)));
        doc.FitToView(0, 0, 1000, 1400);
        doc.ShowRecord(std::move(records), record);
        doc.RenderPage(nullptr, true);
        EXPECT_EQ(field.DataString(), name);
        return doc.PageBitmap().copy();
    };
    const TSenderLookup lookup = [](int category) {
        return category == sender::kAddress1 ? QStringLiteral("値01") : QString();
    };
    auto records = std::make_shared<TwoRecords>();
    // Column 1 of record 0 reads 「値01」, the sender's address the same.
    const QImage fromRecord = page(1, QStringLiteral("氏名"), {}, records, 0);
    const QImage senderAlone =
        page(sender::kAddress1, QStringLiteral("差出人住所1"), lookup, nullptr, -1);
    const QImage senderWithRecord =
        page(sender::kAddress1, QStringLiteral("差出人住所1"), lookup, records, 1);
    EXPECT_EQ(senderAlone, fromRecord);
    EXPECT_EQ(senderWithRecord, fromRecord);
    // Not set: the name, as a field shows it without a record.
    const QImage unset = page(sender::kPhone, QStringLiteral("差出人電話"), lookup, nullptr, -1);
    const QImage named = page(1, QStringLiteral("差出人電話"), {}, nullptr, -1);
    EXPECT_EQ(unset, named);
    EXPECT_NE(unset, senderAlone);
}
