#pragma once

namespace platform {

// Sets how the C library's allocator gives memory back to the system; called
// first thing in main. A merged print frees and takes again a sheet's worth
// of memory for every sheet (its recording, its file bytes, the printer's
// page): handing that back at once and faulting it in again costs more than
// the drawing. Freed memory is kept up to a bound instead, and only blocks
// the size of a decoded photograph go back the moment they are freed.
void tuneAllocator();

} // namespace platform
