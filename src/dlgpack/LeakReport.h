#pragma once

#include <cstdint>

namespace dlgpack {

// Called once as the module is unloaded with the blocks it never released.
// Above zero: a line on stderr, and a warning box when the program has a
// widget application on this thread and VELMORA_NO_LEAK_BOX is not set.
void reportLeaks(int32_t live);

} // namespace dlgpack
