#include "printing/CupsPrinter.h"

#include "printing/PdfJob.h"
#include "printing/PrinterErrors.h"

#include <QHash>
#include <QTemporaryFile>
#include <cstdlib>
#include <cups/cups.h>
#include <mutex>

namespace {

// Paper numbers for the papers everybody knows; the rest get numbers of
// their own from 1000 on, in the queue's order.
int16_t knownPaperNumber(const QString& pwg) {
    // A plain table, not a hash: this code also runs inside the print
    // utility library, whose allocation counter would take a hash built on
    // first use for a block that is never freed.
    static constexpr struct {
        const char* pwg;
        int16_t number;
    } numbers[] = {
        {"na_letter_8.5x11in", 1}, {"na_legal_8.5x14in", 5},  {"iso_a3_297x420mm", 8},
        {"iso_a4_210x297mm", 9},   {"iso_a5_148x210mm", 11},  {"jis_b4_257x364mm", 12},
        {"jis_b5_182x257mm", 13},  {"jpn_hagaki_100x148mm", 43},
    };
    for (const auto& n : numbers)
        if (pwg == QLatin1String(n.pwg)) return n.number;
    return 0;
}

// The media name without the variant a driver adds for papers it prints
// to the edge, which names the same paper.
QByteArray plainMedia(const char* media) {
    QByteArray m(media);
    if (m.endsWith("_borderless")) m.chop(int(sizeof("_borderless")) - 1);
    return m;
}

QString knownPaperName(int16_t number, QSize size, const QByteArray& pwg) {
    if (pwg == "oe_photo-l_3.5x5in") return QStringLiteral("L判");
    if (pwg == "na_5x7_5x7in") return QStringLiteral("2L判");
    switch (number) {
    case 1: return QStringLiteral("Letter");
    case 5: return QStringLiteral("Legal");
    case 8: return QStringLiteral("A3");
    case 9: return QStringLiteral("A4");
    case 11: return QStringLiteral("A5");
    case 12: return QStringLiteral("B4 (JIS)");
    case 13: return QStringLiteral("B5 (JIS)");
    case 43: return QStringLiteral("はがき");
    default:
        return QStringLiteral("%1 × %2 mm").arg(size.width() / 10.0).arg(size.height() / 10.0);
    }
}

int tenths(int hundredthsMm) {
    return (hundredthsMm + 5) / 10;
}

// One queue's destination record, owned.
struct Dest {
    cups_dest_t* dest = nullptr;
    explicit Dest(cups_dest_t* d) : dest(d) {}
    ~Dest() {
        if (dest) cupsFreeDests(1, dest);
    }
    Dest(const Dest&) = delete;
    Dest& operator=(const Dest&) = delete;
};

struct QueueFacts {
    std::vector<TPaperEntry> papers;
    std::vector<std::array<int, 4>> margins; // per paper, 0.1 mm: left, top, right, bottom
    std::array<int, 4> defaultMargins{0, 0, 0, 0};
    int defaultPaper = 0;
    bool custom = false;
    QList<int> dpis;
    int maxCopies = 0;
    int defaultDpi = 0;
};

// What the queue's driver says it can do, read once per queue and snapshot.
QueueFacts readFacts(cups_dest_t* dest) {
    QueueFacts f;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) return f;
    const unsigned flags = CUPS_MEDIA_FLAGS_DEFAULT;
    const int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, flags);
    cups_size_t def{};
    const bool haveDefault = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, flags, &def) != 0;
    int16_t extra = 1000;
    for (int i = 0; i < n; ++i) {
        cups_size_t s{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, flags, &s)) continue;
        const QString key = QString::fromUtf8(s.media);
        if (key.startsWith(QLatin1String("custom_"))) continue;
        const char* local = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, flags, &s);
        const QByteArray plain = plainMedia(s.media);
        TPaperEntry p;
        p.Key = key;
        p.Size = QSize(tenths(s.width), tenths(s.length));
        // A driver gives its papers in whole points, so はがき comes as
        // 99.8 × 148.2 mm; a paper with a standard name is that standard's
        // size, which is what a document of that paper asks for.
        if (pwg_media_t* nominal = pwgMediaForPWG(plain.constData());
            nominal && std::abs(nominal->width - s.width) <= 100 &&
            std::abs(nominal->length - s.length) <= 100)
            p.Size = QSize(tenths(nominal->width), tenths(nominal->length));
        p.Number = knownPaperNumber(QString::fromLatin1(plain));
        p.Name = local ? QString::fromUtf8(local) : key;
        // Without a translation the scheduler answers with the raw media
        // name; a person reads the paper's common name or its size better.
        if (p.Name == key) p.Name = knownPaperName(p.Number, p.Size, plain);
        if (p.Number == 0) p.Number = extra++;
        for (const TPaperEntry& other : f.papers)
            if (other.Number == p.Number) p.Number = extra++;
        if (haveDefault && key == QString::fromUtf8(def.media)) f.defaultPaper = p.Number;
        f.papers.push_back(p);
        f.margins.push_back({tenths(s.left), tenths(s.top), tenths(s.right), tenths(s.bottom)});
    }
    if (haveDefault)
        f.defaultMargins = {tenths(def.left), tenths(def.top), tenths(def.right), tenths(def.bottom)};
    if (ipp_attribute_t* media = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media"))
        for (int i = 0; i < ippGetCount(media); ++i)
            if (const char* v = ippGetString(media, i, nullptr);
                v && QByteArray(v).startsWith("custom_min_"))
                f.custom = true;
    if (f.custom)
        f.papers.push_back({TDevMode::kUserPaper, QStringLiteral("ユーザー定義サイズ"),
                            QStringLiteral("custom"), {0, 0}}),
            f.margins.push_back(f.defaultMargins);
    if (ipp_attribute_t* res =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution"))
        for (int i = 0; i < ippGetCount(res); ++i) {
            int y = 0;
            ipp_res_t units{};
            const int x = ippGetResolution(res, i, &y, &units);
            const int dpi = units == IPP_RES_PER_CM ? int(x * 2.54 + 0.5) : x;
            if (dpi > 0 && !f.dpis.contains(dpi)) f.dpis << dpi;
        }
    if (ipp_attribute_t* res =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
        int y = 0;
        ipp_res_t units{};
        const int x = ippGetResolution(res, 0, &y, &units);
        f.defaultDpi = units == IPP_RES_PER_CM ? int(x * 2.54 + 0.5) : x;
    }
    if (ipp_attribute_t* copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "copies")) {
        int upper = 0;
        ippGetRange(copies, 0, &upper);
        f.maxCopies = upper;
    }
    cupsFreeDestInfo(info);
    return f;
}

