// The address rules of the postcard's address side: vertical numerals,
// where a long address breaks, postal digits, the customer barcode's data
// and the postal code boxes.

#include "merge/AddressText.h"
#include "merge/CustomerBarcode.h"
#include "objects/PostalBoxes.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <zint.h>

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// ---------------------------------------------------------------- vertical

struct VerticalCase {
    const char* address;
    bool positional;
    bool asNo;
    const char* expected;
};

void PrintTo(const VerticalCase& c, std::ostream* os) {
    *os << c.address;
}

class VerticalAddressTest : public testing::TestWithParam<VerticalCase> {};

TEST_P(VerticalAddressTest, WritesNumbersAsAReaderOfVerticalTextExpects) {
    const VerticalCase& c = GetParam();
    const QString got =
        VerticalAddress(q(c.address), {.Positional = c.positional, .HyphenAsNo = c.asNo});
    EXPECT_EQ(got.toStdString(), std::string(c.expected)) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerticalAddressTest,
    testing::Values(
        // Digit by digit, ASCII or full-width.
        VerticalCase{"１２３", false, false, "一二三"}, VerticalCase{"10", false, false, "一〇"},
        // Positional numerals: no 一 before 十, 百 and 千, nothing for zeros.
        VerticalCase{"10", true, false, "十"}, VerticalCase{"123", true, false, "百二十三"},
        VerticalCase{"1005", true, false, "千五"}, VerticalCase{"20", true, false, "二十"},
        VerticalCase{"110", true, false, "百十"}, VerticalCase{"0", true, false, "〇"},
        VerticalCase{"12345", true, false, "一万二千三百四十五"},
        VerticalCase{"20000", true, false, "二万"},
        // A number written with a leading zero is read as written.
        VerticalCase{"0203", true, false, "〇二〇三"},
        // Hyphens between numbers, and the dashes typed for them.
        VerticalCase{"3丁目30-8", false, false, "三丁目三〇－八"},
        VerticalCase{"3丁目30-8", false, true, "三丁目三〇の八"},
        VerticalCase{"3丁目30-8", true, true, "三丁目三十の八"},
        VerticalCase{"1−2‐3―4‑5－6", false, false, "一－二－三－四－五－六"},
        VerticalCase{"4ー5", false, false, "四－五"},
        VerticalCase{"東3丁目-20-5", false, false, "東三丁目－二〇－五"},
        VerticalCase{"1234番地の5", true, false, "千二百三十四番地の五"},
        // 「ー」 is a hyphen only after a digit; a dash not between numbers
        // stays.
        VerticalCase{"ホーム1", false, false, "ホーム一"},
        VerticalCase{"ル-ム", false, false, "ル-ム"},
        // Letters become full-width; a building's floor and room follow the
        // same rule as the house number.
        VerticalCase{"郵便ビル 3F", false, false, "郵便ビル 三Ｆ"},
        VerticalCase{"101号室", true, false, "百一号室"},
        VerticalCase{"2-B", false, true, "二のＢ"},
        VerticalCase{"ABCビル10F", true, false, "ＡＢＣビル十Ｆ"},
        // Nothing else changes.
        VerticalCase{"東京都千代田区霞が関", false, false, "東京都千代田区霞が関"},
        VerticalCase{"", false, false, ""}));

// ---------------------------------------------------------------- breaking

struct BreakCase {
    const char* address;
    int maxChars;
    int maxLines;
    std::vector<const char*> expected;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.address << " in lines of " << c.maxChars;
}

