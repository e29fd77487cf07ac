// Any bytes as what follows a document's end marker: the blocks of our own
// (text settings "VLTX", monthly pictures "VLMP") applied to a page of
// texts, fields and pictures. Whatever is taken must save and read back.
#include "FuzzSupport.h"

#include "document/TextSettingsBlock.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "platform/BinaryStream.h"

#include <memory>
#include <vector>

namespace {

struct Page {
    std::vector<std::unique_ptr<TPriBase>> owned;
    std::vector<std::vector<TPriBase*>> lists{{}, {}};
    Page() {
        add(0, std::make_unique<TPriLabel>());
        add(0, std::make_unique<TPriField>());
        add(0, std::make_unique<TPriImage>());
        add(0, std::make_unique<TPriLabel>());
        add(1, std::make_unique<TPriImage>());
        add(1, std::make_unique<TPriField>());
    }
    void add(size_t list, std::unique_ptr<TPriBase> o) {
        lists[list].push_back(o.get());
        owned.push_back(std::move(o));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    Page page;
    try {
        BinaryReader in(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        textsettings::read(in, page.lists);
    } catch (const Exception&) {
        return 0;
    }
    BinaryWriter out;
    textsettings::write(out, page.lists);
    Page again;
    BinaryReader back(out.buffer());
    // What was taken was in range, so its own save must read back whole.
    textsettings::read(back, again.lists);
    if (back.remaining() != 0) __builtin_trap();
    return 0;
}
