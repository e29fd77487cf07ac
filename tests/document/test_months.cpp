// A run of months from one design: pages moved on month by month, and the
// pictures marked monthly kept in the block after the end marker.

#include "DocFixture.h"

#include "document/DocumentInfo.h"
#include "document/MonthSeries.h"
#include "document/TextSettingsBlock.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray saved(DocumentCore& doc) {
    QByteArray bytes;
    EXPECT_TRUE(doc.SaveToBytes(bytes, 0, 6)) << doc.lastError().toStdString();
    return bytes;
}

std::string infoOf(const DocumentCore& doc) {
    return QJsonDocument(documentInfo(doc, 6, 0)).toJson().toStdString();
}

TPriField& addLabel(DocumentCore& doc, int category, const QString& text) {
    auto f = std::make_unique<TPriField>();
    f->SetMmWidth(300);
    f->SetMmHeight(100);
    f->SetCategoryNum(category);
    f->SetCategoryName(text);
    return static_cast<TPriField&>(*doc.AppendObject(std::move(f)));
}

TPriCarendar& addCalendar(DocumentCore& doc, int year, int month) {
    auto c = std::make_unique<TPriCarendar>();
    c->SetMmWidth(1000);
    c->SetMmHeight(700);
    c->SetYear(year);
    c->SetMonth(month);
    return static_cast<TPriCarendar&>(*doc.AppendObject(std::move(c)));
}

TPriImage& addPicture(DocumentCore& doc) {
    auto p = std::make_unique<TPriImage>();
    p->SetMmWidth(800);
    p->SetMmHeight(600);
    p->SetBltBmp(gradientPicture(8, 6));
    p->SetBaseBmp(gradientPicture(8, 6));
    p->SetImageType(imPng);
    return static_cast<TPriImage&>(*doc.AppendObject(std::move(p)));
}

// An A5 page: a picture, a calendar of November 2027 and one of the month
// after, a month label, a year label and a plain field that merely starts
// with digits.
void fillYear(DocumentCore& doc) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetScreenVec(1);
    p.SetXSize(1480);
    p.SetYSize(2100);
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(1480);
    p.SetYObjSize(2100);
    addPicture(doc);
    addCalendar(doc, 2027, 11);
    addCalendar(doc, 2027, 12);
    addLabel(doc, TPriField::kMonthCategory, QStringLiteral("11月"));
    addLabel(doc, TPriField::kYearCategory, QStringLiteral("2027年"));
    addLabel(doc, 0, QStringLiteral("12番地"));
}

template <typename T>
T* at(DocumentCore& doc, size_t i) {
    return dynamic_cast<T*>(doc.ObjectList().at(i).get());
}

void writePicture(const QString& path, QRgb colour) {
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(path));
}

} // namespace

