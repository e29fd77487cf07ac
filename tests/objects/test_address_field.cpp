// Fields on the address side of a postcard as they lay out a record's
// value: names spread and lined up under each other with their own 様,
// addresses shrunk before anything is cut, the cut marked.

#include "objects/PriField.h"
#include "objects/TextMeasure.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Page {
    QImage bitmap{400, 600, QImage::Format_RGB32};
};

// A vertical field at (mmLeft, 0) of mmW x mmH tenths of a millimetre.
std::unique_ptr<TPriField> field(Page& page, TAddressRole role, int mmLeft, int mmW, int mmH,
                                 int points) {
    auto f = std::make_unique<TPriField>();
    f->SetBackImage(&page.bitmap);
    f->SetMmLeft(mmLeft);
    f->SetMmTop(100);
    f->SetMmWidth(mmW);
    f->SetMmHeight(mmH);
    f->SetSameFSize(points);
    TFont font;
    font.Name = QStringLiteral("ＭＳ 明朝");
    f->SetFont(font);
    f->SetFontAngle(faLong);
    f->SetAddressRole(role);
    return f;
}

void show(TPriField& f, const TAddressRecord& record, const QString& value) {
    f.SetAddressRecord(record);
    f.SetRecordText(value, 1, 1);
    f.MmToScreen(QSize(400, 600), QSize(400, 600), 96);
}

// The placed characters of a field, top to bottom, without the spaces.
std::vector<TBltPos> placed(const TPriField& f) {
    std::vector<TBltPos> out;
    for (const TBltPos& g : f.GlyphTable())
        if (!g.Char.isEmpty() && g.Char != QString(QChar(0x3000))) out.push_back(g);
    return out;
}

int yOf(const std::vector<TBltPos>& glyphs, const QString& c) {
    for (const TBltPos& g : glyphs)
        if (g.Char == c) return g.DrawY;
    ADD_FAILURE() << "no " << c.toStdString();
    return -1;
}

} // namespace

