#pragma once

#include <cstdint>

namespace modules {

// Heap blocks that code inside the calling module allocated and has not
// released yet. Every module that links the counter has its own count: zero
// after every dialog; above zero at unload means a leak.
int32_t liveAllocations();

} // namespace modules
