#pragma once

// What the current printer prints on: sizes in device pixels at its
// resolution and the same in millimetres, plus the unprintable borders.
struct TPrinterInfo {
    int PrintableWidthPx = 0;
    int PrintableHeightPx = 0;
    double PrintableWidthMm = 0;
    double PrintableHeightMm = 0;
    int PaperWidthPx = 0;
    int PaperHeightPx = 0;
    double PaperWidthMm = 0;
    double PaperHeightMm = 0;
    int DpiX = 0;
    int DpiY = 0;
    int LeftOffsetPx = 0;
    int TopOffsetPx = 0;
    int RightOffsetPx = 0;
    int BottomOffsetPx = 0;
    double LeftOffsetMm = 0;
    double TopOffsetMm = 0;
    double RightOffsetMm = 0;
    double BottomOffsetMm = 0;
    int Scale = 100;
    double ScaledPrintableWidthMm = 0;
    double ScaledPrintableHeightMm = 0;
    double ScaledPaperWidthMm = 0;
    double ScaledPaperHeightMm = 0;
    double ScaledLeftOffsetMm = 0;
    double ScaledTopOffsetMm = 0;
    double ScaledRightOffsetMm = 0;
    double ScaledBottomOffsetMm = 0;
};

// Fills every derived field from the device figures: paper and printable
// size and the left and top offsets in pixels, the resolution and the scale.
TPrinterInfo makePrinterInfo(int paperW, int paperH, int printableW, int printableH, int offX,
                             int offY, int dpiX, int dpiY, int scale);
