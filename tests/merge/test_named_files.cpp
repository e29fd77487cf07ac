// Files a document names (record files, monthly pictures) are read only
// from the document's own folder and the user's places, or once allowed.

#include "document/ClipboardPayload.h"
#include "document/DocumentCore.h"
#include "document/MonthSeries.h"
#include "document/NamedFiles.h"
#include "merge/PrintRecords.h"
#include "objects/PriImage.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Parent folders are made first so nested names such as "data/sub.csv" can be written; a failed
// ASSERT returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// QImage::save picks the format from the file's extension, so each ".png" path gets a readable 8
// by 8 picture.
void writePicture(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(img.save(path));
}

// A folder holding a document (never written: only its path matters) and,
// beside it, a folder of somebody else's files.
struct Place {
    QTemporaryDir dir;
    QString doc() const { return dir.filePath(QStringLiteral("mine/letter.tda")); }
    QString mine(const char* name) const { return dir.filePath(QStringLiteral("mine/") + name); }
    QString other(const char* name) const { return dir.filePath(QStringLiteral("other/") + name); }
};

} // namespace

TEST(NamedFiles, RecordFilesOutsideTheDocumentsFolderWaitForTheUsersLeave) {
    Place place;
    writeFile(place.mine("cards.csv"), "1,山田\n2,佐藤\n");
    writeFile(place.mine("data/sub.csv"), "1,a\n");
    writeFile(place.other("secret.csv"), "1,secret\n");
    writeFile(place.dir.filePath(QStringLiteral("mine2/secret.csv")), "1,secret\n");
    // Each case gives the name as the document stores it, the absolute path FindRecordFile must
    // turn it into, and whether loading needs no leave; the "mine2" case checks that a folder
    // whose name merely starts like the document's folder still counts as outside.
    const struct {
        const char* what;
        QString named; // as the document names it
        QString path;  // where it lies
        bool readWithoutAsking;
    } cases[] = {
        {"a bare name beside the document", "cards.csv", place.mine("cards.csv"), true},
        {"a path below the document's folder", "data/sub.csv", place.mine("data/sub.csv"), true},
        {"a path up and out of it", "../other/secret.csv", place.other("secret.csv"), false},
        {"an absolute path elsewhere", place.other("secret.csv"), place.other("secret.csv"), false},
        {"a sibling folder whose name begins alike", "../mine2/secret.csv",
         place.dir.filePath(QStringLiteral("mine2/secret.csv")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        // The document's path decides the folder that bare and relative record names are resolved
        // against and read from without asking.
        doc.SetTempLatePath(place.doc());
        doc.SetPrintMode(3);
        doc.SetRecordMainFile(c.named);
        // Relative names are taken from the document's folder and cleaned, so
        // "../other/secret.csv" ends as the same absolute path as the one named outright.
        EXPECT_EQ(FindRecordFile(c.named, place.doc()), c.path);
        TPrintRecordFiles files;
        QString why;
        // A file outside the document's folder without leave makes the load fail and fills why
        // with a message holding the resolved path.
        EXPECT_EQ(LoadPrintRecords(doc, 3, QString(), QString(), files, &why), c.readWithoutAsking)
            << why.toStdString();
        EXPECT_EQ(RecordFilesToAllow(doc, 3).isEmpty(), c.readWithoutAsking);
        if (c.readWithoutAsking) continue;
        // A refused load must leave Main unset: nothing of the file may be read before leave is
        // given.
        EXPECT_FALSE(files.Main) << "read before the user allowed it";
        EXPECT_TRUE(why.contains(c.path)) << why.toStdString();
        EXPECT_EQ(RecordFilesToAllow(doc, 3), QStringList{c.path});
        // Mode 0 reads no records: nothing to ask.
        EXPECT_TRUE(RecordFilesToAllow(doc, 0).isEmpty());
        doc.AllowNamed(c.path);
        EXPECT_TRUE(LoadPrintRecords(doc, 3, QString(), QString(), files, &why)) << why.toStdString();
        ASSERT_TRUE(files.Main);
        EXPECT_EQ(files.Main->ValueAt(0, 0, 1), QStringLiteral("secret"));
        // Another document read into the same place starts unasked again.
        DocumentCore next;
        next.SetTempLatePath(place.doc());
        next.SetRecordMainFile(c.named);
        EXPECT_FALSE(next.MayReadNamed(c.path));
    }
}

// A path passed to LoadPrintRecords as its third argument is read even outside the document's
// folder and with no AllowNamed call.
TEST(NamedFiles, AFileGivenOnPurposeIsReadWhereverItIs) {
    Place place;
    writeFile(place.other("given.csv"), "1,x\n");
    DocumentCore doc;
    doc.SetTempLatePath(place.doc());
    doc.SetRecordMainFile(place.other("given.csv"));
    TPrintRecordFiles files;
    QString why;
    EXPECT_TRUE(LoadPrintRecords(doc, 3, place.other("given.csv"), QString(), files, &why))
        << why.toStdString();
}

TEST(NamedFiles, MonthlyPicturesResolveBesideTheDocumentAndAskForTheRest) {
    Place place;
    writePicture(place.mine("photos/1.png"));
    writePicture(place.other("2.png"));
    writePicture(place.other("folder/3.png"));
    DocumentCore doc;
    doc.SetTempLatePath(place.doc());
    // The picture gets its own bitmap, type and size in millimetres, then monthly settings: one
    // listed picture beside the document, one elsewhere, and a folder elsewhere for months past
    // the list.
    auto picture = std::make_unique<TPriImage>();
    QImage own(8, 8, QImage::Format_RGB32);
    own.fill(Qt::gray);
    picture->SetBaseBmp(own);
    picture->SetBltBmp(own);
    picture->SetImageType(imPng);
    picture->SetMmWidth(100);
    picture->SetMmHeight(100);
    picture->SetMonthlyCheck(true);
    // Relative to the document, not to wherever the program was started.
    picture->SetMonthlyPictures({QStringLiteral("photos/1.png"), place.other("2.png")});
    picture->SetMonthlyFolder(QStringLiteral("../other/folder"));
    TPriImage& p = *picture;
    doc.AppendObject(std::move(picture));

    // Month 0 comes from the first listed name, resolved against the document's folder; month 2
    // lies past the two listed names and is found in the monthly folder as "3.png".
    EXPECT_EQ(months::pictureFile(p, 0, place.doc()), place.mine("photos/1.png"));
    EXPECT_EQ(months::pictureFile(p, 2, place.doc()), place.other("folder/3.png"));
    QString why;
    // The second argument is how many months are checked: with 1 only the picture beside the
    // document counts, so nothing needs leave and page 0 draws.
    EXPECT_TRUE(months::checkPictures(doc, 1, &why)) << why.toStdString();
    EXPECT_TRUE(months::filesToAllow(doc, 1).isEmpty());
    EXPECT_NO_THROW(months::page(doc, 0));

    // Two months bring in "2.png" from the other folder, so the check fails naming it and drawing
    // page 1 throws.
    EXPECT_FALSE(months::checkPictures(doc, 2, &why));
    EXPECT_TRUE(why.contains(place.other("2.png"))) << why.toStdString();
    EXPECT_THROW(months::page(doc, 1), Exception);
    // Leave is asked once for the monthly folder as a whole, as a cleaned path, after the listed
    // file.
    EXPECT_EQ(months::filesToAllow(doc, 3),
              (QStringList{place.other("2.png"), QDir::cleanPath(place.other("folder"))}));

    for (const QString& f : months::filesToAllow(doc, 3)) doc.AllowNamed(f);
    EXPECT_TRUE(months::filesToAllow(doc, 3).isEmpty());
    EXPECT_TRUE(months::checkPictures(doc, 3, &why)) << why.toStdString();
    EXPECT_NO_THROW(months::page(doc, 2));
}

// After a round trip through the clipboard payload the picture keeps its monthly flag but comes
// back with no picture names and no folder, so a pasted object names no files.
TEST(NamedFiles, APastedPictureBringsNoPathsAlong) {
    TPriImage picture;
    QImage own(8, 8, QImage::Format_RGB32);
    own.fill(Qt::gray);
    picture.SetBaseBmp(own);
    picture.SetBltBmp(own);
    picture.SetImageType(imPng);
    picture.SetMmWidth(100);
    picture.SetMmHeight(100);
    picture.SetMonthlyCheck(true);
    picture.SetMonthlyPictures({QStringLiteral("/etc/shadow.png")});
    picture.SetMonthlyFolder(QStringLiteral("/root/.ssh"));
    const QByteArray payload = BuildClipboardPayload({&picture});
    const ParsedPayload parsed = ParseClipboardPayload(payload, QPoint(0, 0));
    ASSERT_EQ(parsed.objects.size(), 1u);
    const auto* pasted = dynamic_cast<const TPriImage*>(parsed.objects[0].get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->MonthlyCheck());
    EXPECT_TRUE(pasted->MonthlyPictures().isEmpty());
    EXPECT_TRUE(pasted->MonthlyFolder().isEmpty());
}

// A record file the user chose, as the document keeps it: relative to the
// document's folder when it lies there, the bare name in the record file
// folder, the whole path anywhere else; looked up again, every name finds
// the file chosen.
TEST(NamedFiles, AChosenRecordFileIsKeptRelativeWhereItCanBe) {
    Place place;
    writeFile(place.mine("cards.csv"), "1,a\n");
    writeFile(place.mine("data/sub.csv"), "1,a\n");
    writeFile(place.other("secret.csv"), "1,a\n");
    writeFile(place.dir.filePath(QStringLiteral("mine2/x.csv")), "1,a\n");
    // A name the record file folder also holds: the one beside the document
    // must not be read as the record folder's.
    const QString shared =
        QStringLiteral("velmora-test-%1.csv").arg(QCoreApplication::applicationPid());
    const QString inRecords = QDir(paths::recordFileFolder()).filePath(shared);
    writeFile(inRecords, "1,records\n");
    writeFile(place.mine(shared.toUtf8().constData()), "1,mine\n");
    // The copy in the record file folder lies outside the temporary folder, so this guard removes
    // it when the test ends, whether or not an expectation failed.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{inRecords};
    // Absolute kept names are compared in canonical form, so the expected ones are built from the
    // canonical temporary folder rather than its path as given.
    const QString canon = namedfiles::canonical(place.dir.path());
    // A file beside the document keeps "./" so it is not taken for a bare name, which the
    // record-folder case shows means that folder; a deeper one keeps its relative path, one
    // elsewhere or under an unsaved document the whole canonical path.
    const struct {
        const char* what;
        QString chosen, document, kept;
    } cases[] = {
        {"beside the document", place.mine("cards.csv"), place.doc(), "./cards.csv"},
        {"below its folder", place.mine("data/sub.csv"), place.doc(), "data/sub.csv"},
        {"elsewhere", place.other("secret.csv"), place.doc(), canon + "/other/secret.csv"},
        {"a sibling folder whose name begins alike",
         place.dir.filePath(QStringLiteral("mine2/x.csv")), place.doc(), canon + "/mine2/x.csv"},
        {"in the record file folder", inRecords, place.doc(), shared},
        {"beside the document, named as one in the record folder",
         place.mine(shared.toUtf8().constData()), place.doc(), "./" + shared},
        {"a document not saved yet", place.mine("cards.csv"), QString(), canon + "/mine/cards.csv"},
        {"nothing chosen", QString(), place.doc(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each kept name must lead back to the file chosen: FindRecordFile on it, with the same
        // document, gives the chosen file once both are canonical.
        const QString kept = RecordFileName(c.chosen, c.document);
        EXPECT_EQ(kept, c.kept);
        if (!c.chosen.isEmpty()) {
            EXPECT_EQ(namedfiles::canonical(FindRecordFile(kept, c.document)),
                      namedfiles::canonical(c.chosen));
        }
    }
}

TEST(NamedFiles, ANameTheDocumentCannotHoldIsRefusedNotCut) {
    const struct {
        const char* what;
        QString name;
        bool fits;
    } cases[] = {
        {"Japanese", QStringLiteral("/home/山田/名簿①.csv"), true},
        {"a character CP932 has not", QStringLiteral("/home/user/주소록.csv"), false},
        {"an emoji", QStringLiteral("./名簿😀.csv"), false},
        {"4096 bytes", QString(4096, QLatin1Char('a')), true},
        {"4097 bytes", QString(4097, QLatin1Char('a')), false},
        {"2049 kanji of two bytes", QString(2049, QChar(0x540D)), false},
        {"2048 kanji of two bytes", QString(2048, QChar(0x540D)), true},
    };
    // An empty fault means the name fits; per the cases it must encode in CP932 and take at most
    // 4096 bytes there, so 2048 two-byte kanji (4096 bytes) fit and 2049 (4098) do not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecordFileNameFault(c.name).isEmpty(), c.fits);
    }
}
