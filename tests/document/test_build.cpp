#include "DocFixture.h"
#include "TestGuards.h"

#include "document/DocumentBuild.h"
#include "document/DocumentInfo.h"
#include "objects/ObjectKinds.h"
#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

QJsonObject parse(const char* json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

std::string text(const QJsonObject& o) {
    return QJsonDocument(o).toJson().toStdString();
}

// What `info` prints for the document a description builds.
QJsonObject infoOfBuilt(const QJsonObject& spec, const QString& baseFolder = QString(),
                        const PictureSink& pictures = {}) {
    DocumentCore doc;
    buildDocument(spec, baseFolder, doc);
    return documentInfo(doc, 6, 0, pictures);
}

// Hands each picture's bytes to a file in `folder`, as `info --pictures`
// does.
PictureSink picturesInto(const QString& folder) {
    return [folder](const EncodedPicture& picture, const QString& name) {
        const QString file = folder + '/' + name + (picture.type() == imJpg ? ".jpg" : ".png");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture.bytes());
        return file;
    };
}

QJsonArray frontOf(const QJsonObject& info) {
    return info["front"].toObject()["objects"].toArray();
}

QJsonObject frontObject(const QJsonObject& info, int index) {
    return info["front"].toObject()["objects"].toArray()[index].toObject();
}

// A description written the way a template author writes one: classes by
// name or kind number, colours as "#RRGGBB", enumerations by name or number,
// most properties left at their defaults.
const char* const kAuthoredSpec = R"({
  "paper": {"PaperVec": 0, "ScreenVec": 0, "XSize": 1000, "YSize": 1480,
            "XCount": 1, "YCount": 1, "XObjSize": 1000, "YObjSize": 1480},
  "PrintMode": 1,
  "RecordMainFile": "名簿.csv",
  "front": {
    "background": {"width": 48, "height": 32, "shown": false, "placeholder": true},
    "objects": [
      {"class": "TPriLabel", "MmLeft": 50, "MmTop": 60, "MmWidth": 200, "MmHeight": 700,
       "DataString": "春の便り", "FontAngle": "faLong", "SidePos": 3,
       "Font": {"Name": "ＭＳ 明朝", "Color": "#336699", "Bold": true}, "SameFSize": 28},
      {"kind": 2, "CategoryNum": -63, "CategoryName": "2027", "DataString": "2027",
       "FieldMode": "fmJetPrint", "FieldPStyle": {"PageBltStyle": "pbFirst"}},
      {"class": "TPriShape", "kind": 3, "Shape": "Ellipse",
       "Pen": {"Color": 255, "Style": "psDot"}, "Brush": {"Style": "bsClear"}},
      {"class": "TPriLine", "StartPoint": {"x": 0, "y": 10}, "EndPoint": {"x": 40, "y": 0}},
      {"class": "TPriPortal", "Rows": 4, "Dataname": "明細"},
      {"class": "TPriImage",
       "BaseBmp": {"width": 12, "height": 9, "ImageType": "imPng", "placeholder": true},
       "TransParent": false, "FurtherValues": [4, 3, 2, 1]},
      {"class": "TPriCarendar", "Year": 2027, "Month": 1, "StartYoubi": "sySun",
       "CarenType": "caSide", "SunColor": "#FF0000", "HolibackColor2": 33554687}
    ]
  },
  "back": {"background": {"present": false},
           "objects": [{"class": "TPriLabel", "DataString": "裏"}]}
})";

} // namespace

TEST(DocumentBuild, InfoOfABuiltDocumentBuildsTheSameDocumentAgain) {
    QTemporaryDir pictures;
    const QJsonObject first = infoOfBuilt(parse(kAuthoredSpec));
    const QJsonObject withFiles =
        infoOfBuilt(parse(kAuthoredSpec), QString(), picturesInto(pictures.path()));
    const QJsonObject second = infoOfBuilt(withFiles);
    EXPECT_EQ(text(first), text(second));

    // The shorthand forms arrive as the file keeps them.
    const QJsonObject label = frontObject(first, 0);
    EXPECT_EQ(label["Font"].toObject()["Color"].toInteger(), 0x00996633);
    EXPECT_EQ(label["SidePos"].toString(), "psKintou");
    // Vertical writing survives the file only through the angle.
    EXPECT_EQ(label["FontAngle"].toString(), "faLong");
    EXPECT_EQ(label["BltAngle"].toInt(), 900);
    EXPECT_EQ(frontObject(first, 2)["Shape"].toString(), "Ellipse");
    EXPECT_EQ(frontObject(first, 5)["BaseBmp"].toObject()["width"].toInt(), 12);
    EXPECT_EQ(frontObject(first, 6)["SunColor"].toInteger(), 0x000000FF);
    EXPECT_EQ(frontObject(first, 6)["HolibackColor2"].toInteger(), 0x020000FF);
    EXPECT_EQ(first["paper"].toObject()["YObjSize"].toInt(), 1480);
    EXPECT_EQ(first["front"].toObject()["background"].toObject()["height"].toInt(), 32);
    EXPECT_FALSE(first["front"].toObject()["background"].toObject()["shown"].toBool());
    EXPECT_EQ(first["back"].toObject()["objects"].toArray().size(), 1);
}