// After a call about a queue failed: whether the scheduler itself cannot
// be reached (not running, or nobody listens at its address), as opposed to
// an answer about the queue. libcups reports both as a missing queue, so the
// scheduler is asked directly.
bool schedulerUnreachable() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                5000, nullptr);
    if (!http) return true;
    httpClose(http);
    return false;
}

QString unreachableMessage(const QString& queue) {
    return QStringLiteral(
               "印刷サーバー（CUPS: %2）に接続できないため、プリンタ「%1」で印刷できません"
               "でした。CUPS が動いているか確かめてください。")
        .arg(queue, QString::fromUtf8(cupsServer()));
}

// A job for a queue. The PDF page is always the paper as it goes through
// the printer: a landscape page is turned onto it here, and the queue is
// told the page is upright, so neither the queue's own default direction
// nor its filters turn or scale it again.
class CupsJob : public TPdfRenderJob {
public:
    CupsJob(std::unique_ptr<QTemporaryFile> file, QString queue, QString title, TDevMode mode,
            QSize paper, QString media)
        : TPdfRenderJob(file.get(), title, mode.Dpi, paper, true), file_(std::move(file)),
          queue_(std::move(queue)), title_(std::move(title)), mode_(mode), media_(std::move(media)) {}
    void finish() override;
    void abort() override {
        closeWriter();
        file_.reset();
    }

    static std::unique_ptr<CupsJob> make(const QString& queue, const QString& title,
                                         const TDevMode& mode, QSize paper, const QString& media) {
        auto file = std::make_unique<QTemporaryFile>();
        if (!file->open())
            throw EQzPrinter(QStringLiteral("TQzPrinter.BeginDoc: cannot make the job file: %1")
                                 .arg(file->errorString()));
        return std::unique_ptr<CupsJob>(
            new CupsJob(std::move(file), queue, title, mode, paper, media));
    }

private:
    std::unique_ptr<QTemporaryFile> file_;
    QString queue_, title_;
    TDevMode mode_;
    QString media_;
};

