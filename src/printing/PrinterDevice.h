#pragma once

#include <QList>
#include <QSize>
#include <QTransform>
#include <array>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QPaintDevice;

// The settings a job is printed with: which fields a printer honours is in
// Fields, the values beside it. Paper sizes are tenths of a millimetre.
struct TDevMode {
    enum Field : uint32_t {
        dmOrientation = 1u << 0,
        dmPaperSize = 1u << 1,
        dmPaperLength = 1u << 2,
        dmPaperWidth = 1u << 3,
        dmScale = 1u << 4,
        dmCopies = 1u << 8,
        dmDefaultSource = 1u << 9,
        dmPrintQuality = 1u << 10,
        dmColor = 1u << 11,
        dmDuplex = 1u << 12,
        dmYResolution = 1u << 13,
        dmTTOption = 1u << 14,
        dmCollate = 1u << 15,
        dmFormName = 1u << 16,
        dmLogPixels = 1u << 17,
    };
    static constexpr int16_t kUserPaper = 256;
    static constexpr int16_t kPortrait = 1, kLandscape = 2;
    static constexpr int16_t kQualityHigh = -4, kQualityMedium = -3;

    uint32_t Fields = 0;
    int16_t PaperSize = 0;
    int32_t PaperLength = 0; // tenths of a mm, for the user paper
    int32_t PaperWidth = 0;
    int16_t Orientation = kPortrait;
    int16_t Copies = 1;
    int16_t PrintQuality = kQualityMedium;
    int16_t Scale = 100;
    // The resolution a job is rendered at, dots per inch.
    int32_t Dpi = 600;

    bool has(uint32_t f) const { return (Fields & f) != 0; }
    bool operator==(const TDevMode&) const = default;
};

struct TPaperEntry {
    int16_t Number = 0;
    QString Name;     // what the user reads
    QString Key;      // what the printer itself calls it
    QSize Size;       // portrait width and height, 0.1 mm
    bool operator==(const TPaperEntry&) const = default;
};

// One job on a printer: a painting device in device pixels at the job's
// resolution whose origin is the paper's top-left corner.
class TPrintJob {
public:
    virtual ~TPrintJob() = default;
    virtual QPaintDevice* device() = 0;
    // Where the composed page lies on the device's page: the identity when
    // the device's page is the composed page itself, a quarter turn when the
    // job turns a landscape page onto the paper as it goes through the
    // printer.
    virtual QTransform pageTransform() const { return {}; }
    virtual void newPage() = 0;
    // Hands the job over; throws EQzPrinter when the printer refuses it.
    virtual void finish() = 0;
    // Drops everything of the job; never throws.
    virtual void abort() = 0;
};

// A printer as the kit sees it: what it can do and how a job reaches it.
class TPrinterDevice {
public:
    static constexpr uint32_t kHidden = 0x20;

    virtual ~TPrinterDevice() = default;
    virtual QString name() const = 0;
    virtual uint32_t attributes() const { return 0; }
    virtual QString port() const = 0;
    // Its papers in its own order; empty when it tells none.
    virtual std::vector<TPaperEntry> papers() const = 0;
    virtual std::vector<std::pair<int16_t, QString>> bins() const { return {}; }
    virtual bool customPaper() const = 0;
    virtual QList<int> resolutions() const = 0;
    // Above 0 when the printer tells how many copies it makes at most.
    virtual int maxCopies() const = 0;
    // The settings a job gets when nobody changed any.
    virtual TDevMode defaultDevMode() const = 0;
    // Unprintable margins of a paper in 0.1 mm (left, top, right, bottom)
    // in the paper's portrait sense.
    virtual std::array<int, 4> margins(const TDevMode& mode) const = 0;
    // Starts a job of the given title and settings; the paper size of the
    // job in 0.1 mm (oriented) is given by the caller.
    virtual std::unique_ptr<TPrintJob> startJob(const QString& title, const TDevMode& mode,
                                                QSize orientedPaper) = 0;
};

// Where the kit gets its printers from. The list is a snapshot; the kit asks
// again to notice printers that came or went.
class TPrinterSource {
public:
    virtual ~TPrinterSource() = default;
    virtual std::vector<std::shared_ptr<TPrinterDevice>> enumerate() = 0;
    // The name of the printer the system prints on by default, or empty.
    virtual QString defaultPrinter() { return {}; }
};
