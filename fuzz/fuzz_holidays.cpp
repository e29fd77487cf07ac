// Any bytes as "HolidayList/holiday.dat".
#include "FuzzSupport.h"

#include "objects/HolidayList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    THolidayList list;
    list.Load(fuzz::asFile(data, size, "holiday.dat"));
    (void)list.IsHoliday(2026, 1, 1);
    (void)list.IsHoliday(2026, 12, 31);
    return 0;
}
