#pragma once

#include <cstdint>

namespace modules {

// Called once as a module is unloaded with the blocks it never released.
// Above zero: a line on stderr naming the module, and a warning box when the
// program has a widget application on this thread and VELMORA_NO_LEAK_BOX is
// not set.
void reportLeaks(int32_t live, const char* module);

} // namespace modules
