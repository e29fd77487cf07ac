#include "platform/BinaryStream.h"
#include "platform/Cp932.h"
#include "platform/PixelBuffer.h"
#include "platform/Rounding.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(PlatformRounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double in;
        int even;
        int trunc;
    } cases[] = {{0.5, 0, 0},   {1.5, 2, 1},   {2.5, 2, 2},     {12.5, 12, 12}, {-0.5, 0, 0},
                 {-1.5, -2, -1}, {-2.5, -2, -2}, {2.4999, 2, 2}, {793.7, 794, 793}, {-3.7, -4, -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfEven(c.in), c.even) << c.in;
        EXPECT_EQ(truncToInt(c.in), c.trunc) << c.in;
    }
    EXPECT_EQ(truncToInt(1e300), INT_MAX);
    EXPECT_EQ(roundHalfEven(-1e300), INT_MIN);
}

TEST(PlatformRounding, ZoomedSizeRoundsUpOnlyPastSevenTenths) {
    EXPECT_EQ(zoomedSize(3.0), 3);
    EXPECT_EQ(zoomedSize(2.6), 2);
    EXPECT_EQ(zoomedSize(2.8), 3);
    // The edge itself: a fraction of exactly seven tenths stays down, at
    // any whole part, though 0.7 has no exact binary form.
    for (const int whole : {0, 2, 12, 100}) {
        EXPECT_EQ(zoomedSize(whole + 0.69), whole) << whole;
        EXPECT_EQ(zoomedSize(whole + 0.70), whole) << whole;
        EXPECT_EQ(zoomedSize(whole + 0.71), whole + 1) << whole;
    }
}

TEST(PlatformCp932, RoundTripsJapaneseAndTheYenByte) {
    const QString text = QStringLiteral("ＭＳ Ｐゴシック「カレンダー」２０２６年－①");
    const QByteArray bytes = cp932::encode(text);
    // "ＭＳ" is two double-byte characters.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x82);
    EXPECT_EQ(cp932::decode(bytes), text);
    // 0x5C stays a single byte both ways: it is the yen sign of the prefix.
    EXPECT_EQ(cp932::encode(QStringLiteral("\\")), QByteArray("\\"));
    EXPECT_EQ(cp932::decode(QByteArray("\\")), QStringLiteral("\\"));
}

TEST(PlatformCp932, DamagedBytesSurviveAReadAndAWrite) {
    struct Case {
        QByteArray bytes;
        int length; // characters after decoding
    } cases[] = {
        {QByteArray("a\x82", 2), 2},                   // lead byte at the very end
        {QByteArray("\xFF" "b", 2), 2},                // never a CP932 byte
        {QByteArray("\x82\xA0\x80\x82\xA2", 5), 3}, // あ, a bad byte, い
        {QByteArray("\x81\x20x", 3), 3},              // lead byte with an ASCII trail
    };
    for (const Case& c : cases) {
        const QString s = cp932::decode(c.bytes);
        EXPECT_EQ(s.size(), c.length) << c.bytes.toHex().toStdString();
        EXPECT_EQ(cp932::encode(s), c.bytes) << c.bytes.toHex().toStdString();
    }
    EXPECT_EQ(cp932::decode(QByteArray("\x82\xA0\x80", 3)).left(1), QStringLiteral("あ"));
}

