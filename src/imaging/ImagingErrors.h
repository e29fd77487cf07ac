#pragma once

#include <cstdint>

#include "platform/Exception.h"

// Colours in the model: 0x00BBGGRR.
using TColor = uint32_t;

// The bitmap units report their failures with these. Some texts name another
// unit than the one that raises them (the BMP reader checks widths for the
// big bitmap, for instance), so the classes live together here and every
// unit can raise the one whose text it uses.
class EBigBitmapError : public Exception {
public:
    using Exception::Exception;
};

class EDIBUtilsError : public Exception {
public:
    using Exception::Exception;
};

class ERgnError : public Exception {
public:
    using Exception::Exception;
};
