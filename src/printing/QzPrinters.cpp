#include "printing/QzPrinters.h"

#include "platform/Limits.h"

#include "platform/Rounding.h"
#include "printing/CupsPrinter.h"
#include "printing/PdfPrinter.h"

#include <QPaintDevice>
#include <algorithm>
#include <dlfcn.h>

namespace {

// Capability bit i stands for flag i of this table.
constexpr uint32_t kCapabilityFlags[] = {
    TDevMode::dmOrientation, TDevMode::dmPaperSize,  TDevMode::dmPaperLength,
    TDevMode::dmPaperWidth,  TDevMode::dmScale,      TDevMode::dmCopies,
    TDevMode::dmDefaultSource, TDevMode::dmPrintQuality, TDevMode::dmColor,
    TDevMode::dmDuplex,      TDevMode::dmYResolution, TDevMode::dmTTOption,
    TDevMode::dmCollate,     TDevMode::dmFormName,   TDevMode::dmLogPixels,
    0x08000000u,             0x10000000u};

std::unique_ptr<TQzPrinter>& processKit() {
    static std::unique_ptr<TQzPrinter> kit;
    return kit;
}

} // namespace

TPrinterInfo makePrinterInfo(int pw, int ph, int hr, int vr, int ox, int oy, int dx, int dy,
                             int scale) {
    TPrinterInfo i;
    i.PrintableWidthPx = hr;
    i.PrintableHeightPx = vr;
    i.DpiX = dx;
    i.DpiY = dy;
    const double rx = dx > 0 ? dx : 1, ry = dy > 0 ? dy : 1;
    i.PrintableWidthMm = hr / rx * 25.4;
    i.PrintableHeightMm = vr / ry * 25.4;
    i.PaperWidthPx = pw;
    i.PaperHeightPx = ph;
    i.PaperWidthMm = pw / rx * 25.4;
    i.PaperHeightMm = ph / ry * 25.4;
    i.LeftOffsetPx = ox;
    i.TopOffsetPx = oy;
    i.RightOffsetPx = pw - hr - ox;
    i.BottomOffsetPx = ph - vr - oy;
    i.LeftOffsetMm = ox / rx * 25.4;
    i.TopOffsetMm = oy / ry * 25.4;
    i.RightOffsetMm = i.RightOffsetPx / rx * 25.4;
    i.BottomOffsetMm = i.BottomOffsetPx / ry * 25.4;
    i.Scale = scale;
    const double s = scale / 100.0;
    i.ScaledPrintableWidthMm = i.PrintableWidthMm * s;
    i.ScaledPrintableHeightMm = i.PrintableHeightMm * s;
    i.ScaledPaperWidthMm = i.PaperWidthMm * s;
    i.ScaledPaperHeightMm = i.PaperHeightMm * s;
    i.ScaledLeftOffsetMm = i.LeftOffsetMm * s;
    i.ScaledTopOffsetMm = i.TopOffsetMm * s;
    i.ScaledRightOffsetMm = i.RightOffsetMm * s;
    i.ScaledBottomOffsetMm = i.BottomOffsetMm * s;
    return i;
}

TQzPrinter::TQzPrinter(std::unique_ptr<TPrinterSource> source) : source_(std::move(source)) {
    takeSnapshot();
    // The system's default queue is current; without one the first printer,
    // which is the PDF printer when no queue exists.
    const QString def = source_->defaultPrinter();
    if (def.isEmpty() || !SelectByName(def)) {
        for (int i = 0; i < EnumeratedCount(); ++i)
            if (!(printers_[size_t(i)]->attributes() & TPrinterDevice::kHidden)) {
                SetPrinterIndex(i);
                break;
            }
    }
}

TQzPrinter::~TQzPrinter() {
    if (job_) Abort();
}

void TQzPrinter::takeSnapshot() {
    printers_ = source_->enumerate();
}

QString TQzPrinter::EnumeratedName(int i) const {
    return i >= 0 && i < EnumeratedCount() ? printers_[size_t(i)]->name() : QString();
}

