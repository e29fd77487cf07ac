// Any bytes as a file of gLabels' catalogue: as a templates file with the
// paper sizes of the seed, and as a paper-sizes file.
#include "FuzzSupport.h"

#include "printing/GlabelsCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QHash<QString, QSizeF> sizes = glabels::readPaperSizes(
        "<Glabels-paper-sizes><Paper-size id=\"A4\" width=\"210mm\" height=\"297mm\"/>"
        "<Paper-size id=\"US-Letter\" width=\"8.5in\" height=\"11in\"/></Glabels-paper-sizes>");
    const QByteArray xml = fuzz::bytes(data, size);
    try {
        TCardPaperList list;
        QString why;
        (void)glabels::readTemplates(xml, sizes, list, &why);
        (void)glabels::readPaperSizes(xml, &why);
    } catch (const Exception&) {
    }
    return 0;
}
