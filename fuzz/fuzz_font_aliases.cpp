// Any bytes as the font alias list "settings/fontalias.txt".
#include "FuzzSupport.h"

#include "objects/Fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)FontResolver::parseAliases(fuzz::bytes(data, size));
    return 0;
}
