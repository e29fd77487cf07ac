#include "objects/Types.h"

#include "objects/EnumNames.h"

namespace {
const char* const kSidePos[] = {"psLeft", "psCenter", "psRight", "psKintou", "psRyoutan"};
const char* const kLongPos[] = {"tlTop", "tlCenter", "tlBottom", "tlKintou", "tlRyoutan"};
const char* const kPenStyle[] = {"psSolid", "psDash",        "psDot",       "psDashDot",  "psDashDotDot",
                                 "psClear", "psInsideFrame", "psUserStyle", "psAlternate"};
const char* const kBrushStyle[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                   "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
const char* const kFontAngle[] = {"faSide", "faLong"};
const char* const kLongSpace[] = {"lsNormal", "lsSmallWide", "lsWide"};
const char* const kFieldState[] = {"fsText", "fsImage", "fsBarcode", "fsTotal", "fsRengeTotal"};
const char* const kBarcodeKind[] = {"bkNone",       "bkEan8",     "bkEan13",   "bkItf",
                                    "bkCodabar",    "bkQr",       "bkCode128", "bkGs1128",
                                    "bkDataMatrix", "bkJapanPost"};
const char* const kAddressRole[] = {"arNone", "arPostalRecipient", "arPostalSender",   "arAddress",
                                    "arName", "arJointName",       "arCustomerBarcode"};
const char* const kAddressDigits[] = {"adDigitByDigit", "adPositional"};
const char* const kAddressHyphen[] = {"ahDash", "ahNo"};
const char* const kFieldMode[] = {"fmStandAlone", "fmSubMode", "fmJetPrint"};
const char* const kPageBltStyle[] = {"pbNormal", "pbFirst", "pbLast"};
const char* const kCarenType[] = {"caNormal", "caSide", "caLong", "caSchedule"};
const char* const kCarenMonth[] = {"cm1", "cm2", "cm3", "cm6", "cm12"};
const char* const kStartYoubi[] = {"sySun", "syMon"};
const char* const kStepCount[] = {"sc5", "sc6"};
} // namespace

QString sidePosName(int v) { return enumName(kSidePos, v); }
QString longPosName(int v) { return enumName(kLongPos, v); }
QString penStyleName(int v) { return enumName(kPenStyle, v); }
QString brushStyleName(int v) { return enumName(kBrushStyle, v); }

QString fontAngleName(int v) { return enumName(kFontAngle, v); }
QString longSpaceName(int v) { return enumName(kLongSpace, v); }
QString fieldStateName(int v) { return enumName(kFieldState, v); }
QString barcodeKindName(int v) {
    return enumName(kBarcodeKind, v);
}
QString addressRoleName(int v) {
    return enumName(kAddressRole, v);
}
QString addressDigitsName(int v) {
    return enumName(kAddressDigits, v);
}
QString addressHyphenName(int v) {
    return enumName(kAddressHyphen, v);
}
QString fieldModeName(int v) { return enumName(kFieldMode, v); }
QString pageBltStyleName(int v) { return enumName(kPageBltStyle, v); }
QString carenTypeName(int v) { return enumName(kCarenType, v); }
QString carenMonthName(int v) { return enumName(kCarenMonth, v); }
QString startYoubiName(int v) { return enumName(kStartYoubi, v); }
QString stepCountName(int v) { return enumName(kStepCount, v); }