TEST(PlatformCp932, DataReadsEveryCharacterAsDecodeDoesAndDamageAsOneReplacement) {
    // Every single byte and every pair of bytes: where CP932 has a
    // character, decodeData() reads what decode() reads; elsewhere one
    // U+FFFD for each character as charLength() cuts the bytes, and never a
    // surrogate.
    qsizetype checked = 0;
    for (int lead = 0x01; lead <= 0xFF; ++lead) {
        for (int trail = cp932::isLeadByte(uchar(lead)) ? 0x01 : 0x100; trail <= 0x100; ++trail) {
            QByteArray bytes(1, char(lead));
            if (trail < 0x100) bytes += char(trail);
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
            const QString exact = cp932::decode(bytes);
            const QString data = cp932::decodeData(bytes);
            const qsizetype damaged = cp932::countDamaged(bytes);
            // What decode() escapes is damage.
            qsizetype escapes = 0;
            for (QChar c : exact)
                escapes += c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
            const int first = cp932::charLength(p, bytes.size());
            const QString hex = QString::fromLatin1(bytes.toHex());
            for (QChar c : data)
                ASSERT_FALSE(c.isSurrogate()) << hex.toStdString();
            if (escapes == 0) {
                ASSERT_EQ(data, exact) << hex.toStdString();
                ASSERT_EQ(damaged, 0) << hex.toStdString();
            } else {
                ASSERT_GT(damaged, 0) << hex.toStdString();
                ASSERT_EQ(data.count(QChar(0xFFFD)), damaged) << hex.toStdString();
                // The characters charLength() finds, each one read.
                ASSERT_EQ(data.size(), first == bytes.size() ? 1 : 2) << hex.toStdString();
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 60 * 250);
}

TEST(PlatformCp932, DataNeverLetsABrokenCharacterTakeWhatFollows) {
    const QString bad(QChar(0xFFFD));
    struct Case {
        QByteArray bytes;
        QString text;
        int damaged;
    } cases[] = {
        {"\x82,", bad + ",", 1}, // a lead byte before a separator
        {"\x82\t", bad + "\t", 1},
        {"\x82\"", bad + "\"", 1},     // before a quote
        {"\x82\r\n", bad + "\r\n", 1}, // before a line break
        {"a\x82", "a" + bad, 1},       // at the end
        {"\x85\\,", bad + ",", 1},     // a pair no character has: one
        {"\x82\xA0\x80\x82\xA2", QStringLiteral("あ") + bad + QStringLiteral("い"), 1},
        {"\xFD\xFE\xFF\xA0\x80", QString(5, QChar(0xFFFD)), 5},
        {"\x95\\,", QStringLiteral("表,"), 0}, // a real trail byte 0x5C
        {"\xB1\xB2", QStringLiteral("ｱｲ"), 0},
        {"plain", "plain", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932::decodeData(c.bytes), c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(cp932::countDamaged(c.bytes), c.damaged) << c.bytes.toHex().toStdString();
    }
    const QString text = QStringLiteral("ＭＳ Ｐゴシック「カレンダー」２０２６年－①～\\");
    EXPECT_EQ(cp932::decodeData(cp932::encode(text)), text);
}

TEST(PlatformCp932, UserEditedTextIsReadAsUtf8OrCp932) {
    const QString text = QStringLiteral("ＭＳ Ｐ明朝=IPAPMincho\r\n①㈱");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cp932", cp932::encode(text)},
        {"utf8", text.toUtf8()},
        {"utf8 with byte order mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
    };
    for (const auto& c : cases) EXPECT_EQ(cp932::decodeText(c.bytes), text) << c.name;
    EXPECT_EQ(cp932::decodeText(QByteArray("plain")), QStringLiteral("plain"));
    EXPECT_EQ(cp932::decodeText(QByteArray()), QString());
    // One byte that is not UTF-8 makes the whole file CP932.
    EXPECT_EQ(cp932::decodeText(QByteArray("\x82\xA0=a", 4)), QStringLiteral("あ=a"));
}

TEST(PlatformCp932, CharactersWithoutACp932FormBecomeQuestionMarks) {
    EXPECT_EQ(cp932::encode(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(cp932::encode(QStringLiteral("한あ")), QByteArray("?\x82\xA0"));
    // A real character whose low surrogate lies in the escape range.
    EXPECT_EQ(cp932::encode(QString::fromUcs4(U"\U0001F480")), QByteArray("?"));
}

TEST(PlatformBinaryStream, WritesAndReadsEveryBuildingBlock) {
    BinaryWriter w;
    w.writeI32(-2);
    w.writeI64(0x123456789ALL);
    w.writeColor(0x80000005); // a system colour: sign-extended on disk
    w.writeEnum(3);
    w.writeFlag(true);
    w.writeString(QStringLiteral("日本"));
    const QByteArray b = w.buffer();
    ASSERT_EQ(b.size(), 4 + 8 + 8 + 4 + 4 + 4 + 4);
    EXPECT_EQ(b.mid(12, 8), QByteArray("\x05\x00\x00\x80\xFF\xFF\xFF\xFF", 8));

    BinaryReader r(b);
    EXPECT_EQ(r.readI32(), -2);
    EXPECT_EQ(r.readI64(), 0x123456789ALL);
    EXPECT_EQ(r.readColor(), 0x80000005u);
    EXPECT_EQ(r.readEnum(), 3);
    EXPECT_TRUE(r.readFlag());
    EXPECT_EQ(r.readString(), QStringLiteral("日本"));
    EXPECT_TRUE(r.atEnd());
}

TEST(PlatformBinaryStream, LowByteDecidesFlagsAndEnumerations) {
    BinaryWriter w;
    w.writeI32(256);
    w.writeI32(0x0102);
    BinaryReader r(w.buffer());
    EXPECT_FALSE(r.readFlag());
    EXPECT_EQ(r.readEnum(), 2);
}

TEST(PlatformBinaryStream, ShortReadsAndBadLengthsThrowInsteadOfOverrunning) {
    BinaryWriter w;
    w.writeI32(100); // a string that claims 100 bytes
    w.writeBytes("abc");
    {
        BinaryReader r(w.buffer());
        EXPECT_THROW(r.readString(), EStreamError);
    }
    {
        BinaryWriter n;
        n.writeI32(-5);
        BinaryReader r(n.buffer());
        EXPECT_THROW(r.readRawString(), EStreamError);
    }
    {
        BinaryReader r(QByteArrayView("\x01\x02\x03", 3));
        EXPECT_THROW(r.readI32(), EStreamError);
    }
    {
        BinaryReader r(QByteArrayView("12345678", 8));
        EXPECT_THROW(r.readView(INT64_MAX), EStreamError);
        BinaryReader sub = r.sub(4);
        EXPECT_EQ(sub.size(), 4);
        EXPECT_EQ(r.pos(), 4);
        sub.readI32();
        EXPECT_THROW(sub.readI32(), EStreamError);
        EXPECT_EQ(r.readI32(), 0x38373635);
    }
}

// Large pixel buffers are ordinary pictures to everyone who uses them: the
// layout QImage would choose, writable, copied and detached as usual; the
// large ones start on a 2 MiB boundary, where huge pages can back them.
TEST(PlatformPixelBuffer, LargeAndSmallPicturesKeepQImagesLayout) {
    const struct {
        int width, height;
        QImage::Format format;
        bool large;
    } cases[] = {{1201, 1001, QImage::Format_RGB32, true},
                 {1601, 999, QImage::Format_RGB888, true},
                 {1201, 1001, QImage::Format_ARGB32_Premultiplied, true},
                 {33, 17, QImage::Format_RGB32, false},
                 {3001, 1500, QImage::Format_Indexed8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        QImage image = pixelbuffer::make(c.width, c.height, c.format);
        const QImage plain(c.width, c.height, c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), plain.size());
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.bytesPerLine(), plain.bytesPerLine());
        const uintptr_t start = uintptr_t(image.constBits());
        EXPECT_EQ(start % (uintptr_t(2) << 20) == 0, c.large);
        if (c.format == QImage::Format_Indexed8) continue;
        image.fill(Qt::white);
        image.setPixel(c.width - 1, c.height - 1, qRgb(10, 20, 30));
        const QImage copy = image;
        image.setPixel(0, 0, qRgb(1, 2, 3));
        // The copy detached: it still has the white corner.
        EXPECT_EQ(QColor(copy.pixel(0, 0)), QColor(Qt::white));
        EXPECT_EQ(copy.pixel(c.width - 1, c.height - 1), qRgb(10, 20, 30));
        EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
    }
    EXPECT_TRUE(pixelbuffer::make(0, 10, QImage::Format_RGB32).isNull());
}
