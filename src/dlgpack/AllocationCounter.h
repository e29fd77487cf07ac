#pragma once

#include <cstdint>

namespace dlgpack {

// Heap blocks that code inside this module allocated and has not released
// yet. Zero after every dialog; above zero at unload means a leak.
int32_t liveAllocations();

} // namespace dlgpack