TEST(DocumentBuild, TheRichDocumentComesBackFromItsDescription) {
    DocumentCore original;
    fillRichDocument(original);
    QByteArray bytes;
    ASSERT_TRUE(original.SaveToBytes(bytes, 0));
    DocumentCore read;
    ASSERT_TRUE(read.LoadFromBytes(bytes, 0)) << read.lastError().toStdString();

    // With its pictures handed out as files the description builds the
    // very same file, pictures byte for byte.
    QTemporaryDir pictures;
    const QJsonObject info = documentInfo(read, 6, 0, picturesInto(pictures.path()));
    EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files),
              (QStringList{"back-background.jpg", "front-background.jpg", "front-object-1.png"}));
    EXPECT_EQ(buildDocumentFile(info, QString()), bytes);

    // Without them it holds only the pictures' sizes, and building from
    // it is refused at the first picture instead of losing them.
    try {
        buildDocumentFile(documentInfo(read, 6, 0), QString());
        ADD_FAILURE() << "built without its pictures";
    } catch (const EDocumentSpec& e) {
        EXPECT_TRUE(e.message().startsWith(
            "front.background: a picture of 64 x 48 pixels is given without its bytes"))
            << e.message().toStdString();
    }
}

TEST(DocumentBuild, EveryListedKindBuildsAndReadsBackAtEveryVersion) {
    // The rich description above has every kind the list holds.
    std::set<int> described;
    for (const QJsonValue& o : frontOf(infoOfBuilt(parse(kAuthoredSpec))))
        described.insert(o.toObject()["kind"].toInt());
    for (const TObjectKindInfo& k : ObjectKinds())
        EXPECT_TRUE(described.count(k.number)) << k.className;

    for (const TObjectKindInfo& k : ObjectKinds()) {
        // Everything `info` reports of a fresh object is a key the builder
        // takes, and the same object comes back from it.
        QJsonObject byName = parse(R"({"front": {"objects": [{}]}})");
        QJsonObject front = byName["front"].toObject();
        front["objects"] = QJsonArray{QJsonObject{{"class", QString::fromLatin1(k.className)}}};
        byName["front"] = front;
        const QJsonObject info = infoOfBuilt(byName);
        const QJsonObject object = frontObject(info, 0);
        EXPECT_EQ(object["kind"].toInt(), k.number) << k.className;
        EXPECT_EQ(text(infoOfBuilt(info)), text(info)) << k.className;

        // Every property of it, written by each document version and read
        // back, is what was written (the builder refuses otherwise).
        for (int version = 1; version <= DocumentCore::kWriteVersion; ++version) {
            QJsonObject spec = info;
            spec["version"] = version;
            try {
                EXPECT_FALSE(buildDocumentFile(spec, QString()).isEmpty());
            } catch (const EDocumentSpec& e) {
                ADD_FAILURE() << k.className << " version " << version << ": "
                              << e.message().toStdString();
            }
        }
    }
}

namespace {
struct Case {
    const char* spec;
    const char* messageStart;
};
} // namespace