uint32_t TQzPrinter::EnumeratedAttributes(int i) const {
    return i >= 0 && i < EnumeratedCount() ? printers_[size_t(i)]->attributes() : 0;
}

TPrinterDevice* TQzPrinter::Enumerated(int i) const {
    return i >= 0 && i < EnumeratedCount() ? printers_[size_t(i)].get() : nullptr;
}

TPrinterDevice* TQzPrinter::Current() const {
    return platformIndex_ >= 0 && platformIndex_ < EnumeratedCount()
               ? printers_[size_t(platformIndex_)].get()
               : nullptr;
}

void TQzPrinter::resetPlatformMode() {
    platformMode_ = Current() ? Current()->defaultDevMode() : TDevMode{};
}

void TQzPrinter::SetPrinterIndex(int index) {
    if (index < -1 || index >= EnumeratedCount())
        throw EQzPrinterIllegalIndex(
            QStringLiteral("TQzPrinter.SetPrinterIndex: Printer Index is out of Range"));
    platformIndex_ = index;
    resetPlatformMode();
    dropDevModeCopy();
}

void TQzPrinter::SetIndex(int visible) {
    CheckNoPrinter();
    int seen = -1;
    for (int i = 0; i < EnumeratedCount(); ++i) {
        if (printers_[size_t(i)]->attributes() & TPrinterDevice::kHidden) continue;
        if (++seen == visible) {
            SetPrinterIndex(i);
            return;
        }
    }
    throw EQzPrinterIllegalIndex(QStringLiteral("TQzPrinter.SetIndex: Index is out of Range"));
}

bool TQzPrinter::SelectByName(const QString& given) {
    // Settings and scripts from before the PDF printer had its Japanese name.
    const QString name =
        given == QLatin1String(kPdfPrinterOldName) ? QString::fromUtf8(kPdfPrinterName) : given;
    for (int i = 0; i < EnumeratedCount(); ++i)
        if (printers_[size_t(i)]->name() == name &&
            !(printers_[size_t(i)]->attributes() & TPrinterDevice::kHidden)) {
            SetPrinterIndex(i);
            return true;
        }
    return false;
}

void TQzPrinter::CheckNoPrinter() {
    for (const auto& p : printers_)
        if (!(p->attributes() & TPrinterDevice::kHidden)) return;
    cachedIndex_ = -1;
    throw EQzPrinterNoPrinter(QStringLiteral("TQzPrinter.CheckNoPrinter: No Printer"));
}

QStringList TQzPrinter::Printers() {
    CheckNoPrinter();
    QStringList names;
    for (const auto& p : printers_)
        if (!(p->attributes() & TPrinterDevice::kHidden)) names << p->name();
    return names;
}

int TQzPrinter::GetIndex() {
    CheckNoPrinter();
    int index = platformIndex_;
    if (index == -1) return -1;
    if (index < EnumeratedCount() &&
        (printers_[size_t(index)]->attributes() & TPrinterDevice::kHidden))
        throw EQzPrinterIllegalIndex(
            QStringLiteral("TQzPrinter.GetIndex: Printers.PrinterIndex is Illegal"));
    if (TPrinterDevice* cur = Current()) {
        const QString name = cur->name();
        for (int i = 0; i < EnumeratedCount(); ++i)
            if (printers_[size_t(i)]->name() == name) {
                index = i;
                break;
            }
    }
    int hiddenBefore = 0;
    for (int i = 0; i < index && i < EnumeratedCount(); ++i)
        if (printers_[size_t(i)]->attributes() & TPrinterDevice::kHidden) ++hiddenBefore;
    return index - hiddenBefore;
}

void TQzPrinter::makeDevModeCopy() {
    if (devModeCopy_) return;
    if (!Current() && EnumeratedCount() > 0) SetPrinterIndex(platformIndex_);
    devModeCopy_ = platformMode_;
    port_ = Current() ? Current()->port() : QString();
}

QString TQzPrinter::Port() {
    CheckNoPrinter();
    makeDevModeCopy();
    return port_;
}

