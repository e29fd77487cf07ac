// Document files built byte by byte from the record layouts, not by our
// writer: each is read, every named property is checked, and saving it
// again must give the same bytes. A field order changed in both the reader
// and the writer passes a round trip but fails here.

#include "document/DocumentCore.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Little-endian fields as the file lays them out.
class Bytes {
public:
    Bytes& i32(qint64 v) {
        for (int i = 0; i < 4; ++i) b_.append(char((quint64(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& i16(qint64 v) {
        for (int i = 0; i < 2; ++i) b_.append(char((quint64(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& i64(qint64 v) {
        for (int i = 0; i < 8; ++i) b_.append(char((quint64(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    // A colour: the 32-bit value sign-extended to 8 bytes.
    Bytes& colour(quint32 c) { return i64(qint64(qint32(c))); }
    // A string: its byte count, then the bytes (CP932) without terminator.
    Bytes& str(const QByteArray& bytes) {
        i32(bytes.size());
        b_.append(bytes);
        return *this;
    }
    Bytes& raw(const QByteArray& bytes) {
        b_.append(bytes);
        return *this;
    }
    const QByteArray& bytes() const { return b_; }

private:
    QByteArray b_;
};

// "ＭＳ 明朝" and "春" in CP932, spelled out.
const QByteArray kMincho("\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", 9);
const QByteArray kSpring("\x8f\x74", 2);
// "直接", "年", "円" and "明細".
const QByteArray kDirect("\x92\xbc\x90\xda", 4);
const QByteArray kYear("\x94\x4e", 2);
const QByteArray kYen("\x89\x7e", 2);
const QByteArray kDetail("\x96\xbe\x8d\xd7", 4);

// The head every record starts with: paper rectangle and three flags.
Bytes head(int left, int top, int width, int height, int print, int lock, int transparent) {
    Bytes b;
    b.i32(left).i32(top).i32(width).i32(height).i32(print).i32(lock).i32(transparent);
    return b;
}

struct Record {
    int kind;
    QByteArray body;
};

// A whole document of the given version: an A4 single page with distinct
// values in every paper field, no backgrounds, the records on the front.
QByteArray document(int version, const std::vector<Record>& front, bool extraBlock = false) {
    Bytes b;
    b.i32(65489).i32(version).i32(0);
    // CateGoryNum, SmallCategory, PaperVec, ScreenVec, XSize, YSize,
    // LeftSpace, TopSpace, RightSpace, BottomSpace, XSpace, YSpace,
    // XCount, YCount, XObjSize, YObjSize
    for (int v : {7, 3, 1, 1, 2100, 2970, 11, 12, 13, 14, 21, 22, 1, 1, 2100, 2970}) b.i32(v);
    if (version >= 3) {
        b.i32(extraBlock ? 1 : 0);
        if (extraBlock) b.raw(QByteArray(8, 'x')).i64(5).raw("skip!");
    }
    b.i32(4);                                        // PrintMode
    b.str("main.csv").str(QByteArray("\x8f\x74.tab", 6)); // record file names
    b.i32(0);                                        // no front background
    b.i32(int(front.size()));
    for (const Record& r : front) b.i32(r.kind).i64(r.body.size()).raw(r.body);
    b.i32(65518);
    b.i32(0); // no back background
    b.i32(0); // no back records
    b.i32(65491);
    return b.bytes();
}

class FileLayout : public ::testing::Test {
protected:
    // Writes the bytes, reads them as a document and checks the paper and
    // the document's own fields.
    void load(const QByteArray& bytes) {
        const QString path = dir_.filePath("fixture.tda");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(doc_->LoadTempLateFile(path, 0));
        const TPriPaper& p = doc_->PrintPaper();
        const int paper[] = {p.CateGoryNum(), p.SmallCategory(), p.PaperVec(),  p.ScreenVec(),
                             p.XSize(),       p.YSize(),         p.LeftSpace(), p.TopSpace(),
                             p.RightSpace(),  p.BottomSpace(),   p.XSpace(),    p.YSpace(),
                             p.XCount(),      p.YCount(),        p.XObjSize(),  p.YObjSize()};
        const int expected[] = {7, 3, 1, 1, 2100, 2970, 11, 12, 13, 14, 21, 22, 1, 1, 2100, 2970};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(paper[i], expected[i]) << "paper field " << i + 1;
        EXPECT_EQ(doc_->PrintMode(), 4);
        EXPECT_EQ(doc_->RecordMainFile(), QStringLiteral("main.csv"));
        EXPECT_EQ(doc_->RecordMeisaiFile(), QStringLiteral("春.tab"));
    }
    // Saves the document and returns the file's bytes.
    QByteArray saved() {
        const QString path = dir_.filePath("saved.tda");
        EXPECT_TRUE(doc_->SaveTempLateFile(path, 0));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    template <class T> T* object(size_t i) {
        EXPECT_GT(doc_->ObjectList().size(), i);
        if (doc_->ObjectList().size() <= i) return nullptr;
        auto* o = dynamic_cast<T*>(doc_->ObjectList()[i].get());
        EXPECT_NE(o, nullptr) << "record " << i << " is of another kind";
        return o;
    }

    QTemporaryDir dir_;
    std::unique_ptr<DocumentCore> doc_ = std::make_unique<DocumentCore>();
};

QByteArray calendarBody() {
    Bytes b = head(150, 260, 1700, 900, 1, 0, 1);
    b.i32(2027).i32(4);                          // Year, Month
    b.colour(0x00010203).colour(0x000000F1);    // DayColor, SunColor
    b.colour(0x00F20000).colour(0x0000F300);    // SatColor, HoliColor
    b.str(kMincho).i32(18).i32(1);               // FontName, SameFSize, BeDayBltCheck
    b.i32(1).i32(3).i32(0).i32(0);               // CarenType caSide, CarenMonth cm6, sySun, sc5
    b.i32(2).i32(1).i32(0);                      // SidePos psRight, LongPos tlCenter, GridCheck
    b.colour(0x00A1A1A1).colour(0x00A2A2FF).colour(0x00FFA3A3).colour(0x00A4FFA4); // set 1
    b.colour(0x00B1B1B1).colour(0x00B2B2FF).colour(0x00FFB3B3).colour(0x02B4FFB4); // set 2
    return b.bytes();
}

TEST_F(FileLayout, ACalendarRecordReadsEveryFieldInItsPlace) {
    const QByteArray file = document(6, {{6, calendarBody()}});
    load(file);
    auto* c = object<TPriCarendar>(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(QRect(c->MmLeft(), c->MmTop(), c->MmWidth(), c->MmHeight()), QRect(150, 260, 1700, 900));
    EXPECT_TRUE(c->PrintCheck());
    EXPECT_FALSE(c->LockCheck());
    EXPECT_TRUE(c->TransParent());
    EXPECT_EQ(c->Year(), 2027);
    EXPECT_EQ(c->Month(), 4);
    EXPECT_EQ(c->DayColor(), 0x00010203u);
    EXPECT_EQ(c->SunColor(), 0x000000F1u);
    EXPECT_EQ(c->SatColor(), 0x00F20000u);
    EXPECT_EQ(c->HoliColor(), 0x0000F300u);
    EXPECT_EQ(c->FontName(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(c->SameFSize(), 18);
    EXPECT_TRUE(c->BeDayBltCheck());
    EXPECT_EQ(c->CarenType(), caSide);
    EXPECT_EQ(c->CarenMonth(), cm6);
    EXPECT_EQ(c->StartYoubi(), sySun);
    EXPECT_EQ(c->StepCount(), sc5);
    EXPECT_EQ(c->SidePos(), psRight);
    EXPECT_EQ(c->LongPos(), tlCenter);
    EXPECT_FALSE(c->GridCheck());
    const TColor backs[2][4] = {{0x00A1A1A1, 0x00A2A2FF, 0x00FFA3A3, 0x00A4FFA4},
                                {0x00B1B1B1, 0x00B2B2FF, 0x00FFB3B3, 0x02B4FFB4}};
    for (int set = 0; set < 2; ++set) {
        EXPECT_EQ(c->DaybackColor(set), backs[set][0]) << set;
        EXPECT_EQ(c->SunbackColor(set), backs[set][1]) << set;
        EXPECT_EQ(c->SatbackColor(set), backs[set][2]) << set;
        EXPECT_EQ(c->HolibackColor(set), backs[set][3]) << set;
    }
    EXPECT_EQ(saved(), file);
}

QByteArray shapeBody(int version, int lock) {
    Bytes b = head(300, 400, 500, 250, 0, lock, 0);
    b.i32(2);                                  // Shape: RoundRect
    b.colour(0x00AABBCC).i32(2).i32(3);       // pen colour, style psDot, SamePSize
    b.colour(0x80000005).i32(6);              // brush colour (a system colour), bsCross
    if (version >= 5) b.i32(25);               // RoundNum
    return b.bytes();
}

QByteArray lineBody() {
    Bytes b = head(100, 120, 800, 300, 1, 1, 0);
    b.i32(4).i32(5).i32(307).i32(118);         // start x, y, end x, y
    b.colour(0x00123456).i32(1).i32(4);       // pen colour, psDash, SamePSize
    return b.bytes();
}

QByteArray textBody(int angle, const QByteArray& text) {
    Bytes b = head(50, 60, 700, 200, 1, 0, 0);
    b.i32(3).i32(angle);                        // CharSpace, BltAngle
    b.i32(2).i32(1);                            // LongPos tlBottom, SidePos psCenter
    b.str(kMincho).i32(3).i32(14);             // font name, bold and italic, SameFSize
    b.colour(0x00112233).colour(0x00445566);   // font colour, background colour
    b.str(text).i32(1);                         // DataString, SmallCheck
    return b.bytes();
}

// Shapes gained their corner size in version 5; older files give the
// default corner and are saved in today's form.
TEST_F(FileLayout, ShapeRecordsOfEachVersionReadEveryField) {
    struct Case {
        int version, roundNum;
    } cases[] = {{6, 25}, {5, 25}, {4, 10}, {2, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        doc_ = std::make_unique<DocumentCore>();
        load(document(k.version, {{3, shapeBody(k.version, 1)}}));
        auto* s = object<TPriShape>(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(QRect(s->MmLeft(), s->MmTop(), s->MmWidth(), s->MmHeight()), QRect(300, 400, 500, 250));
        EXPECT_FALSE(s->PrintCheck());
        EXPECT_TRUE(s->LockCheck());
        EXPECT_FALSE(s->TransParent());
        EXPECT_EQ(s->Shape(), RoundRect);
        EXPECT_EQ(s->Pen().Color, 0x00AABBCCu);
        EXPECT_EQ(s->Pen().Style, psDot);
        EXPECT_EQ(s->SamePSize(), 3);
        EXPECT_EQ(s->Brush().Color, 0x80000005u);
        EXPECT_EQ(s->Brush().Style, bsCross);
        EXPECT_EQ(s->RoundNum(), k.roundNum);
        Bytes today = head(300, 400, 500, 250, 0, 1, 0);
        today.i32(2).colour(0x00AABBCC).i32(2).i32(3).colour(0x80000005).i32(6).i32(k.roundNum);
        EXPECT_EQ(saved(), document(6, {{3, today.bytes()}}));
    }
}

TEST_F(FileLayout, LineAndTextRecordsReadEveryField) {
    const QByteArray file = document(6, {{4, lineBody()},
                                         {0, textBody(900, kSpring)},
                                         {0, textBody(1800, QByteArray("a\r\nb"))}});
    load(file);
    auto* line = object<TPriLine>(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(QRect(line->MmLeft(), line->MmTop(), line->MmWidth(), line->MmHeight()),
              QRect(100, 120, 800, 300));
    EXPECT_TRUE(line->PrintCheck());
    EXPECT_TRUE(line->LockCheck());
    EXPECT_EQ(line->StartPoint(), QPoint(4, 5));
    EXPECT_EQ(line->EndPoint(), QPoint(307, 118));
    EXPECT_EQ(line->Pen().Color, 0x00123456u);
    EXPECT_EQ(line->Pen().Style, psDash);
    EXPECT_EQ(line->SamePSize(), 4);

    for (size_t i : {size_t(1), size_t(2)}) {
        SCOPED_TRACE(i);
        auto* t = object<TPriLabel>(i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(QRect(t->MmLeft(), t->MmTop(), t->MmWidth(), t->MmHeight()), QRect(50, 60, 700, 200));
        EXPECT_EQ(t->CharSpace(), 3);
        EXPECT_EQ(t->LongPos(), tlBottom);
        EXPECT_EQ(t->SidePos(), psCenter);
        EXPECT_EQ(t->Font().Name, QStringLiteral("ＭＳ 明朝"));
        EXPECT_TRUE(t->Font().Bold);
        EXPECT_TRUE(t->Font().Italic);
        EXPECT_EQ(t->SameFSize(), 14);
        EXPECT_EQ(t->Font().Color, 0x00112233u);
        EXPECT_EQ(t->Color(), 0x00445566u);
        EXPECT_TRUE(t->SmallCheck());
    }
    // The writing direction is not stored in this version: it follows the angle.
    EXPECT_EQ(object<TPriLabel>(1)->BltAngle(), 900);
    EXPECT_EQ(object<TPriLabel>(1)->FontAngle(), faLong);
    EXPECT_EQ(object<TPriLabel>(1)->DataString(), QStringLiteral("春"));
    EXPECT_EQ(object<TPriLabel>(2)->BltAngle(), 1800);
    EXPECT_EQ(object<TPriLabel>(2)->FontAngle(), faSide);
    EXPECT_EQ(object<TPriLabel>(2)->DataString(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(saved(), file);
}

// Versions 1 and 2 have no extra-block flag after the paper; from version 3
// a flagged block is skipped whole, and the writer never writes one.
TEST_F(FileLayout, TheExtraBlockIsReadOnlyFromVersionThreeAndNeverWritten) {
    struct Case {
        int version;
        bool extra;
    } cases[] = {{1, false}, {2, false}, {3, true}, {6, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        doc_ = std::make_unique<DocumentCore>();
        load(document(k.version, {{6, calendarBody()}}, k.extra));
        ASSERT_EQ(doc_->ObjectList().size(), 1u);
        EXPECT_EQ(object<TPriCarendar>(0)->Year(), 2027);
        EXPECT_EQ(saved(), document(6, {{6, calendarBody()}}));
    }
}

// --- image, field and portal records ---

// The picture of the image fixtures, top row first.
const QRgb kPixels[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                            {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(10, 20, 30)}};

// The same picture as a 24-bit BMP file, spelled out: file header, the
// 40-byte info header (no compression, no size of the pixel data, no
// resolution, no colour table), then the rows bottom-up, each padded to
// four bytes.
QByteArray bmp3x2() {
    Bytes b;
    b.raw("BM").i32(54 + 2 * 12).i16(0).i16(0).i32(54);
    b.i32(40).i32(3).i32(2).i16(1).i16(24).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    for (int row = 1; row >= 0; --row) {
        for (QRgb c : kPixels[row])
            b.raw(QByteArray(1, char(qBlue(c))))
                .raw(QByteArray(1, char(qGreen(c))))
                .raw(QByteArray(1, char(qRed(c))));
        b.raw(QByteArray(3, '\0'));
    }
    return b.bytes();
}

void expectPixels(const QImage& image) {
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, kPixels[y][x] & 0xFFFFFF) << x << "," << y;
}

// An image record of the given version: the flags, the picture type from
// version 6, the picture, the key colour from version 4 and the edit values
// from version 5.
QByteArray imageBody(int version, int type, const QByteArray& picture) {
    Bytes b = head(120, 340, 560, 780, 1, 0, 1);
    b.i32(1).i32(0).i32(1); // center, Proportional, Stretch
    if (version >= 6) b.i32(type);
    b.i64(picture.size()).raw(picture);
    if (version >= 4) b.colour(0x00C0FFEE);
    if (version >= 5) {
        b.i32(3).i32(-20).i32(15).i32(7);  // TurnNum, RedNum, GreenNum, BlueNum
        b.i32(1).i32(0);                   // SideReverse, LongReverse
        b.i32(11).i32(12).i32(13).i32(14); // the four further values
    }
    return b.bytes();
}

// The key colour came in version 4 and the edit values in version 5; the
// picture type in version 6 (older files hold BMP). Whatever the version,
// saving writes today's record with the values read or their defaults.
TEST_F(FileLayout, ImageRecordsOfEachVersionReadEveryField) {
    struct Case {
        int version;
        bool colour, edits;
    } cases[] = {{6, true, true}, {5, true, true}, {4, true, false}, {2, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        doc_ = std::make_unique<DocumentCore>();
        load(document(k.version, {{1, imageBody(k.version, 0, bmp3x2())}}));
        auto* im = object<TPriImage>(0);
        ASSERT_NE(im, nullptr);
        EXPECT_EQ(QRect(im->MmLeft(), im->MmTop(), im->MmWidth(), im->MmHeight()),
                  QRect(120, 340, 560, 780));
        EXPECT_TRUE(im->PrintCheck());
        EXPECT_FALSE(im->LockCheck());
        EXPECT_TRUE(im->TransParent());
        EXPECT_TRUE(im->center());
        EXPECT_FALSE(im->Proportional());
        EXPECT_TRUE(im->Stretch());
        EXPECT_EQ(im->ImageType(), imBmp);
        expectPixels(im->BaseBmp());
        expectPixels(im->BltBmp());
        EXPECT_EQ(im->Color(), k.colour ? 0x00C0FFEEu : 0x00808080u);
        const std::array<int, 4> further =
            k.edits ? std::array<int, 4>{11, 12, 13, 14} : std::array<int, 4>{};
        EXPECT_EQ(im->TurnNum(), k.edits ? 3 : 0);
        EXPECT_EQ(im->RedNum(), k.edits ? -20 : 0);
        EXPECT_EQ(im->GreenNum(), k.edits ? 15 : 0);
        EXPECT_EQ(im->BlueNum(), k.edits ? 7 : 0);
        EXPECT_EQ(im->SideReverse(), k.edits);
        EXPECT_FALSE(im->LongReverse());
        EXPECT_EQ(im->FurtherValues(), further);
        Bytes today = head(120, 340, 560, 780, 1, 0, 1);
        today.i32(1).i32(0).i32(1).i32(0).i64(bmp3x2().size()).raw(bmp3x2());
        today.colour(k.colour ? 0x00C0FFEE : 0x00808080);
        today.i32(k.edits ? 3 : 0)
            .i32(k.edits ? -20 : 0)
            .i32(k.edits ? 15 : 0)
            .i32(k.edits ? 7 : 0);
        today.i32(k.edits ? 1 : 0).i32(0);
        for (int v : further)
            today.i32(v);
        EXPECT_EQ(saved(), document(6, {{1, today.bytes()}}));
    }
}

// A PNG record (made by Qt's own PNG writer, not ours): the type is read
// from its place and the picture decoded; saved, everything but the
// re-encoded picture is the same bytes, and the picture the same pixels.
TEST_F(FileLayout, APngImageRecordKeepsItsTypeAndPicture) {
    QImage picture(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, kPixels[y][x]);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QByteArray file = document(6, {{1, imageBody(6, 3, png)}});
    load(file);
    auto* im = object<TPriImage>(0);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->ImageType(), imPng);
    expectPixels(im->BaseBmp());
    EXPECT_EQ(im->Color(), 0x00C0FFEEu);
    EXPECT_EQ(im->BlueNum(), 7);
    const QByteArray again = saved();
    // Up to the picture: the document head, the record's kind and length,
    // the object head, three flags and the type.
    const qsizetype lengthAt = file.indexOf(png) - 8;
    ASSERT_GT(lengthAt, 0);
    const qint64 n = qFromLittleEndian<qint64>(again.constData() + lengthAt);
    ASSERT_GT(n, 0);
    ASSERT_LE(lengthAt + 8 + n, again.size());
    const QByteArray tail = file.mid(file.indexOf(png) + png.size());
    // Before the object head (44 bytes with the flags and the type) lie the
    // record's kind and its length, which now counts the new picture.
    EXPECT_EQ(again.left(lengthAt - 52), file.left(lengthAt - 52));
    EXPECT_EQ(qFromLittleEndian<qint64>(again.constData() + lengthAt - 52), 44 + 8 + n + 8 + 40);
    EXPECT_EQ(again.mid(lengthAt - 44, 44), file.mid(lengthAt - 44, 44));
    EXPECT_EQ(again.mid(lengthAt + 8 + n), tail);
    expectPixels(QImage::fromData(again.mid(lengthAt + 8, n), "PNG"));
}

// A field record: the text body with the direct text in its text field,
// then the field's own part; the mode came in version 3.
QByteArray fieldBody(int version) {
    Bytes b = head(10, 20, 300, 100, 1, 1, 0);
    b.i32(2).i32(0).i32(1).i32(2); // CharSpace, BltAngle, LongPos tlCenter, SidePos psRight
    b.str(kMincho).i32(1).i32(12); // font name, bold, SameFSize
    b.colour(0x00010203).colour(0x00F0E0D0); // font colour, background colour
    b.str(kDirect).i32(0);                   // DirectString, SmallCheck
    b.i32(-63).str(kYear).str("a.fld");      // CategoryNum, CategoryName, FileName
    b.i32(1).i32(0).i32(1).i32(3);      // ThreeDevideCheck, MinusCheck, DecimalCheck, Decimalcount
    b.i32(0).i32(1).str("#").str(kYen); // FirstAddCheck, LastAddCheck, FirstAddStr, LastAddStr
    b.i32(2).str("***");                // PageBltStyle pbLast, PageBltStr
    b.i32(2);                           // FieldState fsBarcode
    if (version >= 3) b.i32(2);         // FieldMode fmJetPrint
    return b.bytes();
}

TEST_F(FileLayout, FieldRecordsOfEachVersionReadEveryField) {
    struct Case {
        int version;
        TFieldMode mode;
    } cases[] = {{6, fmJetPrint}, {3, fmJetPrint}, {2, fmSubMode}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        doc_ = std::make_unique<DocumentCore>();
        load(document(k.version, {{2, fieldBody(k.version)}}));
        auto* f = object<TPriField>(0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(QRect(f->MmLeft(), f->MmTop(), f->MmWidth(), f->MmHeight()),
                  QRect(10, 20, 300, 100));
        EXPECT_TRUE(f->PrintCheck());
        EXPECT_TRUE(f->LockCheck());
        EXPECT_FALSE(f->TransParent());
        EXPECT_EQ(f->CharSpace(), 2);
        EXPECT_EQ(f->BltAngle(), 0);
        EXPECT_EQ(f->LongPos(), tlCenter);
        EXPECT_EQ(f->SidePos(), psRight);
        EXPECT_EQ(f->Font().Name, QStringLiteral("ＭＳ 明朝"));
        EXPECT_TRUE(f->Font().Bold);
        EXPECT_FALSE(f->Font().Italic);
        EXPECT_EQ(f->SameFSize(), 12);
        EXPECT_EQ(f->Font().Color, 0x00010203u);
        EXPECT_EQ(f->Color(), 0x00F0E0D0u);
        EXPECT_FALSE(f->SmallCheck());
        EXPECT_EQ(f->DirectString(), QStringLiteral("直接"));
        EXPECT_EQ(f->CategoryNum(), -63);
        EXPECT_EQ(f->CategoryName(), QStringLiteral("年"));
        EXPECT_EQ(f->DataString(), QStringLiteral("年")); // the page shows the column's name
        EXPECT_EQ(f->FileName(), QStringLiteral("a.fld"));
        const TFieldPlusStyle& st = f->FieldPStyle();
        EXPECT_TRUE(st.ThreeDevideCheck);
        EXPECT_FALSE(st.MinusCheck);
        EXPECT_TRUE(st.DecimalCheck);
        EXPECT_EQ(st.Decimalcount, 3);
        EXPECT_FALSE(st.FirstAddCheck);
        EXPECT_TRUE(st.LastAddCheck);
        EXPECT_EQ(st.FirstAddStr, QStringLiteral("#"));
        EXPECT_EQ(st.LastAddStr, QStringLiteral("円"));
        EXPECT_EQ(st.PageBltStyle, pbLast);
        EXPECT_EQ(st.PageBltStr, QStringLiteral("***"));
        EXPECT_FALSE(st.DecimalDeleteCheck);
        EXPECT_FALSE(st.DecimalZeroAddCheck);
        EXPECT_EQ(f->FieldState(), fsBarcode);
        EXPECT_EQ(f->FieldMode(), k.mode);
        // Saved in today's form: the old record and the mode it was given.
        EXPECT_EQ(saved(), document(6, {{2, fieldBody(2) + Bytes().i32(k.mode).bytes()}}));
    }
}

// A portal record is the same in every version.
TEST_F(FileLayout, PortalRecordsReadEveryFieldInEveryVersion) {
    Bytes b = head(100, 1500, 1800, 1000, 0, 1, 1);
    b.i32(210).i32(5).str(kDetail);     // ObjHeight, Rows, Dataname
    b.colour(0x000000FF).i32(2).i32(3); // pen colour, psDot, SamePSize
    b.colour(0x00808080).i32(6);        // brush colour, bsCross
    for (int version : {6, 4, 1}) {
        SCOPED_TRACE(version);
        doc_ = std::make_unique<DocumentCore>();
        load(document(version, {{5, b.bytes()}}));
        auto* p = object<TPriPortal>(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(QRect(p->MmLeft(), p->MmTop(), p->MmWidth(), p->MmHeight()),
                  QRect(100, 1500, 1800, 1000));
        EXPECT_FALSE(p->PrintCheck());
        EXPECT_TRUE(p->LockCheck());
        EXPECT_TRUE(p->TransParent());
        EXPECT_EQ(p->ObjHeight(), 210);
        EXPECT_EQ(p->Rows(), 5);
        EXPECT_EQ(p->Dataname(), QStringLiteral("明細"));
        EXPECT_EQ(p->Pen().Color, 0x000000FFu);
        EXPECT_EQ(p->Pen().Style, psDot);
        EXPECT_EQ(p->SamePSize(), 3);
        EXPECT_EQ(p->Brush().Color, 0x00808080u);
        EXPECT_EQ(p->Brush().Style, bsCross);
        EXPECT_EQ(saved(), document(6, {{5, b.bytes()}}));
    }
}

} // namespace