TEST(AddressField, JointNamesStandUnderTheGivenNameWithTheirOwnHonorific) {
    struct Case {
        const char* name;
        const char* joint;
        // The first character of each given name.
        const char *given, *jointGiven;
    } cases[] = {
        {"山田 太郎", "花子", "太", "花"},
        // A longer joint name: the first 様 moves down to stay level.
        {"佐藤 一", "美智子", "一", "美"},
        // The joint column holds the whole name: its given name is taken.
        {"鈴木　健太郎", "鈴木 愛", "健", "愛"},
        // A long family name.
        {"長谷川 学", "咲", "学", "咲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        auto name = field(page, arName, 600, 100, 900, 20);
        auto joint = field(page, arJointName, 480, 100, 900, 20);
        TAddressRecord record;
        const auto [family, given] = TPriField::SplitName(QString::fromUtf8(c.name));
        const auto [jf, jg] = TPriField::SplitName(QString::fromUtf8(c.joint));
        record.Family = family;
        record.GivenLength = int(std::max(given.size(), (jg.isEmpty() ? jf : jg).size()));
        show(*name, record, QString::fromUtf8(c.name));
        show(*joint, record, QString::fromUtf8(c.joint));
        const auto n = placed(*name), j = placed(*joint);
        ASSERT_FALSE(n.empty());
        ASSERT_FALSE(j.empty());
        EXPECT_EQ(yOf(j, QString::fromUtf8(c.jointGiven)), yOf(n, QString::fromUtf8(c.given)));
        EXPECT_EQ(yOf(j, QStringLiteral("様")), yOf(n, QStringLiteral("様")));
        // 均等割り: the name reaches both ends of its field.
        const int top = name->Top(), bottom = name->Top() + name->Height();
        TextMeasure m;
        m.setFont(QStringLiteral("ＭＳ 明朝"), name->SameFSize(), false, false, 96);
        m.setVertical(true);
        EXPECT_NEAR(n.front().DrawY, top, 1);
        EXPECT_NEAR(n.back().DrawY + m.charWidth(U'様'), bottom, 1);
        // The joint field shows no family name of its own.
        for (QChar k : family)
            for (const TBltPos& g : j)
                EXPECT_NE(g.Char, QString(k));
        EXPECT_FALSE(name->Overflows());
        EXPECT_FALSE(joint->Overflows());
    }
}

TEST(AddressField, AnEmptyJointNameDrawsNothingNotALoneHonorific) {
    for (const char* value : {"", " ", "　"}) {
        Page page;
        auto joint = field(page, arJointName, 480, 100, 900, 20);
        TAddressRecord record;
        record.Family = QStringLiteral("山田");
        record.GivenLength = 2;
        show(*joint, record, QString::fromUtf8(value));
        EXPECT_TRUE(placed(*joint).empty()) << value;
        EXPECT_TRUE(joint->DataString().isEmpty()) << value;
    }
}

TEST(AddressField, AHonorificOfItsOwnOrNoneAtAll) {
    struct Case {
        QString honorific;
        int characters;
    } cases[] = {{QStringLiteral("御中"), 4 + 2}, {QString(), 4}, {QStringLiteral("先生"), 4 + 2}};
    for (const Case& c : cases) {
        Page page;
        auto name = field(page, arName, 600, 100, 900, 20);
        name->SetAddressHonorific(c.honorific);
        show(*name, {}, QStringLiteral("山田 太郎"));
        const auto n = placed(*name);
        EXPECT_EQ(int(n.size()), c.characters) << c.honorific.toStdString();
        if (!c.honorific.isEmpty())
            EXPECT_EQ(n.back().Char, c.honorific.right(1));
        else
            EXPECT_EQ(n.back().Char, QStringLiteral("郎"));
    }
}

TEST(AddressField, ALongAddressShrinksBeforeAnythingIsCutAndTheCutIsMarked) {
    // One column of 20 points holds about 11 characters of 80 mm: the
    // address needs two columns, and the field has room for one at 20
    // points, two at a smaller size.
    const QString address = QStringLiteral("東京都千代田区霞が関一丁目二番三号中央合同庁舎");
    Page page;
    auto f = field(page, arAddress, 100, 100, 800, 20);
    show(*f, {}, address);
    EXPECT_LT(f->SameFSize(), 20);
    EXPECT_GE(f->SameFSize(), TPriField::kMinAddressPoints);
    EXPECT_TRUE(f->AddressFits());
    EXPECT_FALSE(f->Overflows());
    EXPECT_GE(f->BltStrings().size(), 2);
    QString shown;
    for (const TBltPos& g : f->GlyphTable())
        shown += g.Char;
    EXPECT_EQ(shown, address);

    // Far too long for the field even at the smallest size: what fits is
    // shown, and the field says so and is marked.
    Page other;
    auto tiny = field(other, arAddress, 100, 40, 200, 20);
    show(*tiny, {}, address.repeated(3));
    EXPECT_EQ(tiny->SameFSize(), TPriField::kMinAddressPoints);
    EXPECT_FALSE(tiny->AddressFits());
    EXPECT_TRUE(tiny->Overflows());

    // A short address keeps the size of the design.
    Page third;
    auto roomy = field(third, arAddress, 100, 100, 800, 20);
    show(*roomy, {}, QStringLiteral("例市一の二"));
    EXPECT_EQ(roomy->SameFSize(), 20);
    EXPECT_EQ(roomy->BltStrings().size(), 1);
}

TEST(AddressField, ARecordCopyShrinksFromTheDesignSizeEveryTime) {
    // The composer keeps one copy of a field for all records: a long address
    // must not leave the next record's short one small.
    Page page;
    auto f = field(page, arAddress, 100, 100, 800, 20);
    show(*f, {}, QStringLiteral("東京都千代田区霞が関一丁目二番三号中央合同庁舎"));
    ASSERT_LT(f->SameFSize(), 20);
    show(*f, {}, QStringLiteral("例市一の二"));
    EXPECT_EQ(f->SameFSize(), 20);
}

TEST(AddressField, APostalCodeKeepsItsDigitsOnlyWhenThereAreSeven) {
    struct Case {
        const char* value;
        const char* code;
    } cases[] = {
        {"1000013", "1000013"},
        {" 1000013 ", "1000013"},
        {"100-0013", ""},
        {"10000131", ""},
        {"", ""},
        {"abcdefg", ""},
    };
    for (const Case& c : cases) {
        Page page;
        auto f = field(page, arPostalRecipient, 100, 400, 100, 12);
        f->SetFontAngle(faSide);
        // Without the record file's rules only plain digits are taken.
        show(*f, {}, QString::fromUtf8(c.value));
        EXPECT_EQ(f->PostalCode(), QString::fromUtf8(c.code)) << c.value;
        EXPECT_EQ(f->PostalBoxesMm().size(), 7u);
    }
}

TEST(AddressField, TheEditingViewShowsTheBoxesWithTheDigitsInThem) {
    // A はがき at 96 dpi: 378 x 559 pixels; the field far from the boxes.
    QImage page(378, 559, QImage::Format_RGB32);
    for (const char* value : {"", "1000013"}) {
        SCOPED_TRACE(value);
        auto f = std::make_unique<TPriField>();
        f->SetBackImage(&page);
        f->SetMmLeft(100);
        f->SetMmTop(1000);
        f->SetMmWidth(300);
        f->SetMmHeight(80);
        f->SetSameFSize(12);
        f->SetAddressRole(arPostalRecipient);
        if (*value) f->SetRecordText(QString::fromUtf8(value), 1, 1);
        f->MmToScreen(page.size(), page.size(), 96);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            f->DrawOnPage(bmLayout, p);
        }
        const double k = 96 / 25.4;
        for (const QRectF& box : f->PostalBoxesMm()) {
            const QRect r((box.adjusted(-0.8, -0.8, 0.8, 0.8).topLeft() * k).toPoint(),
                          (box.adjusted(-0.8, -0.8, 0.8, 0.8).bottomRight() * k).toPoint());
            int redDots = 0, darkDots = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb c = page.pixel(x, y);
                    redDots += qRed(c) > 160 && qGreen(c) < 140 && qBlue(c) < 140;
                    darkDots += qGray(c) < 100;
                }
            EXPECT_GT(redDots, 0) << box.x();
            EXPECT_EQ(darkDots > 0, *value != 0) << box.x();
        }
    }
}
