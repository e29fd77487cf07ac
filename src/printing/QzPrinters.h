#pragma once

#include "printing/PrinterDevice.h"
#include "printing/PrinterErrors.h"
#include "printing/PrinterInfo.h"

#include <QPainter>
#include <functional>
#include <optional>

// The printer kit: which printers exist, which one is current, its papers,
// bins and copy limit, its settings, and the print job. Everything works on
// the current printer. One instance serves the program (QzPrinter()).
class TQzPrinter {
public:
    explicit TQzPrinter(std::unique_ptr<TPrinterSource> source);
    ~TQzPrinter();
    TQzPrinter(const TQzPrinter&) = delete;
    TQzPrinter& operator=(const TQzPrinter&) = delete;

    void CheckNoPrinter();
    QStringList Printers();
    int GetIndex();
    QString Port();
    QStringList Ports();
    uint32_t Capabilities();
    void CheckSupported(int bit, const QString& message);
    int16_t GetPaperSizeNumber();
    QStringList GetPaperSizeNames();
    int GetPaperSizeIndex();
    void UpdateInfo();
    void Refresh();
    const std::vector<int16_t>& PaperNumbers() const { return paperNumbers_; }
    const std::vector<int16_t>& BinNumbers() const { return binNumbers_; }
    const QStringList& BinNames() const { return binNames_; }
    int MaxCopies() const { return maxCopies_; }
    uint8_t InfoFlags() const { return infoFlags_; }

    // --- the platform side: the whole enumeration and the current printer ---
    // Every printer, hidden ones included, in enumeration order.
    int EnumeratedCount() const { return int(printers_.size()); }
    QString EnumeratedName(int i) const;
    uint32_t EnumeratedAttributes(int i) const;
    TPrinterDevice* Enumerated(int i) const;
    // Index into the whole enumeration; -1 for none.
    int PrinterIndex() const { return platformIndex_; }
    // Makes a printer current with its own default settings.
    void SetPrinterIndex(int index);
    // The same by position in Printers().
    void SetIndex(int visibleIndex);
    bool SelectByName(const QString& name);
    TPrinterDevice* Current() const;
    // Takes a new snapshot; true when printers came, went or changed and the
    // kit forgot what it had read.
    bool CheckPrinterSetChange();

    // --- the current printer's settings (what the next job uses) ---
    // A working copy to change; EndModifyDevMode(true) validates it against
    // the printer and makes it the printer's.
    TDevMode& BeginModifyDevMode();
    void EndModifyDevMode(bool apply);
    const TDevMode& DevMode() const { return platformMode_; }
    // Paper size in 0.1 mm in the printer's portrait sense, and oriented.
    QSize PaperSize() const;
    QSize OrientedPaperSize() const;
    // The paper and direction the next job goes out on, as a person reads
    // them: "はがき（横）", "100 × 148 mm（縦）". Empty without a printer.
    QString PaperCaption() const;
    // Fills the record from the current printer and its settings.
    void GetPrinterInfo(TPrinterInfo& info);

    // --- the job ---
    // False when the job did not start because the user declined (no file
    // name for the PDF printer); throws when the printer refused it.
    bool BeginDoc(const QString& title);
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return job_ != nullptr; }
    // Device pixels at the job's resolution, origin at the printable area.
    QPainter* Canvas() { return painter_.get(); }

    // How often the printer was asked for its papers, bins and copies.
    int DriverReads() const { return driverReads_; }

private:
    void takeSnapshot();
    void makeDevModeCopy();
    void dropDevModeCopy() { devModeCopy_.reset(); }
    void resetPlatformMode();
    TDevMode validated(const TDevMode& m) const;

    std::unique_ptr<TPrinterSource> source_;
    std::vector<std::shared_ptr<TPrinterDevice>> printers_;
    std::vector<int16_t> paperNumbers_;
    QStringList paperNames_;
    std::vector<int16_t> binNumbers_;
    QStringList binNames_;
    int maxCopies_ = 0;
    int cachedIndex_ = -1;
    uint8_t infoFlags_ = 0;
    std::optional<TDevMode> devModeCopy_;
    QString port_;
    int platformIndex_ = -1;
    TDevMode platformMode_;
    TDevMode editMode_;
    int driverReads_ = 0;
    std::unique_ptr<TPrintJob> job_;
    std::unique_ptr<QPainter> painter_;
};

// The kit of this process: made on first use with the CUPS queues and the
// PDF printer, or from a source given before that.
TQzPrinter& QzPrinter();
// Inside a dialog module: drops the kit the module made for itself when the
// program did not lend it its own, so nothing of the module outlives a call.
// The program's kit is never touched.
void releaseModuleQzPrinter();
// Replaces the process kit (tests, the command line tool); nullptr falls
// back to the system's printers on next use.
void setQzPrinterSource(std::unique_ptr<TPrinterSource> source);

// Puts the current printer on a document paper (0.1 mm, portrait flag).
// True for any paper within limits::kMaxPaperSide a side; a paper the
// printer does not have leaves it as it was, unless it takes user-defined
// sizes. A size of 0 or less, or beyond the limit, changes nothing and is
// false.
bool SelectPrinterPaper(int width, int height, bool portrait);
// The same on a given printer.
bool SelectPrinterPaper(TQzPrinter& kit, int width, int height, bool portrait);

// The parallel paper lists of the current printer; each raises the common
// exception when the printer tells no papers.
std::vector<int16_t> GetPaperNumbers();
QStringList GetPaperNames();
std::vector<QSize> GetPaperSizes();