class BreakAddressTest : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakAddressTest, BreaksAtASensiblePlaceAndNeverInsideANumber) {
    const BreakCase& c = GetParam();
    QStringList expected;
    for (const char* line : c.expected)
        expected << q(line);
    EXPECT_EQ(BreakAddress(q(c.address), c.maxChars, c.maxLines), expected)
        << c.address << " in lines of " << c.maxChars;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakAddressTest,
    testing::Values(
        // Fits as it is.
        BreakCase{"東京都千代田区霞が関1丁目3番2号", 20, 3, {"東京都千代田区霞が関1丁目3番2号"}},
        // The building goes to the next line.
        BreakCase{"東京都千代田区霞が関1丁目3番2号 郵便プラザ503室",
                  20,
                  3,
                  {"東京都千代田区霞が関1丁目3番2号", "郵便プラザ503室"}},
        // Shorter lines: after the town name, then before the building.
        BreakCase{"東京都千代田区霞が関1丁目3番2号 郵便プラザ503室",
                  12,
                  3,
                  {"東京都千代田区霞が関", "1丁目3番2号", "郵便プラザ503室"}},
        // A building name written on without a space.
        BreakCase{"千葉市稲毛区緑町3丁目30-8郵便ビル403号",
                  16,
                  3,
                  {"千葉市稲毛区緑町3丁目30-8", "郵便ビル403号"}},
        BreakCase{"千葉市稲毛区緑町3丁目30-8郵便ビル403号",
                  14,
                  3,
                  {"千葉市稲毛区緑町", "3丁目30-8", "郵便ビル403号"}},
        // 番地 with 「の」 stays whole.
        BreakCase{"奈良県御所市1234番地の5 グランドハイツ201",
                  14,
                  3,
                  {"奈良県御所市1234番地の5", "グランドハイツ201"}},
        BreakCase{"奈良県御所市1234番地の5 グランドハイツ201",
                  12,
                  3,
                  {"奈良県御所市", "1234番地の5", "グランドハイツ201"}},
        // Kanji numerals before 丁目/番地/号 are numbers too.
        BreakCase{"東京都青梅市河辺町十一丁目六番地一号",
                  12,
                  3,
                  {"東京都青梅市河辺町", "十一丁目六番地一号"}},
        // No town break within the line: after 区, then a town named with a
        // numeral (北六条), never 29 from its 丁目.
        BreakCase{"北海道札幌市中央区南四条西29丁目1524-23 第2郵便ハウス501",
                  12,
                  4,
                  {"北海道札幌市中央区", "南四条西", "29丁目1524-23", "第2郵便ハウス501"}},
        // Out of lines: the last one holds the rest and so is too long.
        BreakCase{"奈良県御所市1234番地の5 グランドハイツ201",
                  12,
                  2,
                  {"奈良県御所市", "1234番地の5 グランドハイツ201"}},
        // A town named with a numeral is no number.
        BreakCase{"東京都中央区八丁堀3丁目1-1", 10, 3, {"東京都中央区八丁堀", "3丁目1-1"}},
        // A number longer than a line is kept whole.
        BreakCase{"霞1234-5678番地", 5, 3, {"霞", "1234-5678番地"}},
        BreakCase{"1234-5678番地", 5, 3, {"1234-5678番地"}},
        // A letter written on to its number stays with it.
        BreakCase{"京都府綾部市青野町綾部6-7 LプラザB106",
                  15,
                  3,
                  {"京都府綾部市青野町綾部6-7", "LプラザB106"}},
        BreakCase{"", 10, 3, {}}));

// The chosen break always leaves every number whole, however narrow the
// line: no line ends in a digit, hyphen or 「の」 that the next line's
// number continues.
TEST(BreakAddress, NoWidthCutsANumber) {
    const QString address = q("大阪府大阪市北区梅田3丁目1-3 ノースゲートビル12F");
    for (int width = 1; width <= 30; ++width) {
        const QStringList lines = BreakAddress(address, width, 10);
        ASSERT_FALSE(lines.isEmpty());
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QChar last = lines[i].back(), next = lines[i + 1].front();
            const bool cut = (last.isDigit() || last == u'-' || last == u'丁') &&
                             (next.isDigit() || next == u'-' || next == u'丁' || next == u'目');
            EXPECT_FALSE(cut) << "width " << width << ": " << lines.join(u'|').toStdString();
        }
        EXPECT_EQ(lines.join(QString()).remove(u' '), QString(address).remove(u' '));
    }
}

// ---------------------------------------------------------------- postal

