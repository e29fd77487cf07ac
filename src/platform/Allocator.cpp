#include "platform/Allocator.h"

#include <malloc.h>

namespace platform {

void tuneAllocator() {
    // Blocks from 32 MiB (a decoded photograph, a page bitmap) are mapped
    // on their own and unmapped when freed; up to 64 MiB freed at the top of
    // the heap stays for the next sheet. Setting either fixes both, which
    // the library would otherwise move as it sees blocks come and go.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace platform