QStringList TQzPrinter::Ports() {
    QStringList ports;
    for (const auto& p : printers_) {
        const QString port = p->port();
        if (!port.isEmpty() && !ports.contains(port)) ports << port;
    }
    return ports;
}

uint32_t TQzPrinter::Capabilities() {
    CheckNoPrinter();
    makeDevModeCopy();
    uint32_t set = 0;
    for (size_t i = 0; i < std::size(kCapabilityFlags); ++i)
        if (devModeCopy_->Fields & kCapabilityFlags[i]) set |= 1u << i;
    return set;
}

void TQzPrinter::CheckSupported(int bit, const QString& message) {
    if (!(Capabilities() & (1u << bit))) throw EQzPrinterNotSupported(message);
}

int16_t TQzPrinter::GetPaperSizeNumber() {
    CheckNoPrinter();
    CheckSupported(1, QStringLiteral("TQzPrinter.GetPaperSizeNumber: PaperSize is not Supported"));
    return devModeCopy_->PaperSize;
}

QStringList TQzPrinter::GetPaperSizeNames() {
    CheckNoPrinter();
    CheckSupported(1, QStringLiteral("TQzPrinter.GetPaperSizeNames: PaperSize is not Supported"));
    UpdateInfo();
    if (!(infoFlags_ & 1))
        throw EQzPrinterNoInfo(
            QStringLiteral("TQzPrinter.GetPaperSizeNames: No Papersize Info Available"));
    return paperNames_;
}

int TQzPrinter::GetPaperSizeIndex() {
    CheckNoPrinter();
    CheckSupported(1, QStringLiteral("TQzPrinter.GetPaperSizeIndex: PaperSize is not Supported"));
    const int16_t number = GetPaperSizeNumber();
    UpdateInfo();
    if (!(infoFlags_ & 1))
        throw EQzPrinterNoInfo(
            QStringLiteral("TQzPrinter.GetPaperSizeIndex: No Papersize Info Available"));
    for (size_t i = 0; i < paperNumbers_.size(); ++i)
        if (paperNumbers_[i] == number) return int(i);
    throw EQZPrinterPaperSizeError(
        QStringLiteral("TQzPrinter.GetPaperSizeIndex: Cannot Get Paper Index"));
}

void TQzPrinter::UpdateInfo() {
    if (platformIndex_ == cachedIndex_) return;
    cachedIndex_ = platformIndex_;
    Capabilities();
    infoFlags_ = 0;
    paperNumbers_.clear();
    paperNames_.clear();
    binNumbers_.clear();
    binNames_.clear();
    maxCopies_ = 0;
    TPrinterDevice* cur = Current();
    if (!cur) return;
    ++driverReads_;
    const std::vector<TPaperEntry> papers = cur->papers();
    if (!papers.empty()) {
        for (const TPaperEntry& p : papers) {
            paperNumbers_.push_back(p.Number);
            paperNames_ << p.Name.left(63);
        }
        infoFlags_ |= 1;
    }
    const auto bins = cur->bins();
    if (!bins.empty()) {
        for (const auto& [n, name] : bins) {
            binNumbers_.push_back(n);
            binNames_ << name.left(23);
        }
        infoFlags_ |= 2;
    }
    const int copies = cur->maxCopies();
    if (copies > 0) {
        maxCopies_ = copies;
        infoFlags_ |= 8;
    }
}

void TQzPrinter::Refresh() {
    dropDevModeCopy();
    cachedIndex_ = -1;
    UpdateInfo();
}