TEST(MonthSeries, EachPageMovesCalendarsAndLabelsOnAndLeavesTheDocumentAlone) {
    DocumentCore doc;
    fillYear(doc);
    EXPECT_EQ(months::firstMonthIndex(doc), 2027 * 12 + 10);
    const std::string before = infoOf(doc);
    const struct {
        int n;
        int year1, month1, year2, month2;
        const char *month, *year;
    } cases[] = {
        {0, 2027, 11, 2027, 12, "11月", "2027年"},
        {1, 2027, 12, 2028, 1, "12月", "2027年"},
        {2, 2028, 1, 2028, 2, "1月", "2028年"},
        {13, 2028, 12, 2029, 1, "12月", "2028年"},
        {14, 2029, 1, 2029, 2, "1月", "2029年"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        auto page = months::page(doc, c.n);
        EXPECT_EQ(at<TPriCarendar>(*page, 1)->Year(), c.year1);
        EXPECT_EQ(at<TPriCarendar>(*page, 1)->Month(), c.month1);
        EXPECT_EQ(at<TPriCarendar>(*page, 2)->Year(), c.year2);
        EXPECT_EQ(at<TPriCarendar>(*page, 2)->Month(), c.month2);
        EXPECT_EQ(at<TPriField>(*page, 3)->CategoryName(), QString::fromUtf8(c.month));
        EXPECT_EQ(at<TPriField>(*page, 4)->CategoryName(), QString::fromUtf8(c.year));
        EXPECT_EQ(at<TPriField>(*page, 5)->CategoryName(), QStringLiteral("12番地"));
    }
    EXPECT_EQ(infoOf(doc), before);
}

TEST(MonthSeries, EachMonthShowsItsOwnHolidays) {
    DocumentCore doc;
    fillYear(doc);
    at<TPriCarendar>(doc, 1)->SetYear(2027);
    at<TPriCarendar>(doc, 1)->SetMonth(1);
    at<TPriCarendar>(doc, 1)->LoadHolidays(applicationFolder() + "HolidayList/holiday.dat");
    ASSERT_TRUE(at<TPriCarendar>(doc, 1)->Holidays().IsHoliday(2027, 1, 1));
    // 成人の日 2027-01-11, 建国記念の日 02-11, 春分の日 03-21, 海の日 07-19,
    // 文化の日 11-03; a day that is none in the month before.
    const struct {
        int n, day;
    } holidays[] = {{0, 11}, {1, 11}, {2, 21}, {6, 19}, {10, 3}};
    for (const auto& h : holidays) {
        auto page = months::page(doc, h.n);
        const TPriCarendar* c = at<TPriCarendar>(*page, 1);
        EXPECT_EQ(c->Month(), h.n + 1);
        EXPECT_TRUE(c->Holidays().IsHoliday(c->Year(), c->Month(), h.day)) << h.n;
        EXPECT_FALSE(c->Holidays().IsHoliday(c->Year(), c->Month(), 12)) << h.n;
        // The grid of days is that of the page's own month, the first
        // page's too.
        EXPECT_EQ(c->DaysInMonth(), QDate(c->Year(), c->Month(), 1).daysInMonth()) << h.n;
        TPriCarendar fresh;
        fresh.SetYear(c->Year());
        fresh.SetMonth(c->Month());
        EXPECT_EQ(c->FirstDayIndex(), fresh.FirstDayIndex()) << h.n;
    }
}

TEST(MonthSeries, PageNShowsTheNthListedOrNumberedPicture) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    writePicture(folder + "/01.png", qRgb(255, 0, 0));
    writePicture(folder + "/photo-2.png", qRgb(0, 255, 0));
    writePicture(folder + "/12.png", qRgb(0, 0, 255));
    writePicture(folder + "/2024.png", qRgb(9, 9, 9)); // a year, not page 2024
    QFile(folder + "/3.txt").open(QIODevice::WriteOnly);
    writePicture(dir.filePath("listed.png"), qRgb(10, 20, 30));

    DocumentCore doc;
    fillYear(doc);
    TPriImage& picture = *at<TPriImage>(doc, 0);
    EXPECT_EQ(months::pictureFile(picture, 0), QString()); // not marked
    picture.SetMonthlyCheck(true);
    picture.SetMonthlyFolder(folder);
    EXPECT_EQ(months::pictureFile(picture, 0), folder + "/01.png");
    EXPECT_EQ(months::pictureFile(picture, 1), folder + "/photo-2.png");
    EXPECT_EQ(months::pictureFile(picture, 2), QString());
    EXPECT_EQ(months::pictureFile(picture, 11), folder + "/12.png");
    // Listed files come first; the folder fills in after them.
    picture.SetMonthlyPictures({dir.filePath("listed.png")});
    EXPECT_EQ(months::pictureFile(picture, 0), dir.filePath("listed.png"));
    EXPECT_EQ(months::pictureFile(picture, 1), folder + "/photo-2.png");

    auto first = months::page(doc, 0);
    EXPECT_EQ(at<TPriImage>(*first, 0)->BltBmp().pixel(3, 3), qRgb(10, 20, 30));
    auto third = months::page(doc, 2);
    // No third picture: the object's own one stays.
    EXPECT_EQ(at<TPriImage>(*third, 0)->BltBmp(), picture.BltBmp());
    auto twelfth = months::page(doc, 11);
    EXPECT_EQ(at<TPriImage>(*twelfth, 0)->BltBmp().pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(picture.BltBmp(), gradientPicture(8, 6).convertToFormat(picture.BltBmp().format()));

    // A listed file that is gone stops the run with its name.
    picture.SetMonthlyPictures({dir.filePath("gone.png")});
    QString why;
    EXPECT_FALSE(months::checkPictures(doc, 1, &why));
    EXPECT_TRUE(why.contains("gone.png")) << why.toStdString();
    EXPECT_THROW(months::page(doc, 0), Exception);
    EXPECT_TRUE(months::checkPictures(doc, 0, &why));
}

TEST(MonthlyPicturesBlock, TheMarkAndListComeBackAndFollowTheTextBlock) {
    DocumentCore plainDoc, marked;
    fillYear(plainDoc);
    fillYear(marked);
    const QByteArray plain = saved(plainDoc);
    TPriImage& p = *at<TPriImage>(marked, 0);
    p.SetMonthlyCheck(true);
    p.SetMonthlyFolder(QStringLiteral("/home/u/写真/2027"));
    // A name CP932 cannot write survives: the block keeps UTF-8.
    p.SetMonthlyPictures({QStringLiteral("/home/u/a.jpg"), QStringLiteral("/home/u/😀 ô.png")});
    auto label = std::make_unique<TPriLabel>();
    label->SetKinsokuCheck(true);
    marked.AppendObject(std::move(label));
    const QByteArray bytes = saved(marked);

    DocumentCore loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
    const TPriImage& q = *at<TPriImage>(loaded, 0);
    EXPECT_TRUE(q.MonthlyCheck());
    EXPECT_EQ(q.MonthlyFolder(), p.MonthlyFolder());
    EXPECT_EQ(q.MonthlyPictures(), p.MonthlyPictures());
    EXPECT_TRUE(at<TPriLabel>(loaded, 6)->KinsokuCheck());
    EXPECT_EQ(saved(loaded), bytes);

    // The text block comes first, so a reader that knows only that one
    // finds it where it always was.
    const qsizetype end = bytes.indexOf(QByteArray("VLTX"));
    ASSERT_GT(end, 0);
    EXPECT_LT(end, bytes.indexOf(QByteArray("VLMP")));
    // Without the mark the file has no block of ours at all.
    EXPECT_FALSE(plain.contains("VLMP"));
    EXPECT_FALSE(plain.contains("VLTX"));
    DocumentCore again;
    ASSERT_TRUE(again.LoadFromBytes(plain, 0));
    EXPECT_EQ(saved(again), plain);
}

TEST(MonthlyPicturesBlock, AFieldsDecimalOptionsAndTheMonthlyListTravelTogether) {
    DocumentCore doc;
    fillYear(doc);
    TPriField& field = *at<TPriField>(doc, 5);
    field.FieldPStyle().DecimalZeroAddCheck = true;
    TPriImage& p = *at<TPriImage>(doc, 0);
    p.SetMonthlyCheck(true);
    p.SetMonthlyPictures({QStringLiteral("/photos/1.jpg"), QStringLiteral("/photos/2.jpg")});
    const QByteArray bytes = saved(doc);
    // The text block, carrying the decimal options in a section, comes
    // before the pictures' block.
    ASSERT_GT(bytes.indexOf(QByteArray("VLTX")), 0);
    EXPECT_LT(bytes.indexOf(QByteArray("VLTX")), bytes.indexOf(QByteArray("VLMP")));

    DocumentCore loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
    EXPECT_TRUE(at<TPriField>(loaded, 5)->FieldPStyle().DecimalZeroAddCheck);
    EXPECT_FALSE(at<TPriField>(loaded, 5)->FieldPStyle().DecimalDeleteCheck);
    EXPECT_TRUE(at<TPriImage>(loaded, 0)->MonthlyCheck());
    EXPECT_EQ(at<TPriImage>(loaded, 0)->MonthlyPictures(), p.MonthlyPictures());
    EXPECT_EQ(saved(loaded), bytes);
}

TEST(MonthlyPicturesBlock, AReaderThatStopsAtTheEndMarkerOpensThePictureAsBefore) {
    DocumentCore plainDoc, marked;
    fillYear(plainDoc);
    fillYear(marked);
    at<TPriImage>(marked, 0)->SetMonthlyCheck(true);
    at<TPriImage>(marked, 0)->SetMonthlyPictures({QStringLiteral("a.jpg")});
    const QByteArray plain = saved(plainDoc);
    const QByteArray bytes = saved(marked);
    ASSERT_GT(bytes.size(), plain.size());
    EXPECT_EQ(bytes.left(plain.size()), plain);
    BinaryReader tail(QByteArrayView(bytes).sliced(plain.size()));
    EXPECT_EQ(tail.readI32(), textsettings::kMonthlyTag);
}

TEST(MonthlyPicturesBlock, ADamagedBlockIsRefusedAndALaterVersionSkipped) {
    DocumentCore source;
    fillYear(source);
    const QByteArray plain = saved(source);
    auto name = [](BinaryWriter& w, const QByteArray& bytes) {
        w.writeI32(int32_t(bytes.size()));
        w.writeBytes(bytes);
    };
    struct Entry {
        int32_t list, index;
        QByteArray folder;
        int32_t files;
        QByteArray file;
    };
    auto block = [&](int32_t version, std::vector<Entry> entries, int32_t count = -1) {
        BinaryWriter body;
        body.writeI32(count >= 0 ? count : int32_t(entries.size()));
        for (const Entry& e : entries) {
            body.writeI32(e.list);
            body.writeI32(e.index);
            name(body, e.folder);
            body.writeI32(e.files);
            for (int32_t i = 0; i < e.files; ++i) name(body, e.file);
        }
        BinaryWriter w;
        w.writeI32(textsettings::kMonthlyTag);
        w.writeI32(version);
        w.writeI64(body.size());
        w.writeBytes(body.buffer());
        return w.take();
    };
    struct Case {
        const char* what;
        QByteArray block;
        bool accepted;
    } cases[] = {
        {"a good entry", block(1, {{0, 0, "dir", 2, "a.png"}}), true},
        {"a later version", block(2, {{9, 9, "", 0, ""}}), true},
        {"a calendar named as a picture", block(1, {{0, 1, "", 0, ""}}), false},
        {"an index past the list", block(1, {{0, 40, "", 0, ""}}), false},
        {"the back list without objects", block(1, {{1, 0, "", 0, ""}}), false},
        {"more pictures than two years", block(1, {{0, 0, "", 25, "a.png"}}), false},
        {"a name that is not UTF-8", block(1, {{0, 0, "\xFF\xFE", 0, ""}}), false},
        {"a count the block cannot hold", block(1, {{0, 0, "", 0, ""}}, 1 << 28), false},
        {"a block cut short", block(1, {{0, 0, "dir", 1, "a.png"}}).chopped(2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillYear(doc);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(plain + c.block, 0), c.accepted) << doc.lastError().toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(doc.lastError().contains("block")) << doc.lastError().toStdString();
            EXPECT_EQ(infoOf(doc), before);
        }
    }
    DocumentCore good;
    ASSERT_TRUE(good.LoadFromBytes(plain + cases[0].block, 0));
    EXPECT_EQ(at<TPriImage>(good, 0)->MonthlyPictures(), (QStringList{"a.png", "a.png"}));
    DocumentCore later;
    ASSERT_TRUE(later.LoadFromBytes(plain + cases[1].block, 0));
    EXPECT_FALSE(at<TPriImage>(later, 0)->MonthlyCheck());
}