TEST(PostalDigits, ReadsSevenDigitsAndRefusesAnythingElse) {
    const std::vector<std::pair<const char*, std::optional<const char*>>> cases = {
        {"123-4567", "1234567"},    {"〒１２３－４５６７", "1234567"}, {"1234567", "1234567"},
        {" 100-0013 ", "1000013"},  {"〒 100ー0013", "1000013"},       {"", std::nullopt},
        {"12345678", std::nullopt}, {"123-45678", std::nullopt},       {"123-456", std::nullopt},
        {"12a-4567", std::nullopt}, {"1234-567", std::nullopt},        {"123--4567", std::nullopt},
        {"東京都", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<QString> got = PostalDigits(q(text));
        if (expected) {
            EXPECT_EQ(got, std::optional<QString>(q(*expected))) << text;
        } else {
            EXPECT_FALSE(got) << text << " read as " << got.value_or(QString()).toStdString();
        }
    }
}

// ---------------------------------------------------------------- barcode

// Japan Post's worked examples of the extraction, from the 「郵便番号・
// バーコードマニュアル」 (its page of 付番事例): the postal code, the address
// and the data it publishes. `data` is what libzint is given where that
// differs: libzint cannot draw the lone control code Japan Post keeps when
// a letter would straddle the 13th place.
struct BarcodeCase {
    const char* postal;
    const char* address;
    const char* published;
    const char* data; // nullptr: the published data
};

const BarcodeCase kJapanPostExamples[] = {
    {"263-0023", "千葉市稲毛区緑町3丁目30-8　郵便ビル403号", "26300233-30-8-403", nullptr},
    {"014-0113", "秋田県大仙市堀見内　南田茂木　添60-1", "014011360-1", nullptr},
    {"110-0016", "東京都台東区台東5-6-3　ABCビル10F", "11000165-6-3-10", nullptr},
    {"060-0906", "北海道札幌市東区北六条東4丁目　郵便センター6号館", "06009064-6", nullptr},
    {"065-0006", "北海道札幌市東区北六条東8丁目　郵便センター10号館", "06500068-10", nullptr},
    {"407-0033", "山梨県韮崎市龍岡町下條南割　韮崎400", "4070033400", nullptr},
    {"273-0102", "千葉県鎌ケ谷市右京塚　東3丁目-20-5　郵便・A&bコーポB604号", "27301023-20-5B604",
     nullptr},
    {"198-0036", "東京都青梅市河辺町十一丁目六番地一号　郵便タワー601", "198003611-6-1-601",
     nullptr},
    {"027-0203", "岩手県宮古市大字津軽石第二十一地割大淵川480", "027020321-480", nullptr},
    {"590-0016", "大阪府堺市堺区中田出井町四丁六番十九号", "59000164-6-19", nullptr},
    {"080-0831", "北海道帯広市稲田町南七線　西28", "08008317-28", nullptr},
    {"317-0055", "茨城県日立市宮田町6丁目7-14　ABCビル2F", "31700556-7-14-2", nullptr},
    {"650-0046", "神戸市中央区港島中町9丁目7-6　郵便シティA棟1F1号", "65000469-7-6A1-1", nullptr},
    {"623-0011", "京都府綾部市青野町綾部6-7　LプラザB106", "62300116-7LB106", nullptr},
    // Longer than 13: cut, the hyphen at the cut kept.
    {"064-0804", "札幌市中央区南四条西29丁目1524-23　第2郵便ハウス501", "064080429-1524-23-2-501",
     "064080429-1524-23-2-"},
    {"910-0067", "福井県福井市新田塚3丁目80-25　J1ビル2-B", "91000673-80-25J1-2B",
     "91000673-80-25J1-2"},
};

TEST(CustomerBarcode, JapanPostsWorkedExamples) {
    for (const BarcodeCase& c : kJapanPostExamples) {
        const TCustomerBarcodeData got = CustomerBarcodeData(q(c.postal), q(c.address));
        ASSERT_TRUE(got.Ok()) << c.address << ": " << got.Error.toStdString();
        const QString published = q(c.published);
        EXPECT_EQ(got.AddressNumber, published.mid(7)) << c.address;
        EXPECT_EQ(got.Data, c.data ? q(c.data) : published) << c.address;
        EXPECT_TRUE(got.Error.isEmpty());
    }
}

// More addresses as people write them: the building in the second part,
// full-width and lower-case text, kanji numerals, the town's own numbers.
TEST(CustomerBarcode, AddressesAsWritten) {
    struct Case {
        const char* address1;
        const char* address2;
        const char* number;
    };
    const Case cases[] = {
        {"千葉市稲毛区緑町3丁目30-8", "郵便ビル403号", "3-30-8-403"},
        {"東京都港区芝公園４丁目２－８", "", "4-2-8"},
        {"東京都千代田区霞が関一丁目三番二号", "郵便プラザ503室", "1-3-2-503"},
        {"愛知県名古屋市中区大須一丁目二十五番二十八号", "", "1-25-28"},
        {"奈良県御所市百一番地の五", "", "101-5"},
        {"埼玉県所沢市1丁目三ツ木5", "", "1-5"},
        {"東京都千代田区三番町6-2", "", "6-2"},
        {"東京都中央区八丁堀三丁目1-1", "", "3-1-1"},
        {"奈良県御所市1234番地の5", "グランドハイツ201", "1234-5-201"},
        {"北海道札幌市中央区北4条西5丁目1-2", "", "5-1-2"},
        {"三重県四日市市諏訪町2-5", "", "2-5"},
        {"東京都新宿区西新宿2丁目8−1", "ｂ棟", "2-8-1B"},
        {"大阪市北区梅田3-1-3", "ノースゲートビル12F", "3-1-3-12"},
        {"東京都千代田区霞が関", "", ""},
    };
    for (const Case& c : cases) {
        const TCustomerBarcodeData got =
            CustomerBarcodeData(q("100-0013"), q(c.address1), q(c.address2));
        ASSERT_TRUE(got.Ok()) << c.address1;
        EXPECT_EQ(got.AddressNumber, q(c.number)) << c.address1 << " " << c.address2;
        EXPECT_EQ(got.Data, q("1000013") + q(c.number)) << c.address1;
    }
}

TEST(CustomerBarcode, RefusesAPostalCodeThatIsNotSevenDigits) {
    struct Case {
        const char* postal;
        TCustomerBarcodeData::TProblem problem;
    };
    const Case cases[] = {
        {"", TCustomerBarcodeData::TProblem::NoPostalCode},
        {"  ", TCustomerBarcodeData::TProblem::NoPostalCode},
        {"1234-5678", TCustomerBarcodeData::TProblem::BadPostalCode},
        {"12345678", TCustomerBarcodeData::TProblem::BadPostalCode},
        {"123-456", TCustomerBarcodeData::TProblem::BadPostalCode},
        {"abc-defg", TCustomerBarcodeData::TProblem::BadPostalCode},
    };
    for (const Case& c : cases) {
        const TCustomerBarcodeData got =
            CustomerBarcodeData(q(c.postal), q("千葉市稲毛区緑町3丁目30-8"));
        EXPECT_FALSE(got.Ok()) << c.postal;
        EXPECT_EQ(got.Problem, c.problem) << c.postal;
        EXPECT_TRUE(got.Data.isEmpty()) << c.postal;
        EXPECT_FALSE(got.Error.isEmpty()) << c.postal;
        if (c.problem == TCustomerBarcodeData::TProblem::BadPostalCode) {
            EXPECT_TRUE(got.Error.contains(q(c.postal))) << got.Error.toStdString();
        }
    }
}

// The symbol libzint draws, as its bars: 'F' full, 'A' ascender, 'D'
// descender, 'T' the tracker alone. Empty when libzint refuses the data.
std::string zintBars(const QString& data) {
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(), &ZBarcode_Delete);
    s->symbology = BARCODE_JAPANPOST;
    const QByteArray bytes = data.toLatin1();
    if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                        int(bytes.size())) >= ZINT_ERROR)
        return {};
    auto set = [&](int row, int col) { return (s->encoded_data[row][col / 8] >> (col % 8)) & 1; };
    std::string bars;
    for (int col = 0; col < s->width; col += 2) {
        const bool up = set(0, col), down = set(2, col);
        bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
    return bars;
}

