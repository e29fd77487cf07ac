#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

class TPriBase;

// The canvas's own clipboard format: the selected objects, each as its kind
// writes itself into a document of version 6, with positions relative to the
// first one so they land around wherever the user pastes.
inline constexpr char kClipboardFormatName[] = "ZOR_DATA";
inline constexpr int32_t kPayloadStartMarker = 65535; // 0x0000FFFF
inline constexpr int32_t kPayloadEndMarker = 65534;   // 0x0000FFFE
inline constexpr int kPayloadVersion = 6;

// Objects are written as they are (an image keeps its original picture, not
// the edited one); their paper positions are changed while writing and put
// back.
QByteArray BuildClipboardPayload(const std::vector<TPriBase*>& selection);

struct ParsedPayload {
    enum Status {
        Read,            // every record up to the count or an unknown kind tag
        EndedEarly,      // the data gave out or was malformed; `objects` holds
                         // the records read completely before that
        WrongStartMarker // not our payload: the user is told "失敗"
    };
    Status status = Read;
    std::vector<std::unique_ptr<TPriBase>> objects;
};

// Reads a payload that may come from anywhere (another program, an older
// run): it never reads past the data, and an object whose record breaks off
// is dropped. Paper positions become the paste point plus the stored ones.
ParsedPayload ParseClipboardPayload(QByteArrayView data, QPoint pastePointMm);
