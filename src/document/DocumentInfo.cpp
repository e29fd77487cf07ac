#include "document/DocumentInfo.h"

#include "document/DocumentCore.h"
#include "objects/PriImage.h"

#include <QJsonArray>

namespace {

bool hasPixels(const EncodedPicture& pic) {
    return !pic.isNull() && pic.width() > 0 && pic.height() > 0;
}

QJsonObject backgroundInfo(const EncodedPicture& pic, bool front, bool shown,
                           const PictureSink& pictures) {
    QJsonObject o;
    const bool present = hasPixels(pic);
    o.insert("present", present);
    if (front) o.insert("shown", shown);
    o.insert("width", pic.width());
    o.insert("height", pic.height());
    if (present && pictures)
        o.insert("file", pictures(pic, QLatin1String(front ? "front" : "back") +
                                           QStringLiteral("-background")));
    return o;
}

QJsonArray objectsInfo(const TObjectList& list, const char* side, const PictureSink& pictures) {
    QJsonArray arr;
    for (const auto& obj : list) {
        QJsonObject o;
        o.insert("kind", obj->ObjectNum());
        o.insert("class", QString::fromLatin1(obj->ClassName()));
        obj->DescribeProperties(o);
        const auto* image = dynamic_cast<const TPriImage*>(obj.get());
        if (image && pictures && hasPixels(image->BasePicture()))
            o.insert(
                "file",
                pictures(image->BasePicture(),
                         QStringLiteral("%1-object-%2").arg(QLatin1String(side)).arg(arr.size())));
        arr.append(o);
    }
    return arr;
}

} // namespace

QJsonObject documentInfo(const DocumentCore& doc, int version, int saveForm,
                         const PictureSink& pictures) {
    QJsonObject root;
    root.insert("version", version);
    root.insert("saveForm", saveForm);
    QJsonObject paper;
    for (int p = 0; p < TPriPaper::kPropertyCount; ++p)
        paper.insert(QString::fromLatin1(TPriPaper::PropertyName(p)), doc.PrintPaper().Get(p));
    root.insert("paper", paper);
    root.insert("PrintMode", doc.PrintMode());
    root.insert("RecordMainFile", doc.RecordMainFile());
    root.insert("RecordMeisaiFile", doc.RecordMeisaiFile());
    // Named only when on, so the description of any other document stays
    // as it was.
    if (doc.RecordHeader()) root.insert("RecordHeader", true);
    const TPriBackImage& back = doc.BackObject();
    QJsonObject front;
    front.insert("background",
                 backgroundInfo(back.BackTopPicture(), true, back.BltBackCheck(), pictures));
    front.insert("objects", objectsInfo(doc.ObjectList(), "front", pictures));
    root.insert("front", front);
    QJsonObject backSide;
    backSide.insert("background", backgroundInfo(back.BackBackPicture(), false, false, pictures));
    backSide.insert("objects", objectsInfo(doc.BackObjectList(), "back", pictures));
    root.insert("back", backSide);
    return root;
}