// The symbol characters of a barcode, decoded from its bars: the 3 bars
// of each of the 21 characters between the start and stop codes.
std::vector<std::string> symbolCharacters(const std::string& bars,
                                          const std::map<std::string, std::string>& names) {
    std::vector<std::string> out;
    for (size_t i = 2; i + 3 <= bars.size() - 2; i += 3) {
        const auto it = names.find(bars.substr(i, 3));
        out.push_back(it == names.end() ? "?" + bars.substr(i, 3) : it->second);
    }
    return out;
}

// Japan Post publishes, for its worked examples, the characters of the
// whole symbol: the data, the CC4 that fill it to 20 and the check
// character. libzint's drawing of our data is read back character by
// character and must be that symbol.
TEST(CustomerBarcode, LibzintDrawsJapanPostsPublishedSymbols) {
    // What libzint draws for each character, learnt from symbols whose
    // characters are known: the digits and hyphen of the data, CC1–CC3 as
    // the first half of a letter, CC4 as the fill.
    std::map<std::string, std::string> names;
    {
        const std::string bars = zintBars(QStringLiteral("1234567890-"));
        ASSERT_EQ(bars.size(), 67u);
        const char* data = "1234567890-";
        for (int i = 0; i < 11; ++i)
            names[bars.substr(size_t(2 + 3 * i), 3)] = std::string(1, data[i]);
        names[bars.substr(2 + 3 * 11, 3)] = "CC4";
        const std::pair<const char*, const char*> letters[] = {
            {"1234567A", "CC1"}, {"1234567K", "CC2"}, {"1234567U", "CC3"}};
        for (const auto& [symbol, name] : letters)
            names[zintBars(QString::fromLatin1(symbol)).substr(2 + 3 * 7, 3)] = name;
        ASSERT_EQ(names.size(), 15u) << "every character drawn differently";
    }
    struct Case {
        const char* postal;
        const char* address;
        const char* symbol; // Japan Post's, written out
    };
    const Case cases[] = {
        {"263-0023", "千葉市稲毛区緑町3丁目30-8　郵便ビル403号",
         "2 6 3 0 0 2 3 3 - 3 0 - 8 - 4 0 3 CC4 CC4 CC4 5"},
        {"110-0016", "東京都台東区台東5-6-3　ABCビル10F",
         "1 1 0 0 0 1 6 5 - 6 - 3 - 1 0 CC4 CC4 CC4 CC4 CC4 9"},
        {"407-0033", "山梨県韮崎市龍岡町下條南割　韮崎400",
         "4 0 7 0 0 3 3 4 0 0 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 -"},
        {"273-0102", "千葉県鎌ケ谷市右京塚　東3丁目-20-5　郵便・A&bコーポB604号",
         "2 7 3 0 1 0 2 3 - 2 0 - 5 CC1 1 6 0 4 CC4 CC4 0"},
        {"590-0016", "大阪府堺市堺区中田出井町四丁六番十九号",
         "5 9 0 0 0 1 6 4 - 6 - 1 9 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC2"},
        {"650-0046", "神戸市中央区港島中町9丁目7-6　郵便シティA棟1F1号",
         "6 5 0 0 0 4 6 9 - 7 - 6 CC1 0 1 - 1 CC4 CC4 CC4 5"},
        {"623-0011", "京都府綾部市青野町綾部6-7　LプラザB106",
         "6 2 3 0 0 1 1 6 - 7 CC2 1 CC1 1 1 0 6 CC4 CC4 CC4 4"},
        {"064-0804", "札幌市中央区南四条西29丁目1524-23　第2郵便ハウス501",
         "0 6 4 0 8 0 4 2 9 - 1 5 2 4 - 2 3 - 2 - 3"},
    };
    for (const Case& c : cases) {
        const TCustomerBarcodeData data = CustomerBarcodeData(q(c.postal), q(c.address));
        const std::string bars = zintBars(data.Data);
        ASSERT_EQ(bars.size(), 67u) << data.Data.toStdString() << " refused by libzint";
        EXPECT_EQ(bars.substr(0, 2), "FD");
        EXPECT_EQ(bars.substr(65), "DF");
        const QStringList expected = q(c.symbol).split(u' ');
        std::vector<std::string> want;
        for (const QString& s : expected)
            want.push_back(s.toStdString());
        EXPECT_EQ(symbolCharacters(bars, names), want) << c.address;
    }
}

