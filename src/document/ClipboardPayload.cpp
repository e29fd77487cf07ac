#include "document/ClipboardPayload.h"

#include "document/TextSettingsBlock.h"
#include "objects/PriImage.h"

#include "objects/PriBase.h"
#include "platform/BinaryStream.h"
#include "platform/Limits.h"

namespace {

// Puts the objects' paper positions back however writing ends.
class PositionRestore {
public:
    explicit PositionRestore(const std::vector<TPriBase*>& objects) : objects_(objects) {
        saved_.reserve(objects.size());
        for (const TPriBase* o : objects)
            saved_.push_back(o->GetMmPos());
    }
    ~PositionRestore() {
        for (size_t i = 0; i < objects_.size(); ++i)
            objects_[i]->SetMmPos(saved_[i]);
    }
    PositionRestore(const PositionRestore&) = delete;
    PositionRestore& operator=(const PositionRestore&) = delete;

private:
    const std::vector<TPriBase*>& objects_;
    std::vector<QPoint> saved_;
};

} // namespace

QByteArray BuildClipboardPayload(const std::vector<TPriBase*>& selection) {
    if (selection.empty()) return {};
    BinaryWriter s;
    s.writeI32(kPayloadStartMarker);
    s.writeI32(static_cast<int32_t>(selection.size()));
    const QPoint origin = selection.front()->GetMmPos();
    PositionRestore restore(selection);
    for (TPriBase* o : selection) {
        o->SetMmPos(o->GetMmPos() - origin);
        s.writeI32(o->ObjectNum());
        o->SaveToStream(s, kPayloadVersion);
    }
    s.writeI32(kPayloadEndMarker);
    // The text settings the records cannot hold, as in a document file.
    textsettings::write(s, {selection});
    return s.take();
}

ParsedPayload ParseClipboardPayload(QByteArrayView data, QPoint pastePointMm) {
    ParsedPayload result;
    BinaryReader s(data);
    try {
        // A payload is a document's worth of pictures at most.
        limits::PixelBudget pixels;
        if (s.readI32() != kPayloadStartMarker) {
            result.status = ParsedPayload::WrongStartMarker;
            return result;
        }
        const int32_t count = s.readI32();
        for (int32_t i = 0; i < count; ++i) {
            auto object = CreateObject(s.readI32());
            if (!object) break;
            // Records carry no length: what one kind leaves unread or reads
            // too far is only noticed when the stream runs out, and the
            // object being read then is dropped.
            object->LoadFromStream(s, kPayloadVersion);
            object->SetMmPos(pastePointMm + object->GetMmPos());
            result.objects.push_back(std::move(object));
        }
        if (result.objects.size() == size_t(count) && s.remaining() >= 4 &&
            s.readI32() == kPayloadEndMarker) {
            std::vector<TPriBase*> pasted;
            for (const auto& o : result.objects) pasted.push_back(o.get());
            try {
                textsettings::read(s, {pasted});
            } catch (const textsettings::EBadBlock&) {
                // The objects themselves are whole; a damaged block only
                // leaves their texts at the defaults, as nothing of it was
                // applied.
            }
            // Any program can put a payload on the clipboard; the files a
            // monthly picture would read at print are not taken from it.
            for (TPriBase* o : pasted)
                if (auto* p = dynamic_cast<TPriImage*>(o)) {
                    p->SetMonthlyPictures({});
                    p->SetMonthlyFolder({});
                }
        }
    } catch (const Exception&) {
        result.status = ParsedPayload::EndedEarly;
    } catch (const std::bad_alloc&) {
        result.status = ParsedPayload::EndedEarly;
    }
    return result;
}
