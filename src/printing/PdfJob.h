#pragma once

#include "printing/PrinterDevice.h"

#include <QPdfWriter>
#include <functional>

// A job drawn into a PDF document on any output device, one PDF page per
// printed page, the page the size of the paper. With turnOntoPortrait a
// landscape page (orientedPaper wider than high) is laid onto a portrait PDF
// page of the same paper, turned a quarter anticlockwise as a landscape job
// comes out of a printer: its top edge along the paper's left edge.
class TPdfRenderJob : public TPrintJob {
public:
    TPdfRenderJob(QIODevice* out, const QString& title, int dpi, QSize orientedPaper,
                  bool turnOntoPortrait = false);
    QPaintDevice* device() override { return writer_.get(); }
    QTransform pageTransform() const override { return turn_; }
    void newPage() override { writer_->newPage(); }

protected:
    // Ends the PDF; the painter must have ended before.
    void closeWriter() { writer_.reset(); }

private:
    std::unique_ptr<QPdfWriter> writer_;
    QTransform turn_;
};

// Sets every page box of a PDF made by the writer to the exact size (points)
// that the writer rounded to whole points, without moving what is drawn.
void setExactPageBoxes(QByteArray& pdf, QSizeF points);
