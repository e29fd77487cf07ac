/*
 * Checks how TOutMessage reads a CP932 file of numbered lines, and what GetMessageText gives for a
 * number with no usable text, for a missing file and for the installed table.
 */
#include "document/OutMessage.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DocumentOutMessage, LinesAfterTheFirstAsciiColon) {
    QTemporaryDir dir;
    const QString path = dir.filePath("outmessage.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(QStringLiteral("0:保存しました\r\n"
                                         "1： 全角コロン\r\n"
                                         "2: 先頭の空白\r"
                                         "3:a:b\n"
                                         "4:\r\n"
                                         "\r\n"
                                         "6:最後")));
    f.close();
    TOutMessage m;
    ASSERT_TRUE(m.LoadMessages(path));
    const QString fallback = QStringLiteral("エラーが発生しました");
    EXPECT_EQ(m.GetMessageText(0), QStringLiteral("保存しました"));
    // The full-width colon is not taken as the separator, so number 1 has no message.
    EXPECT_EQ(m.GetMessageText(1), fallback);
    EXPECT_EQ(m.GetMessageText(2), QStringLiteral(" 先頭の空白"));
    EXPECT_EQ(m.GetMessageText(3), QStringLiteral("a:b"));
    // Empty text after the colon (4), a blank line (5) and a number the file never names (40) all
    // give the fallback.
    EXPECT_EQ(m.GetMessageText(4), fallback);
    EXPECT_EQ(m.GetMessageText(5), fallback);
    EXPECT_EQ(m.GetMessageText(6), QStringLiteral("最後"));
    EXPECT_EQ(m.GetMessageText(40), fallback);
}

TEST(DocumentOutMessage, MissingFileLeavesEveryNumberAtTheFallback) {
    TOutMessage m;
    EXPECT_FALSE(m.LoadMessages("/nonexistent/outmessage.txt"));
    EXPECT_EQ(m.GetMessageText(6), TOutMessage::FallbackText());
}

TEST(DocumentOutMessage, InstalledTableHasTheMessagesTheProgramAsksFor) {
    TOutMessage m;
    ASSERT_TRUE(m.LoadMessages(paths::messageFile()));
    for (int n : {3, 4, 6, 7, 9, 10, 11, 12, 14, 15, 18})
        EXPECT_NE(m.GetMessageText(n), TOutMessage::FallbackText()) << n;
}