void CupsJob::finish() {
    closeWriter();
    file_->flush();
    const QByteArray queue = queue_.toUtf8();
    // A queue that went away or stopped while the pages were made is told
    // now, before anything is sent.
    cups_dest_t* now = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!now) {
        file_.reset();
        throw EQzPrinter(schedulerUnreachable()
                             ? unreachableMessage(queue_)
                             : QStringLiteral("プリンタ「%1」が見つかりません。削除されたか、名前が"
                                              "変わった可能性があります。印刷は中止しました。")
                                   .arg(queue_));
    }
    const Dest keep(now);
    const char* state = cupsGetOption("printer-state", now->num_options, now->options);
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", now->num_options, now->options);
    if (accepting && QByteArray(accepting) == "false") {
        file_.reset();
        throw EQzPrinter(QStringLiteral("プリンタ「%1」は印刷ジョブを受け付けていません（受付が"
                                        "停止されています）。印刷は中止しました。")
                             .arg(queue_));
    }
    if (state && QByteArray(state) == "5") {
        file_.reset();
        throw EQzPrinter(
            QStringLiteral("プリンタ「%1」は停止しています。印刷は中止しました。").arg(queue_));
    }
    cups_option_t* options = nullptr;
    int n = 0;
    const QByteArray copies = QByteArray::number(mode_.Copies);
    const QByteArray quality = mode_.PrintQuality == TDevMode::kQualityHigh ? "5" : "4";
    const QByteArray media = media_.toUtf8();
    const QByteArray dpi = QByteArray::number(mode_.Dpi) + "dpi";
    n = cupsAddOption("copies", copies.constData(), n, &options);
    n = cupsAddOption("print-quality", quality.constData(), n, &options);
    n = cupsAddOption("printer-resolution", dpi.constData(), n, &options);
    if (!media.isEmpty()) n = cupsAddOption("media", media.constData(), n, &options);
    n = cupsAddOption("orientation-requested", "3", n, &options);
    // The page is already the paper's size at its place: no scaling.
    n = cupsAddOption("print-scaling", "none", n, &options);
    const QByteArray file = file_->fileName().toLocal8Bit();
    const QByteArray title = title_.toUtf8();
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), file.constData(),
                                  title.constData(), n, options);
    cupsFreeOptions(n, options);
    file_.reset();
    if (id == 0)
        throw EQzPrinter(
            schedulerUnreachable()
                ? unreachableMessage(queue_)
                : QStringLiteral("プリンタ「%1」に印刷データを送れませんでした（%2）。")
                      .arg(queue_, QString::fromUtf8(cupsLastErrorString())));
}

class CupsPrinter : public TPrinterDevice {
public:
    CupsPrinter(QString name, QString port) : name_(std::move(name)), port_(std::move(port)) {}
    QString name() const override { return name_; }
    QString port() const override { return port_; }
    std::vector<TPaperEntry> papers() const override { return facts().papers; }
    bool customPaper() const override { return facts().custom; }
    QList<int> resolutions() const override { return facts().dpis; }
    int maxCopies() const override { return facts().maxCopies; }
    TDevMode defaultDevMode() const override {
        const QueueFacts& f = facts();
        TDevMode m;
        m.Fields = TDevMode::dmOrientation | TDevMode::dmCopies | TDevMode::dmPrintQuality |
                   TDevMode::dmYResolution;
        if (!f.papers.empty()) {
            m.Fields |= TDevMode::dmPaperSize;
            m.PaperSize = f.defaultPaper ? int16_t(f.defaultPaper) : f.papers.front().Number;
        }
        m.Dpi = f.defaultDpi > 0 ? f.defaultDpi : f.dpis.isEmpty() ? 600 : f.dpis.back();
        return m;
    }
    std::array<int, 4> margins(const TDevMode& mode) const override {
        const QueueFacts& f = facts();
        for (size_t i = 0; i < f.papers.size(); ++i)
            if (f.papers[i].Number == mode.PaperSize) return f.margins[i];
        return f.defaultMargins;
    }
    std::unique_ptr<TPrintJob> startJob(const QString& title, const TDevMode& mode,
                                        QSize paper) override {
        QString media;
        // The paper goes by its portrait size, whichever way the page lies.
        const QSize sheet = paper.width() > paper.height() ? paper.transposed() : paper;
        if (mode.PaperSize == TDevMode::kUserPaper)
            media = QStringLiteral("Custom.%1x%2mm").arg(sheet.width() / 10.0).arg(sheet.height() / 10.0);
        else
            for (const TPaperEntry& p : facts().papers)
                if (p.Number == mode.PaperSize) media = p.Key;
        return CupsJob::make(name_, title, mode, paper, media);
    }

private:
    const QueueFacts& facts() const {
        std::call_once(once_, [this] {
            const QByteArray n = name_.toUtf8();
            if (cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, n.constData(), nullptr)) {
                const Dest keep(d);
                facts_ = readFacts(d);
            }
        });
        return facts_;
    }

    QString name_, port_;
    mutable std::once_flag once_;
    mutable QueueFacts facts_;
};

} // namespace

std::vector<std::shared_ptr<TPrinterDevice>> cupsPrinters() {
    std::vector<std::shared_ptr<TPrinterDevice>> list;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        const cups_dest_t& d = dests[i];
        if (d.instance) continue;
        const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
        list.push_back(std::make_shared<CupsPrinter>(QString::fromUtf8(d.name),
                                                     uri ? QString::fromUtf8(uri) : QString()));
    }
    cupsFreeDests(n, dests);
    return list;
}

QString cupsDefaultPrinter() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
    if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) name = QString::fromUtf8(d->name);
    cupsFreeDests(n, dests);
    return name;
}

QString cupsQueueProblem(const QString& queue) {
    const QByteArray name = queue.toUtf8();
    if (cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr)) {
        cupsFreeDests(1, d);
        return QString();
    }
    if (schedulerUnreachable()) return unreachableMessage(queue);
    return QStringLiteral("プリンタ「%1」が見つかりません。").arg(queue);
}
