#include "objects/Types.h"

#include "objects/EnumNames.h"

namespace {
const char* const kSidePos[] = {"psLeft", "psCenter", "psRight", "psKintou", "psRyoutan"};
const char* const kLongPos[] = {"tlTop", "tlCenter", "tlBottom", "tlKintou", "tlRyoutan"};
const char* const kPenStyle[] = {"psSolid", "psDash",        "psDot",       "psDashDot",  "psDashDotDot",
                                 "psClear", "psInsideFrame", "psUserStyle", "psAlternate"};
const char* const kBrushStyle[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                   "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
} // namespace

QString sidePosName(int v) { return enumName(kSidePos, v); }
QString longPosName(int v) { return enumName(kLongPos, v); }
QString penStyleName(int v) { return enumName(kPenStyle, v); }
QString brushStyleName(int v) { return enumName(kBrushStyle, v); }