bool TQzPrinter::CheckPrinterSetChange() {
    std::vector<std::shared_ptr<TPrinterDevice>> fresh = source_->enumerate();
    bool same = fresh.size() == printers_.size();
    for (size_t i = 0; same && i < fresh.size(); ++i)
        same = fresh[i]->name() == printers_[i]->name() &&
               fresh[i]->attributes() == printers_[i]->attributes();
    if (same) return false;
    const QString current = Current() ? Current()->name() : QString();
    const TDevMode keep = platformMode_;
    printers_ = std::move(fresh);
    platformIndex_ = -1;
    cachedIndex_ = -1;
    dropDevModeCopy();
    // The printer in use stays current when it is still there, with the
    // settings it had; otherwise the system's default takes its place.
    if (!current.isEmpty() && SelectByName(current)) {
        platformMode_ = keep;
    } else {
        const QString def = source_->defaultPrinter();
        if (def.isEmpty() || !SelectByName(def))
            for (int i = 0; i < EnumeratedCount(); ++i)
                if (!(printers_[size_t(i)]->attributes() & TPrinterDevice::kHidden)) {
                    SetPrinterIndex(i);
                    break;
                }
    }
    return true;
}

TDevMode& TQzPrinter::BeginModifyDevMode() {
    editMode_ = platformMode_;
    return editMode_;
}

TDevMode TQzPrinter::validated(const TDevMode& m) const {
    TDevMode v = m;
    const TPrinterDevice* cur = Current();
    if (!cur) return v;
    const int copies = cur->maxCopies();
    v.Copies = int16_t(std::clamp<int>(v.Copies, 1, copies > 0 ? copies : 999));
    if (v.Orientation != TDevMode::kPortrait && v.Orientation != TDevMode::kLandscape)
        v.Orientation = TDevMode::kPortrait;
    const QList<int> dpis = cur->resolutions();
    if (!dpis.isEmpty() && !dpis.contains(v.Dpi)) v.Dpi = cur->defaultDevMode().Dpi;
    if (v.PrintQuality != TDevMode::kQualityHigh) v.PrintQuality = TDevMode::kQualityMedium;
    return v;
}

void TQzPrinter::EndModifyDevMode(bool apply) {
    if (!apply) return;
    platformMode_ = validated(editMode_);
    dropDevModeCopy();
}

QSize TQzPrinter::PaperSize() const {
    const TPrinterDevice* cur = Current();
    if (!cur) return {};
    const TDevMode& m = platformMode_;
    if (m.PaperSize == TDevMode::kUserPaper && m.has(TDevMode::dmPaperWidth | TDevMode::dmPaperLength))
        return QSize(m.PaperWidth, m.PaperLength);
    for (const TPaperEntry& p : cur->papers())
        if (p.Number == m.PaperSize) return p.Size;
    const auto papers = cur->papers();
    return papers.empty() ? QSize(2100, 2970) : papers.front().Size;
}

QSize TQzPrinter::OrientedPaperSize() const {
    const QSize s = PaperSize();
    return platformMode_.Orientation == TDevMode::kLandscape ? s.transposed() : s;
}

QString TQzPrinter::PaperCaption() const {
    const TPrinterDevice* cur = Current();
    if (!cur) return {};
    const QSize size = PaperSize();
    auto mm = [](int tenths) {
        return tenths % 10 == 0 ? QString::number(tenths / 10)
                                : QString::number(tenths / 10.0, 'f', 1);
    };
    QString paper = QStringLiteral("%1 × %2 mm").arg(mm(size.width()), mm(size.height()));
    if (platformMode_.PaperSize != TDevMode::kUserPaper)
        for (const TPaperEntry& p : cur->papers())
            if (p.Number == platformMode_.PaperSize) paper = p.Name;
    return paper + (platformMode_.Orientation == TDevMode::kLandscape ? QStringLiteral("（横）")
                                                                      : QStringLiteral("（縦）"));
}

