#include "document/DocumentInfo.h"

#include "document/DocumentCore.h"

#include <QJsonArray>

namespace {

QJsonObject backgroundInfo(const EncodedPicture& pic, bool front, bool shown) {
    QJsonObject o;
    const bool present = !pic.isNull() && pic.width() > 0 && pic.height() > 0;
    o.insert("present", present);
    if (front) o.insert("shown", shown);
    o.insert("width", pic.width());
    o.insert("height", pic.height());
    return o;
}

QJsonArray objectsInfo(const TObjectList& list) {
    QJsonArray arr;
    for (const auto& obj : list) {
        QJsonObject o;
        o.insert("kind", obj->ObjectNum());
        o.insert("class", QString::fromLatin1(obj->ClassName()));
        obj->DescribeProperties(o);
        arr.append(o);
    }
    return arr;
}

} // namespace

QJsonObject documentInfo(const DocumentCore& doc, int version, int saveForm) {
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
    const TPriBackImage& back = doc.BackObject();
    QJsonObject front;
    front.insert("background", backgroundInfo(back.BackTopPicture(), true, back.BltBackCheck()));
    front.insert("objects", objectsInfo(doc.ObjectList()));
    root.insert("front", front);
    QJsonObject backSide;
    backSide.insert("background", backgroundInfo(back.BackBackPicture(), false, false));
    backSide.insert("objects", objectsInfo(doc.BackObjectList()));
    root.insert("back", backSide);
    return root;
}