// Whatever the address, libzint takes the data: never more than it holds.
TEST(CustomerBarcode, LibzintTakesTheDataOfLongAddresses) {
    const char* addresses[] = {
        "福井県福井市新田塚3丁目80-25　J1ビル2-B",
        "東京都港区1-2-3-4-5-6-7-8-9-10",
        "A1B2C3D4E5F6G7",
        "1234567890123456789",
        "北海道札幌市中央区南四条西29丁目1524-23　第2郵便ハウス501",
    };
    for (const char* a : addresses) {
        const TCustomerBarcodeData got = CustomerBarcodeData(q("100-0013"), q(a));
        ASSERT_TRUE(got.Ok());
        EXPECT_LE(CustomerBarcodeWidth(got.Data.mid(7)), 13) << a;
        EXPECT_TRUE(got.AddressNumber.startsWith(got.Data.mid(7))) << a;
        EXPECT_EQ(zintBars(got.Data).size(), 67u) << got.Data.toStdString();
    }
}

// ---------------------------------------------------------------- boxes

TEST(PostalBoxes, FollowJapanPostsFrame) {
    using namespace postal_boxes;
    const auto boxes = RecipientBoxes();
    // The row ends 8.0 mm from the right edge, 47.7 mm long, 12.0 mm down.
    EXPECT_NEAR(kCardWidthMm - (boxes[6].X + boxes[6].W), 8.0, 1e-9);
    EXPECT_NEAR(boxes[6].X + boxes[6].W - boxes[0].X, 47.7, 1e-9);
    // The gaps between neighbours, the widest one where the hyphen goes.
    const double gaps[] = {1.3, 1.3, 1.9, 1.1, 1.1, 1.1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(boxes[size_t(i + 1)].X - (boxes[size_t(i)].X + boxes[size_t(i)].W), gaps[i],
                    1e-9)
            << "between box " << i + 1 << " and " << i + 2;
    for (const TBoxMm& b : boxes) {
        EXPECT_NEAR(b.Y, 12.0, 1e-9);
        EXPECT_NEAR(b.W, 5.7, 1e-9);
        EXPECT_NEAR(b.H, 8.0, 1e-9);
        EXPECT_NEAR(b.CentreY(), 16.0, 1e-9);
    }
}

} // namespace