void TQzPrinter::GetPrinterInfo(TPrinterInfo& info) {
    CheckNoPrinter();
    const TPrinterDevice* cur = Current();
    if (!cur) throw EQzPrinterNoPrinter(QStringLiteral("TQzPrinter.GetPrinterInfo: No Printer"));
    const TDevMode& m = platformMode_;
    const int dpi = m.Dpi > 0 ? m.Dpi : 600;
    const QSize paper = OrientedPaperSize();
    std::array<int, 4> mg = cur->margins(m);
    // A landscape page lies on the paper turned a quarter anticlockwise (as
    // a printer turns a landscape job): its top edge is the paper's left
    // edge, its left edge the paper's bottom.
    if (m.Orientation == TDevMode::kLandscape) mg = {mg[3], mg[0], mg[1], mg[2]};
    const int pw = truncToInt(paper.width() / 254.0 * dpi);
    const int ph = truncToInt(paper.height() / 254.0 * dpi);
    const int ox = truncToInt(mg[0] / 254.0 * dpi), oy = truncToInt(mg[1] / 254.0 * dpi);
    const int hr = pw - ox - truncToInt(mg[2] / 254.0 * dpi);
    const int vr = ph - oy - truncToInt(mg[3] / 254.0 * dpi);
    info = makePrinterInfo(pw, ph, hr, vr, ox, oy, dpi, dpi,
                           m.has(TDevMode::dmScale) ? m.Scale : 100);
}

bool TQzPrinter::BeginDoc(const QString& title) {
    if (job_) throw EQzPrinter(QStringLiteral("TQzPrinter.BeginDoc: Already Printing"));
    CheckNoPrinter();
    TPrinterDevice* cur = Current();
    if (!cur) throw EQzPrinterNoPrinter(QStringLiteral("TQzPrinter.BeginDoc: No Printer"));
    TPrinterInfo info;
    GetPrinterInfo(info);
    std::unique_ptr<TPrintJob> job = cur->startJob(title, platformMode_, OrientedPaperSize());
    if (!job) return false;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(job->device())) {
        job->abort();
        throw EQzPrinter(QStringLiteral("TQzPrinter.BeginDoc: Cannot Start the Job"));
    }
    painter->setTransform(job->pageTransform());
    painter->translate(info.LeftOffsetPx, info.TopOffsetPx);
    job_ = std::move(job);
    painter_ = std::move(painter);
    return true;
}

void TQzPrinter::NewPage() {
    if (!job_) throw EQzPrinter(QStringLiteral("TQzPrinter.NewPage: not Printing"));
    job_->newPage();
}

void TQzPrinter::EndDoc() {
    if (!job_) throw EQzPrinter(QStringLiteral("TQzPrinter.EndDoc: not Printing"));
    painter_->end();
    painter_.reset();
    // The job stays ours until it is handed over: a printer that refuses it
    // must still be told to drop it, or its spool file and queue entry stay.
    try {
        job_->finish();
    } catch (...) {
        Abort();
        throw;
    }
    job_.reset();
}

void TQzPrinter::Abort() {
    if (!job_) return;
    if (painter_ && painter_->isActive()) painter_->end();
    painter_.reset();
    std::unique_ptr<TPrintJob> job = std::move(job_);
    job->abort();
}

// --- the process kit ---

namespace {

// The queues of the CUPS scheduler, then the PDF printer, which is always
// there, so printing works on a machine without any printer.
class SystemPrinters : public TPrinterSource {
public:
    std::vector<std::shared_ptr<TPrinterDevice>> enumerate() override {
        std::vector<std::shared_ptr<TPrinterDevice>> list = cupsPrinters();
        list.push_back(pdfPrinter());
        return list;
    }
    QString defaultPrinter() override { return cupsDefaultPrinter(); }
};

} // namespace

extern "C" void* VelmoraPrinterKit();

namespace {

using KitFn = void* (*)();

// The program's kit when this code runs inside a module of a program that
// lends it; null otherwise.
KitFn lentKit() {
    static const auto shared = reinterpret_cast<KitFn>(dlsym(RTLD_DEFAULT, "VelmoraPrinterKit"));
    return shared && shared != &VelmoraPrinterKit ? shared : nullptr;
}

} // namespace

TQzPrinter& QzPrinter() {
    if (const KitFn lent = lentKit()) return *static_cast<TQzPrinter*>(lent());
    return *static_cast<TQzPrinter*>(VelmoraPrinterKit());
}

void releaseModuleQzPrinter() {
    if (!lentKit()) processKit().reset();
}

