#include "document/TextSettingsBlock.h"

#include "objects/PriLabel.h"
#include "platform/BinaryStream.h"

namespace textsettings {

namespace {

struct Entry {
    int32_t list, index, kinsoku, longSpace, longKana;
};

bool isDefault(const TPriLabel& l) {
    return !l.KinsokuCheck() && l.LongSpace() == lsNormal && !l.LongKanaCheck();
}

} // namespace

void write(BinaryWriter& s, const std::vector<std::vector<TPriBase*>>& lists) {
    std::vector<Entry> entries;
    for (size_t li = 0; li < lists.size(); ++li)
        for (size_t i = 0; i < lists[li].size(); ++i) {
            const auto* l = dynamic_cast<const TPriLabel*>(lists[li][i]);
            if (!l || isDefault(*l)) continue;
            entries.push_back({int32_t(li), int32_t(i), l->KinsokuCheck() ? 1 : 0,
                               int32_t(l->LongSpace()), l->LongKanaCheck() ? 1 : 0});
        }
    if (entries.empty()) return;
    BinaryWriter body;
    body.writeI32(int32_t(entries.size()));
    for (const Entry& e : entries)
        for (int32_t v : {e.list, e.index, e.kinsoku, e.longSpace, e.longKana}) body.writeI32(v);
    s.writeI32(kTag);
    s.writeI32(kVersion);
    s.writeI64(body.size());
    s.writeBytes(body.buffer());
}

void read(BinaryReader& s, const std::vector<std::vector<TPriBase*>>& lists) {
    if (s.remaining() < 4) return;
    const qsizetype start = s.pos();
    if (s.readI32() != kTag) {
        s.seek(start);
        return;
    }
    try {
        const int32_t version = s.readI32();
        BinaryReader body = s.sub(s.readI64());
        if (version != kVersion) return;
        const int32_t count = body.readI32();
        // Five values per entry: a count the block cannot hold is damage,
        // not a reason to reserve memory.
        if (count < 0 || count > body.remaining() / 20)
            throw EBadBlock(QStringLiteral("the text settings block has a bad entry count"));
        std::vector<Entry> entries;
        entries.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            Entry e{};
            e.list = body.readI32();
            e.index = body.readI32();
            e.kinsoku = body.readI32();
            e.longSpace = body.readI32();
            e.longKana = body.readI32();
            if (e.list < 0 || size_t(e.list) >= lists.size() || e.index < 0 ||
                size_t(e.index) >= lists[size_t(e.list)].size() ||
                !dynamic_cast<TPriLabel*>(lists[size_t(e.list)][size_t(e.index)]))
                throw EBadBlock(
                    QStringLiteral("the text settings block names an object that is not a text"));
            if ((e.kinsoku != 0 && e.kinsoku != 1) || e.longSpace < lsNormal ||
                e.longSpace > lsWide || (e.longKana != 0 && e.longKana != 1))
                throw EBadBlock(QStringLiteral("the text settings block has a bad value"));
            entries.push_back(e);
        }
        // Applied only once the whole block has been read.
        for (const Entry& e : entries) {
            auto* l = static_cast<TPriLabel*>(lists[size_t(e.list)][size_t(e.index)]);
            l->SetKinsokuCheck(e.kinsoku == 1);
            l->SetLongSpace(static_cast<TLongSpace>(e.longSpace));
            l->SetLongKanaCheck(e.longKana == 1);
        }
    } catch (const EBadBlock&) {
        throw;
    } catch (const Exception& e) {
        throw EBadBlock(QStringLiteral("the text settings block is cut short: %1").arg(e.message()));
    }
}

} // namespace textsettings