TEST(DocumentBuild, RefusesWithTheKeyPathOfTheFault) {
    const Case cases[] = {
        {R"({"Paper": {}})", "Paper: unknown key"},
        {R"({"version": 7})", "version: "},
        {R"({"paper": {"YSpace": -1}})", "paper.YSpace: cannot be negative"},
        {R"({"paper": {"PaperVec": 2}})", "paper.PaperVec: "},
        {R"({"front": {"objects": [{"MmLeft": 10}]}})", "front.objects[0]: an object needs"},
        {R"({"front": {"objects": [{"kind": 7}]}})", "front.objects[0].kind: unknown kind 7"},
        {R"({"front": {"objects": [{"kind": -1}]}})", "front.objects[0].kind: unknown kind -1"},
        {R"({"front": {"objects": [{"class": "TPriBase"}]}})",
         "front.objects[0].class: unknown class \"TPriBase\" (one of TPriLabel, TPriImage"},
        {R"({"front": {"objects": [{"class": "TPriLabel", "kind": 6}]}})",
         "front.objects[0].class: TPriLabel is kind 0"},
        {R"({"front": {"objects": [{"kind": 0}, {"kind": 0, "SidePos": "psMiddle"}]}})",
         "front.objects[1].SidePos: unknown value \"psMiddle\" (one of psLeft,"},
        {R"({"front": {"objects": [{"kind": 0, "MmLeft": "10"}]}})",
         "front.objects[0].MmLeft: expected a 32-bit integer"},
        {R"({"front": {"objects": [{"kind": 0, "MmLeft": 1.5}]}})",
         "front.objects[0].MmLeft: expected a 32-bit integer"},
        {R"({"front": {"objects": [{"kind": 0, "Font": {"Color": "#12345"}}]}})",
         "front.objects[0].Font.Color: expected a colour"},
        {R"({"front": {"objects": [{"kind": 0, "Font": {"Colour": 1}}]}})",
         "front.objects[0].Font.Colour: unknown key"},
        {R"({"front": {"objects": [{"kind": 0, "FontAngle": "faLong", "BltAngle": 0}]}})",
         "front.objects[0].BltAngle: a document file does not keep this value"},
        {R"({"front": {"objects": [{"kind": 0, "DataString": "\u00e9t\u00e9"}]}})",
         "front.objects[0].DataString: a document file does not keep this value"},
        {R"({"front": {"objects": [{"kind": 2, "CategoryName": "年", "DataString": "月"}]}})",
         "front.objects[0].DataString: a document file does not keep this value; it reads "
         "back as \"年\""},
        {R"({"front": {"objects": [{"kind": 6, "file": "a.png"}]}})",
         "front.objects[0].file: only image objects"},
        {R"({"front": {"objects": [{"kind": 1, "BaseBmp": {"width": 5}}]}})",
         "front.objects[0].BaseBmp: width and height go together"},
        {R"({"front": {"background": {"file": "missing.jpg"}}})",
         "front.background.file: no such file"},
        {R"({"back": {"background": {"present": true}}})", "back.background.present: true needs"},
        {R"({"back": {"background": {"present": true, "width": 8, "height": 6}}})",
         "back.background: a picture of 8 x 6 pixels is given without its bytes"},
        {R"({"front": {"objects": [{"kind": 0}, {"kind": 1, "BaseBmp": {"width": 5, "height": 4}}]}})",
         "front.objects[1].BaseBmp: a picture of 5 x 4 pixels is given without its bytes"},
        {R"({"front": {"objects": [{"kind": 1, "BaseBmp": {"placeholder": true}}]}})",
         "front.objects[0].BaseBmp.placeholder: true needs a width and height"},
        {R"({"front": {"background": {"width": 8, "height": 6, "placeholder": 1}}})",
         "front.background.placeholder: expected true or false"},
        {R"({"back": {"background": {"shown": true}}})", "back.background.shown: unknown key"},
        {R"({"saveForm": 1, "front": {"objects": [{"kind": 0}, {"kind": 1}]}})",
         "front.objects[1]: a document of save form 1 does not keep TPriImage objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        try {
            buildDocumentFile(parse(c.spec), QDir::tempPath());
            ADD_FAILURE() << "built without complaint";
        } catch (const EDocumentSpec& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.messageStart)))
                << e.message().toStdString();
        }
    }
}

TEST(DocumentBuild, KeepsKinsokuLineGapAndKanjiNumeralsOfTextsAndFields) {
    const QJsonObject info = infoOfBuilt(parse(R"({"front": {"objects": [
        {"kind": 0, "KinsokuCheck": true, "LongSpace": "lsWide", "LongKanaCheck": true},
        {"kind": 2, "KinsokuCheck": true},
        {"kind": 0}]}})"));
    EXPECT_TRUE(frontObject(info, 0)["KinsokuCheck"].toBool());
    EXPECT_EQ(frontObject(info, 0)["LongSpace"].toString(), QStringLiteral("lsWide"));
    EXPECT_TRUE(frontObject(info, 0)["LongKanaCheck"].toBool());
    EXPECT_TRUE(frontObject(info, 1)["KinsokuCheck"].toBool());
    EXPECT_FALSE(frontObject(info, 2)["KinsokuCheck"].toBool());
    EXPECT_EQ(frontObject(info, 2)["LongSpace"].toString(), QStringLiteral("lsNormal"));
}