void setQzPrinterSource(std::unique_ptr<TPrinterSource> source) {
    processKit().reset();
    if (source) processKit() = std::make_unique<TQzPrinter>(std::move(source));
}

// --- paper lists and choosing a paper ---

namespace {

std::vector<TPaperEntry> currentPapers(TQzPrinter& kit, const char* what) {
    TPrinterDevice* cur = kit.Current();
    std::vector<TPaperEntry> papers = cur ? cur->papers() : std::vector<TPaperEntry>{};
    if (papers.empty()) throw Exception(QString::fromLatin1(what));
    return papers;
}

} // namespace

std::vector<int16_t> GetPaperNumbers() {
    std::vector<int16_t> out;
    for (const auto& p : currentPapers(QzPrinter(), "GetPaperNumbers: Cannot get nPapers")) out.push_back(p.Number);
    return out;
}

QStringList GetPaperNames() {
    QStringList out;
    for (const auto& p : currentPapers(QzPrinter(), "GetPaperNames: Cannot Get nPapers")) out << p.Name.left(63);
    return out;
}

std::vector<QSize> GetPaperSizes() {
    std::vector<QSize> out;
    for (const auto& p : currentPapers(QzPrinter(), "GetPaperSizes: Cannot get nPapers")) out.push_back(p.Size);
    return out;
}

bool SelectPrinterPaper(int width, int height, bool portrait) {
    return SelectPrinterPaper(QzPrinter(), width, height, portrait);
}

bool SelectPrinterPaper(TQzPrinter& kit, int width, int height, bool portrait) {
    // No printer is asked for a sheet no document could hold: the built-in
    // PDF printer would make a page of that size.
    if (width <= 0 || height <= 0 || width > limits::kMaxPaperSide ||
        height > limits::kMaxPaperSide)
        return false;
    std::vector<int16_t> numbers;
    std::vector<QSize> sizes;
    try {
        for (const auto& p : currentPapers(kit, "SelectPrinterPaper: Cannot get nPapers")) {
            numbers.push_back(p.Number);
            sizes.push_back(p.Size);
        }
    } catch (const Exception&) {
        return true;
    }
    // The document keeps its sheet in the portrait sense; printers list
    // theirs the same way.
    for (size_t i = 0; i < sizes.size() && i < numbers.size(); ++i) {
        if (std::abs(sizes[i].width() - width) <= 1 && std::abs(sizes[i].height() - height) <= 1) {
            TDevMode& m = kit.BeginModifyDevMode();
            if (m.has(TDevMode::dmPaperSize)) {
                m.PaperSize = numbers[i];
                m.Fields &= ~(TDevMode::dmPaperLength | TDevMode::dmPaperWidth);
            }
            if (m.has(TDevMode::dmOrientation))
                m.Orientation = portrait ? TDevMode::kPortrait : TDevMode::kLandscape;
            kit.EndModifyDevMode(true);
            return true;
        }
    }
    if (std::find(numbers.begin(), numbers.end(), TDevMode::kUserPaper) != numbers.end()) {
        TDevMode& m = kit.BeginModifyDevMode();
        m.PaperSize = TDevMode::kUserPaper;
        m.PaperWidth = width;
        m.PaperLength = height;
        m.Fields |= TDevMode::dmPaperLength | TDevMode::dmPaperWidth;
        // A user size is given in the portrait sense like every other
        // paper, so a landscape document needs the direction set here too,
        // or its page would be composed and sent upright and come out cut.
        if (m.has(TDevMode::dmOrientation))
            m.Orientation = portrait ? TDevMode::kPortrait : TDevMode::kLandscape;
        kit.EndModifyDevMode(true);
    }
    return true;
}

// The program's kit, for the print utility library: the library carries
// its own copy of this code, and asks for the program's kit first so that a
// printer chosen in one is the printer of the other.
extern "C" __attribute__((visibility("default"))) void* VelmoraPrinterKit() {
    auto& kit = processKit();
    if (!kit) kit = std::make_unique<TQzPrinter>(std::make_unique<SystemPrinters>());
    return kit.get();
}
