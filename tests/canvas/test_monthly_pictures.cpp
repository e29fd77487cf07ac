// The dialog that marks a picture "月ごとの写真" and lists its pictures.

#include "canvas/MonthlyPicturesDlg.h"

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString picture(QTemporaryDir& dir, int n) {
    const QString path = dir.filePath(QStringLiteral("%1.png").arg(n));
    QImage img(400, 300, QImage::Format_RGB32);
    // The hue steps by 20 degrees per picture (1 gives hue 20, 3 gives hue 60), so each numbered
    // picture gets its own colour.
    img.fill(QColor::fromHsv(n * 20 % 360, 200, 200));
    img.save(path);
    return path;
}

} // namespace

TEST(MonthlyPicturesDialog, ListsPicturesInMonthOrderWithThumbnails) {
    QTemporaryDir dir;
    QStringList files;
    for (int n = 1; n <= 3; ++n) files << picture(dir, n);
    // Starts unmarked with no pictures and an empty folder, so the next check shows that adding
    // pictures alone sets the mark.
    MonthlyPicturesDlg dlg(false, {}, {});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("月ごとの写真"));
    EXPECT_FALSE(dlg.Marked());
    dlg.AddPictures(files);
    EXPECT_TRUE(dlg.Marked()); // adding pictures means using them
    EXPECT_EQ(dlg.Pictures(), files);
    auto* list = dlg.findChild<QListWidget*>(QStringLiteral("List_Pictures"));
    ASSERT_NE(list, nullptr);
    // Each row reads as the month number, a colon and the file name.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("1: 1.png"));
    // The thumbnail is small, never the whole picture.
    const QSize icon = list->item(0)->icon().availableSizes().value(0);
    EXPECT_LE(icon.width(), 96);
    EXPECT_GT(icon.width(), 0);

    // The last picture moved one place forward becomes month 2.
    list->setCurrentRow(2);
    // Moving row 2 up swaps it with row 1, turning [1,2,3] into [1,3,2], and the labels are
    // renumbered.
    dlg.findChild<QAbstractButton*>(QStringLiteral("Btn_Up"))->click();
    EXPECT_EQ(dlg.Pictures(), (QStringList{files[0], files[2], files[1]}));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("2: 3.png"));
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
    // Removing the first row of [1,3,2] leaves [3,2].
    dlg.findChild<QAbstractButton*>(QStringLiteral("Btn_Remove"))->click();
    EXPECT_EQ(dlg.Pictures(), (QStringList{files[2], files[1]}));
}

TEST(MonthlyPicturesDialog, KeepsAtMostTwoYearsOfPicturesAndItsFolder) {
    QTemporaryDir dir;
    const QString one = picture(dir, 1);
    QStringList many;
    // Thirty copies of one path are passed, so duplicates are not merged, and the dialog cuts the
    // list to 24.
    for (int i = 0; i < 30; ++i) many << one;
    MonthlyPicturesDlg dlg(true, many, dir.path());
    EXPECT_EQ(dlg.Pictures().size(), 24);
    EXPECT_EQ(dlg.Folder(), dir.path());
    EXPECT_TRUE(dlg.Marked());
}
