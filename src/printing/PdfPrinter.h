#pragma once

#include "printing/PrinterDevice.h"

#include <functional>

// The built-in printer that writes PDF files. It is always there, and is
// the current printer on a machine without print queues.
std::shared_ptr<TPrinterDevice> pdfPrinter();
// Its name in the printer lists, in the program's language; settings kept
// under its earlier name still find it.
inline constexpr char kPdfPrinterName[] = "PDFファイル";
inline constexpr char kPdfPrinterOldName[] = "PDF file";

// Where the next PDF job is written: asked when the job starts; an empty
// answer means the user declined and no job starts.
void setPdfOutputProvider(std::function<QString()> provider);
// Unprintable border of the PDF printer on every side, 0.1 mm (0 to 200).
void setPdfMargin(int tenthMm);
int pdfMargin();
