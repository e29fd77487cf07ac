// Any bytes as the card paper list "settings/carddata.cdd".
#include "FuzzSupport.h"

#include "printing/CardPaperList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TCardPaperList list = cardpaper::parse(fuzz::bytes(data, size));
        // What the card paper choice does with each paper it lists.
        for (const TPaperUnit& unit : list.Units)
            for (const TPriPaper& paper : unit.Papers)
                (void)cardpaper::turnToLandscape(cardpaper::turnToPortrait(paper));
    } catch (const Exception&) {
    }
    return 0;
}
