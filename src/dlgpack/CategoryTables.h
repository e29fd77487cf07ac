#pragma once

#include <cstdint>
#include <span>

namespace dlgpack {

// One entry of a category table: the name a field object shows and the
// category number it stores.
struct Category {
    const char16_t* name;
    int32_t number;
};

// The entries of table 1 to 8 in list order; any other number has none.
std::span<const Category> categoryTable(int32_t table);

} // namespace dlgpack
