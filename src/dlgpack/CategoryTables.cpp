#include "dlgpack/CategoryTables.h"

namespace dlgpack {
namespace {

// A name does not stand for one number: "年" is 63 in tables 4 and 6 and
// -63 in table 8, so an entry is always looked up within its own table.
constexpr Category kTable1[] = {
    {u"苗字", -1},
    {u"名前", -2},
    {u"連名1", -23},
    {u"連名2", -29},
    {u"連名3", -35},
    {u"連名4", -41},
    {u"連名5", -47},
    {u"郵便番号", -6},
    {u"住所1", -9},
    {u"住所2", -10},
    {u"TEL", -12},
    {u"FAX", -14},
    {u"携帯", -16},
    {u"URL", -17},
    {u"Mail", -19},
    {u"メモ", -54},
    {u"苗字&名前&連名1&連名2", -68},
    {u"連名3&連名4&連名5", -69},
    {u"TEL & FAX", -71},
    // The sender of the address side: filled from the program's settings,
    // never from a record (document/SenderLookup.h).
    {u"差出人郵便番号", -80},
    {u"差出人住所1", -81},
    {u"差出人住所2", -82},
    {u"差出人氏名", -83},
    {u"差出人連名", -84},
    {u"差出人電話", -85},
};

constexpr Category kTable2[] = {
    {u"苗字", -1},    {u"名前", -2},       {u"フリガナ苗字", -4}, {u"フリガナ名前", -5},
    {u"会社名", -55}, {u"所属", -51},      {u"役職", -52},        {u"郵便番号", -6},
    {u"住所1", -9},   {u"住所2", -10},     {u"TEL1", -12},        {u"TEL2", -13},
    {u"FAX1", -14},   {u"FAX2", -15},      {u"携帯", -16},        {u"URL", -17},
    {u"Mail", -19},   {u"苗字&名前", -70}, {u"TEL & FAX", -71},   {u"TEL2 & FAX2", -72},
};

constexpr Category kMemo[] = {{u"メモ", -54}};

constexpr Category kTable4[] = {
    {u"年", 63}, {u"月", 64}, {u"日", 65}, {u"曜日", 66}, {u"通常文", 9999},
};

constexpr Category kTable6[] = {
    {u"苗字", 1},       {u"名前", 2},       {u"フリガナ苗字", 4}, {u"フリガナ名前", 5},
    {u"会社名", 55},    {u"所属", 51},      {u"役職", 52},        {u"郵便番号", 6},
    {u"住所1", 9},      {u"住所2", 10},     {u"TEL1", 12},        {u"TEL2", 13},
    {u"FAX1", 14},      {u"FAX2", 15},      {u"携帯", 16},        {u"URL", 17},
    {u"Mail", 19},      {u"年", 63},        {u"月", 64},          {u"日", 65},
    {u"曜日", 66},      {u"時間", 67},      {u"金額1", 90},       {u"口座番号1", 91},
    {u"口座番号2", 92}, {u"口座番号3", 93}, {u"注文番号", 94},    {u"ユーザーID", 95},
    {u"注文枚数", 96},  {u"通常文", 9999},
};

constexpr Category kTable7[] = {
    {u"苗字", -1},  {u"名前", -2},  {u"フリガナ苗字", -4}, {u"フリガナ名前", -5}, {u"会社名", -55},
    {u"所属", -51}, {u"役職", -52}, {u"郵便番号", -6},     {u"住所1", -9},        {u"住所2", -10},
    {u"TEL1", -12}, {u"TEL2", -13}, {u"FAX1", -14},        {u"FAX2", -15},        {u"携帯", -16},
    {u"URL", -17},  {u"Mail", -19},
};

constexpr Category kTable8[] = {{u"年", -63}, {u"月", -64}};

} // namespace

std::span<const Category> categoryTable(int32_t table) {
    switch (table) {
    case 1:
        return kTable1;
    case 2:
        return kTable2;
    case 3:
    case 5:
        return kMemo;
    case 4:
        return kTable4;
    case 6:
        return kTable6;
    case 7:
        return kTable7;
    case 8:
        return kTable8;
    default:
        return {};
    }
}

} // namespace dlgpack