TEST(DocumentBuild, KeepsAFieldsAddressSettingsAndRefusesWhatItCannotKeep) {
    const QJsonObject spec = parse(R"({"front": {"objects": [
        {"kind": 2, "AddressRole": "arPostalRecipient", "AddressPrintBoxes": true},
        {"kind": 2, "AddressRole": "arAddress", "AddressDigits": "adPositional",
         "AddressHyphen": "ahNo"},
        {"kind": 2, "AddressRole": "arName", "AddressHonorific": "御中"},
        {"kind": 2}]}})");
    const QJsonObject info = infoOfBuilt(spec);
    struct Want {
        const char *role, *digits, *hyphen;
        bool boxes;
        const char* honorific;
    } wants[] = {
        {"arPostalRecipient", "adDigitByDigit", "ahDash", true, "様"},
        {"arAddress", "adPositional", "ahNo", false, "様"},
        {"arName", "adDigitByDigit", "ahDash", false, "御中"},
        {"arNone", "adDigitByDigit", "ahDash", false, "様"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject o = frontObject(info, i);
        EXPECT_EQ(o["AddressRole"].toString(), QString::fromUtf8(wants[i].role));
        EXPECT_EQ(o["AddressDigits"].toString(), QString::fromUtf8(wants[i].digits));
        EXPECT_EQ(o["AddressHyphen"].toString(), QString::fromUtf8(wants[i].hyphen));
        EXPECT_EQ(o["AddressPrintBoxes"].toBool(), wants[i].boxes);
        EXPECT_EQ(o["AddressHonorific"].toString(), QString::fromUtf8(wants[i].honorific));
    }
    // What info prints builds the same file again.
    EXPECT_EQ(buildDocumentFile(info, QString()), buildDocumentFile(spec, QString()));

    const Case bad[] = {
        {R"({"front": {"objects": [{"kind": 2, "AddressRole": "arStamp"}]}})",
         "front.objects[0].AddressRole: unknown value \"arStamp\" (one of arNone,"},
        {R"({"front": {"objects": [{"kind": 2, "AddressHonorific": "とても長い敬称の言葉です"}]}})",
         "front.objects[0].AddressHonorific: "},
        {R"({"front": {"objects": [{"kind": 0, "AddressRole": "arName"}]}})",
         "front.objects[0].AddressRole: unknown key"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.spec);
        try {
            buildDocumentFile(parse(c.spec), QDir::tempPath());
            ADD_FAILURE() << "built without complaint";
        } catch (const EDocumentSpec& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.messageStart)))
                << e.message().toStdString();
        }
    }
}

TEST(DocumentBuild, LoadsPictureFilesBesideTheDescriptionAndInTheApplicationFolder) {
    QTemporaryDir specDir, appDir;
    ASSERT_TRUE(QDir(specDir.path()).mkpath("pics"));
    ASSERT_TRUE(QDir(appDir.path()).mkpath("sozai"));
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    ASSERT_TRUE(red.save(specDir.filePath("pics/back.png")));
    QImage blue(16, 24, QImage::Format_RGB32);
    blue.fill(QColor(20, 20, 220));
    ASSERT_TRUE(blue.save(appDir.filePath("sozai/photo.png")));

    std::optional<AppFolderGuard> folder(std::in_place, appDir.path());
    const QJsonObject spec = parse(R"({
      "front": {"background": {"file": "pics/back.png"},
                "objects": [{"class": "TPriImage", "file": "app:sozai/photo.png"},
                            {"class": "TPriImage", "file": "app:sozai/photo.png",
                             "BaseBmp": {"ImageType": "imJpg", "width": 16, "height": 24}}]}})");
    DocumentCore doc;
    EXPECT_NO_THROW(buildDocument(spec, specDir.path(), doc));
    folder.reset();

    const QImage& back = doc.BackObject().BackTopBmp();
    ASSERT_EQ(back.size(), QSize(30, 20));
    EXPECT_GT(qRed(back.pixel(15, 10)), 200);
    EXPECT_LT(qBlue(back.pixel(15, 10)), 60);
    ASSERT_EQ(doc.ObjectList().size(), 2u);
    const auto* png = dynamic_cast<const TPriImage*>(doc.ObjectList()[0].get());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->ImageType(), imPng);
    ASSERT_EQ(png->BaseBmp().size(), QSize(16, 24));
    EXPECT_GT(qBlue(png->BaseBmp().pixel(8, 12)), 200);
    // The encoding the description names wins over the file's.
    const auto* jpg = dynamic_cast<const TPriImage*>(doc.ObjectList()[1].get());
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(jpg->ImageType(), imJpg);

    // A size that contradicts the file is refused rather than kept quietly.
    const QJsonObject wrongSize = parse(R"({"front": {"objects": [{"class": "TPriImage",
        "file": "pics/back.png", "BaseBmp": {"width": 31, "height": 20}}]}})");
    try {
        buildDocumentFile(wrongSize, specDir.path());
        ADD_FAILURE() << "built without complaint";
    } catch (const EDocumentSpec& e) {
        EXPECT_TRUE(e.message().startsWith("front.objects[0].BaseBmp.width: "))
            << e.message().toStdString();
    }
}
