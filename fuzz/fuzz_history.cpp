// Any bytes as the history of saved documents, opened read-only the way
// `velmora-tool history FILE` and the template dialog read it.
#include "FuzzSupport.h"

#include "history/HistoryDb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    const QString path = fuzz::asFile(data, size, "history.sqlite");
    {
        HistoryDb db(path);
        std::vector<HistoryRow> rows;
        if (db.openForReading() && db.rows(rows)) {
            std::vector<HistoryRow> recent;
            (void)db.recent(10, recent);
            for (const HistoryRow& r : recent)
                (void)HistoryDb::documentPath(r, QStringLiteral("/app/"), QStringLiteral("/docs"));
        }
    }
    return 0;
}
