// Any bytes as the message table "settings/outmessage.txt".
#include "FuzzSupport.h"

#include "document/OutMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TOutMessage messages;
    if (!messages.LoadMessages(fuzz::asFile(data, size, "outmessage.txt"))) return 0;
    for (int i = -1; i <= messages.Count(); ++i)
        (void)messages.GetMessageText(i);
    return 0;
}
