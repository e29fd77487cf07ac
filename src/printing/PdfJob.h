#pragma once

#include "printing/PrinterDevice.h"

#include <QPdfWriter>
#include <functional>

// A job drawn into a PDF document on any output device, one PDF page per
// printed page, the page the size of the paper.
class TPdfRenderJob : public TPrintJob {
public:
    TPdfRenderJob(QIODevice* out, const QString& title, int dpi, QSize orientedPaper);
    QPaintDevice* device() override { return writer_.get(); }
    void newPage() override { writer_->newPage(); }

protected:
    // Ends the PDF; the painter must have ended before.
    void closeWriter() { writer_.reset(); }

private:
    std::unique_ptr<QPdfWriter> writer_;
};

// Sets every page box of a PDF made by the writer to the exact size (points)
// that the writer rounded to whole points, without moving what is drawn.
void setExactPageBoxes(QByteArray& pdf, QSizeF points);
