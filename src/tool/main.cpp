// velmora-tool: the document core on the command line, without the GUI.

#include "document/DocumentBuild.h"
#include "document/DocumentCore.h"
#include "document/DocumentInfo.h"
#include "document/FieldFill.h"
#include "document/MonthSeries.h"
#include "history/HistoryDb.h"
#include "merge/PrintRecords.h"
#include "merge/RecordFile.h"
#include "objects/EncodedPicture.h"
#include "objects/HolidayList.h"
#include "objects/PriImage.h"
#include "platform/Allocator.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "platform/FileBytes.h"
#include "platform/Interrupt.h"
#include "platform/Limits.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/PixelBuffer.h"
#include "platform/Rounding.h"
#include "platform/codecs/Codecs.h"
#include "printing/CardPaperList.h"
#include "printing/CupsPrinter.h"
#include "printing/PdfPrinter.h"
#include "printing/PrintComposer.h"
#include "printing/PrintService.h"
#include "printing/QzPrinters.h"
#include "tool/ToolCommands.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Where this tool finds the files its commands' help names.
options::Values runtimePaths() {
    return {{QStringLiteral("{cardpapers}"), paths::cardPaperFile()},
            {QStringLiteral("{history}"), paths::historyDatabase()}};
}

// The same files where the package installs them, for the manual page and
// the README, which describe the installed tool.
options::Values installedPaths() {
    return {
        {QStringLiteral("{cardpapers}"),
         QStringLiteral("/usr/share/velmora/settings/carddata.cdd")},
        {QStringLiteral("{history}"), QStringLiteral("$XDG_STATE_HOME/velmora/history.sqlite")}};
}

QByteArray usage() {
    return (QStringLiteral("usage: velmora-tool <command> [arguments]\n\ncommands:\n") +
            options::helpList(toolcommands::kCommands, runtimePaths()))
        .toUtf8();
}

void printUsage(FILE* to) {
    const QByteArray text = usage();
    std::fwrite(text.constData(), 1, size_t(text.size()), to);
}

// --help-man and --help-markdown: the generated parts of the manual page
// and the README, which scripts/update-docs puts in place and a test
// compares with the files.
QByteArray generatedDocs(bool markdown) {
    using namespace options;
    if (markdown)
        return block(QStringLiteral("velmora-tool-commands"),
                     markdownSynopsis("velmora-tool", toolcommands::kCommands), true)
            .toUtf8();
    return (block(QStringLiteral("synopsis"),
                  QStringLiteral(".SH SYNOPSIS\n") +
                      roffSynopsis("velmora-tool", toolcommands::kCommands),
                  false) +
            block(QStringLiteral("commands"),
                  QStringLiteral(".SH COMMANDS\n") +
                      roffList(toolcommands::kCommands, installedPaths()),
                  false))
        .toUtf8();
}

void printError(const QString& s) {
    // Once a signal asked the tool to stop, what fails on the way out is
    // its consequence; main says the one thing that matters.
    if (interrupt::requested() != 0) return;
    std::fprintf(stderr, "velmora-tool: %s\n", s.toUtf8().constData());
}

// A whole number from LO to HI for OPTION. When TEXT is none, WHY says in
// one line what the option takes, so nobody has to guess the range.
bool numberIn(const QString& option, const QString& text, int lo, int hi, int& value,
              QString& why) {
    bool ok = false;
    value = text.toInt(&ok);
    if (ok && value >= lo && value <= hi) return true;
    why = hi == std::numeric_limits<int>::max()
              ? QStringLiteral("%1 must be %2 or more, not \"%3\"")
                    .arg(option, QString::number(lo), text)
              : QStringLiteral("%1 must be %2 to %3, not \"%4\"")
                    .arg(option, QString::number(lo), QString::number(hi), text);
    return false;
}

// The error of a refused argument: what the option takes when that is
// known, else the argument itself.
QString badArgument(const QString& command, const QString& arg, const QString& why) {
    return why.isEmpty() ? QStringLiteral("%1: bad argument \"%2\"").arg(command, arg)
                         : QStringLiteral("%1: %2").arg(command, why);
}

// Reads a document in whatever save form its file says, so any document can
// be inspected. Prints the reason and returns false when it cannot.
// Mapped (`map`): opening touches only the pages the headers need, so a
// document of many photos costs little until its pictures are drawn; but a
// mapped file that another program cuts short kills the reader (SIGBUS).
bool loadDocument(const QString& path, DocumentCore& doc, int& version, int& form,
                  bool map = true) {
    QString why;
    std::shared_ptr<const FileBytes> file =
        filebytes::open(path, limits::kMaxDocumentFileBytes, map, &why);
    if (!file) {
        printError(QStringLiteral("cannot open %1").arg(why));
        return false;
    }
    try {
        BinaryReader head(file->bytes());
        head.readI32();
        version = head.readI32();
        form = head.readI32() & 0xFF;
    } catch (const Exception&) {
        printError(QStringLiteral("%1: not a document file (too short)").arg(path));
        return false;
    }
    if (!doc.LoadFromFileBytes(std::move(file), form)) {
        printError(QStringLiteral("%1: %2").arg(path, doc.lastError()));
        return false;
    }
    // Jobs and PDF files are titled with the document's name, as from the window.
    doc.SetTempLatePath(path);
    return true;
}

// The file extension of a picture's encoding, as build reads it back.
const char* pictureExtension(TImageType type) {
    switch (type) {
    case imJpg:
        return "jpg";
    case imPng:
        return "png";
    case imGif:
        return "gif";
    case imBmp:
        break;
    }
    return "bmp";
}

// With a folder for the pictures, each picture's bytes go into a file of
// their own there, named in the description, so build takes the document
// back whole; without one the description gives only their sizes.
int info(const QStringList& args) {
    QString pictureFolder;
    if (args.size() == 3 && args[1] == "--pictures" && !args[2].isEmpty()) {
        pictureFolder = args[2];
    } else if (args.size() != 1) {
        printUsage(stderr);
        return 2;
    }
    const QString path = args[0];
    DocumentCore doc;
    int version = 0, form = 0;
    if (!loadDocument(path, doc, version, form)) return 1;
    PictureSink pictures;
    if (!pictureFolder.isEmpty()) {
        if (!QDir().mkpath(pictureFolder)) {
            printError(QStringLiteral("info: cannot make the folder %1").arg(pictureFolder));
            return 1;
        }
        const QDir folder(QFileInfo(pictureFolder).absoluteFilePath());
        pictures = [folder](const EncodedPicture& picture, const QString& name) {
            const QString file = folder.filePath(name + QLatin1Char('.') +
                                                 QLatin1String(pictureExtension(picture.type())));
            QString why;
            if (!writeOutputFile(file, picture.bytes(), &why)) throw Exception(why);
            return file;
        };
    }
    QJsonObject description;
    try {
        description = documentInfo(doc, version, form, pictures);
    } catch (const Exception& e) {
        printError(QStringLiteral("info: %1").arg(e.message()));
        return 1;
    }
    const QByteArray json = QJsonDocument(description).toJson();
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return 0;
}

// Qt's own warnings (a missing runtime folder and the like) would mix with
// the tool's one-line errors; only real failures go through.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "velmora-tool: %s\n", msg.toUtf8().constData());
}

// The page as printed on a single-page sheet at dpi dots per inch.
bool printedPage(DocumentCore& doc, int dpi, QImage& image, const QString& command) {
    const TPriPaper& paper = doc.PrintPaper();
    const QSize size(truncToInt(paper.PageWidth() / 254.0 * dpi),
                     truncToInt(paper.PageHeight() / 254.0 * dpi));
    if (size.width() <= 0 || size.height() <= 0 ||
        qint64(size.width()) * size.height() > limits::kMaxPicturePixels) {
        printError(QStringLiteral("%1: a page of %2 x %3 pixels is out of range (the limit is "
                                  "%4 pixels)")
                       .arg(command)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(limits::kMaxPicturePixels));
        return false;
    }
    image = pixelbuffer::make(size, QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    doc.PrintPageTo(p, image.rect(), dpi, dpi);
    return true;
}

// A record file named on the command line: the file as given, or, for a
// bare name that the current folder does not have, the one in the record
// file folders (the user's first), as a document's bare name is found.
QString recordFileArgument(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || QFileInfo::exists(name)) return name;
    for (const QString& folder : paths::recordFileFolders()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) return path;
    }
    return name;
}

// Fills the fields from record `record` (from 1) of a record file, as a
// printed sheet of that record would show them.
bool fillFromRecords(DocumentCore& doc, const QString& command, const QString& records, int record,
                     const QString& sheet, bool header) {
    if (records.isEmpty()) return true;
    QString error;
    const std::unique_ptr<TRecordFile> data = TRecordFile::Load(
        recordFileArgument(records), &error, {.HeaderLine = header, .Sheet = sheet});
    if (!data) {
        printError(QStringLiteral("%1: %2").arg(command, error));
        return false;
    }
    if (record > data->RecordCount()) {
        printError(QStringLiteral("%1: %2 has %3 records, not %4")
                       .arg(command, records)
                       .arg(data->RecordCount())
                       .arg(record));
        return false;
    }
    FillFieldsFromRecord(doc, data.get(), record - 1, record, data->RecordCount());
    return true;
}

int render(const QStringList& args) {
    if (args.size() < 2) {
        printUsage(stderr);
        return 2;
    }
    const QString in = args[0], out = args[1];
    QString zoom = QStringLiteral("100");
    QSize fitSize(1000, 700);
    int year = -1, month = -1, printDpi = 0, record = 0, pngLevel = 1;
    QString records, sheet;
    std::optional<bool> header;
    constexpr int kMore = std::numeric_limits<int>::max();
    QString why;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == "--zoom" && hasValue) {
            zoom = args[++i];
        } else if (a == "--fit-size" && hasValue) {
            const QStringList wh = args[++i].split('x');
            ok = wh.size() == 2;
            bool okHeight = false;
            if (ok) fitSize = QSize(wh[0].toInt(&ok), wh[1].toInt(&okHeight));
            ok = ok && okHeight && fitSize.width() > 0 && fitSize.height() > 0 &&
                 fitSize.width() <= limits::kMaxViewSide &&
                 fitSize.height() <= limits::kMaxViewSide;
            if (!ok)
                why = QStringLiteral("--fit-size must be WIDTHxHEIGHT, each 1 to %1, not \"%2\"")
                          .arg(QString::number(limits::kMaxViewSide), args[i]);
        } else if (a == "--year" && hasValue) {
            ok = numberIn(a, args[++i], 1, 9999, year, why);
        } else if (a == "--month" && hasValue) {
            ok = numberIn(a, args[++i], 1, 12, month, why);
        } else if (a == "--print-dpi" && hasValue) {
            ok = numberIn(a, args[++i], 36, 2400, printDpi, why);
        } else if (a == "--records" && hasValue) {
            records = args[++i];
            ok = !records.isEmpty();
        } else if (a == "--record" && hasValue) {
            ok = numberIn(a, args[++i], 1, kMore, record, why);
        } else if (a == "--sheet" && hasValue) {
            sheet = args[++i];
            ok = !sheet.isEmpty();
        } else if (a == "--png-level" && hasValue) {
            ok = numberIn(a, args[++i], 0, 9, pngLevel, why);
        } else if (a == "--header" || a == "--no-header") {
            header = a == "--header";
        } else {
            ok = false;
        }
        if (!ok) {
            printError(badArgument(QStringLiteral("render"), a, why));
            return 2;
        }
    }
    if ((year == -1) != (month == -1)) {
        printError(QStringLiteral("render: --year and --month go together"));
        return 2;
    }
    if (records.isEmpty() != (record == 0)) {
        printError(QStringLiteral("render: --records and --record go together"));
        return 2;
    }
    if (!sheet.isEmpty() && records.isEmpty()) {
        printError(QStringLiteral("render: --sheet needs --records"));
        return 2;
    }
    if (header && records.isEmpty()) {
        printError(QStringLiteral("render: --header and --no-header need --records"));
        return 2;
    }
    static const QHash<QString, TBltSize> zooms = {
        {"100", bsNormal}, {"200", bs200}, {"300", bs300}, {"400", bs400}, {"fit", bsStretch}};
    if (!zooms.contains(zoom)) {
        printError(QStringLiteral("render: unknown zoom \"%1\"").arg(zoom));
        return 2;
    }

    // A picture that cannot be decoded fails the render with its reason
    // rather than leaving a stand-in in the file.
    QString pictureError;
    picture::setDrawErrorReporter([&pictureError](const QString& m) {
        if (pictureError.isEmpty()) pictureError = m;
    });
    struct ReporterReset {
        ~ReporterReset() { picture::setDrawErrorReporter({}); }
    } reset;
    DocumentCore doc;
    int version = 0, form = 0;
    if (!loadDocument(in, doc, version, form)) return 1;
    doc.SetCalendarDate(year, month);
    if (!fillFromRecords(doc, QStringLiteral("render"), records, record, sheet,
                         header.value_or(doc.RecordHeader())))
        return 1;
    doc.BltSizeCheck = printDpi > 0 ? bsNormal : zooms.value(zoom);
    doc.FitToView(0, 0, fitSize.width(), fitSize.height());
    if (doc.CanvasSize().isEmpty()) {
        printError(QStringLiteral("%1: the page has no size").arg(in));
        return 1;
    }
    doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());

    QImage image;
    try {
        if (printDpi > 0) {
            if (!printedPage(doc, printDpi, image, QStringLiteral("render"))) return 1;
        } else {
            doc.RenderPage(nullptr, true);
            image = doc.PageBitmap();
        }
    } catch (const Exception& e) {
        pictureError = e.message();
    }
    if (!pictureError.isEmpty()) {
        printError(QStringLiteral("render: %1").arg(pictureError));
        return 1;
    }
    if (!writeOutputFile(out, codec::encodePngFast(image, pngLevel), &why)) {
        printError(QStringLiteral("render: %1").arg(why));
        return 1;
    }
    return 0;
}

// Line and column of a byte offset, for a parse error a person can find.
QString textPosition(const QByteArray& text, int offset) {
    const QByteArray before = text.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int column = int(offset - (before.lastIndexOf('\n') + 1)) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

int build(const QStringList& args) {
    if (args.size() != 2) {
        printUsage(stderr);
        return 2;
    }
    const QString in = args[0], out = args[1];
    // Every failure is one line, whatever a message carried inside it.
    auto failure = [&in](const QString& what) {
        printError(QStringLiteral("build: %1: %2").arg(in, what).replace(QLatin1Char('\n'), ' '));
        return 1;
    };
    QFile f(in);
    if (!f.open(QIODevice::ReadOnly)) return failure(f.errorString());
    const QByteArray text = f.readAll();
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError)
        return failure(
            QStringLiteral("%1: %2").arg(textPosition(text, parse.offset), parse.errorString()));
    if (!json.isObject()) return failure(QStringLiteral("the description is not a JSON object"));
    QByteArray document;
    try {
        document = buildDocumentFile(json.object(), QFileInfo(in).absolutePath());
    } catch (const EDocumentSpec& e) {
        return failure(e.message());
    }
    QString why;
    if (!writeOutputFile(out, document, &why)) {
        printError(QStringLiteral("build: %1").arg(why));
        return 1;
    }
    return 0;
}

int recordsCommand(const QStringList& args) {
    QString sheet;
    bool header = false;
    bool usage = args.isEmpty();
    for (int i = 1; i < args.size() && !usage; ++i) {
        if (args[i] == QLatin1String("--sheet") && i + 1 < args.size() && !args[i + 1].isEmpty() &&
            sheet.isEmpty())
            sheet = args[++i];
        else if (args[i] == QLatin1String("--header") && !header)
            header = true;
        else
            usage = true;
    }
    if (usage) {
        printUsage(stderr);
        return 2;
    }
    QString error;
    const std::unique_ptr<TRecordFile> data = TRecordFile::Load(
        recordFileArgument(args[0]), &error, {.HeaderLine = header, .Sheet = sheet});
    if (!data) {
        printError(QStringLiteral("records: %1").arg(error));
        return 1;
    }
    const bool utf8 = data->Encoding() == TTextEncoding::Utf8;
    if (data->DamagedChars() > 0)
        printError(QStringLiteral("records: %1: %2 characters are not %3 text; they read as U+FFFD")
                       .arg(args[0])
                       .arg(data->DamagedChars())
                       .arg(TRecordFile::SourceKindFor(args[0]) != TRecordFile::SourceKind::Text
                                ? "their character set's"
                            : utf8 ? "UTF-8"
                                   : "CP932"));
    // The JSON is written as it is made, a value at a time, so a file of a
    // million records costs no more memory than one of ten. It is laid out
    // as QJsonDocument lays out a whole document (keys in order, four
    // spaces a level) and its strings are escaped as QJsonDocument escapes
    // them, so it reads the same as it always did.
    QByteArray out;
    auto flush = [&out] {
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        out.clear();
    };
    auto string = [&out](const QString& s) {
        static constexpr char kHex[] = "0123456789abcdef";
        static constexpr char kNamed[0x20] = {0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r'};
        out += '"';
        const auto* p = reinterpret_cast<const char16_t*>(s.utf16());
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = p[i];
            if (u < 0x80) {
                const char named = u == '"' || u == '\\' ? char(u) : u < 0x20 ? kNamed[u] : 0;
                if (named) {
                    const char e[] = {'\\', named};
                    out.append(e, 2);
                } else if (u < 0x20) {
                    const char e[] = {'\\', 'u', '0', '0', kHex[u >> 4], kHex[u & 15]};
                    out.append(e, 6);
                } else {
                    out += char(u);
                }
            } else if (u < 0x800) {
                out += char(0xC0 | u >> 6);
                out += char(0x80 | (u & 0x3F));
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                const char32_t c = QChar::surrogateToUcs4(u, p[++i]);
                out += char(0xF0 | c >> 18);
                out += char(0x80 | (c >> 12 & 0x3F));
                out += char(0x80 | (c >> 6 & 0x3F));
                out += char(0x80 | (c & 0x3F));
            } else if (QChar::isSurrogate(u)) {
                // A half of a pair is no UTF-8; JSON can still name it.
                const char e[] = {
                    '\\', 'u', kHex[u >> 12], kHex[u >> 8 & 15], kHex[u >> 4 & 15], kHex[u & 15]};
                out.append(e, 6);
            } else {
                out += char(0xE0 | u >> 12);
                out += char(0x80 | (u >> 6 & 0x3F));
                out += char(0x80 | (u & 0x3F));
            }
        }
        out += '"';
    };
    out += "{\n";
    // Only when the file has names (asked for, or an address book's own):
    // without them the output stays as it was.
    if (data->HasHeaderLine()) {
        const QStringList names = data->ColumnNames();
        out += "    \"columns\": [\n";
        for (qsizetype c = 0; c < names.size(); ++c) {
            out += "        ";
            string(names[c]);
            out += c + 1 < names.size() ? ",\n" : "\n";
        }
        out += "    ],\n";
    }
    out += "    \"encoding\": ";
    out += utf8 ? "\"UTF-8\"" : "\"CP932\"";
    out += ",\n    \"file\": ";
    string(data->FileName());
    out += ",\n    \"namedColumns\": ";
    out += data->HasNamedColumns() ? "true" : "false";
    out += ",\n    \"records\": [\n";
    for (int r = 0; r < data->RecordCount(); ++r) {
        out += "        {\n            \"key\": ";
        string(data->KeyAt(r));
        out += ",\n            \"lines\": [\n";
        for (int l = 0; l < data->LineCount(r); ++l) {
            out += "                [\n";
            const int values = data->ValueCount(r, l);
            for (int c = 0; c < values; ++c) {
                out += "                    ";
                string(data->ValueAt(r, l, c));
                out += c + 1 < values ? ",\n" : "\n";
                if (out.size() >= (1 << 16)) flush();
            }
            out += l + 1 < data->LineCount(r) ? "                ],\n" : "                ]\n";
        }
        out += r + 1 < data->RecordCount() ? "            ]\n        },\n"
                                           : "            ]\n        }\n";
    }
    out += "    ],\n    \"separator\": ";
    string(QString(TRecordFile::SeparatorFor(data->FileName())));
    out += "\n}\n";
    flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(QStringLiteral("records: the output could not be written"));
        return 1;
    }
    return 0;
}

// Only the PDF printer: a PDF needs no scheduler.
class PdfOnly : public TPrinterSource {
public:
    std::vector<std::shared_ptr<TPrinterDevice>> enumerate() override { return {pdfPrinter()}; }
};

// The progress of a long job as one line on a terminal, redrawn in place;
// nothing when the output goes to a file or a pipe.
class TerminalProgress : public TComposeProgress {
public:
    TerminalProgress() : on_(isatty(fileno(stderr)) != 0) {}
    void start(int maximum) override {
        maximum_ = std::max(1, maximum);
        done_ = 0;
        shown_ = -1;
    }
    bool step() override {
        // A signal to stop cancels the job as the cancel button would.
        if (interrupt::requested() != 0) return false;
        ++done_;
        const int percent = int(int64_t(std::min(done_, maximum_)) * 100 / maximum_);
        if (on_ && percent != shown_) {
            shown_ = percent;
            std::fprintf(stderr, "\rvelmora-tool: composing %d %%", percent);
            std::fflush(stderr);
        }
        return true;
    }
    void finish() override {
        if (on_ && shown_ >= 0) std::fputs("\n", stderr);
        shown_ = -1;
    }
    bool cancelled() const override { return interrupt::requested() != 0; }

private:
    bool on_;
    int maximum_ = 1, done_ = 0, shown_ = -1;
};

// The folder's numbered files become the monthly pictures of the pictures
// marked so, or of the largest picture when none is.
bool useMonthlyFolder(DocumentCore& doc, const QString& folder) {
    std::vector<TPriImage*> marked;
    TPriImage* largest = nullptr;
    for (auto& o : doc.ObjectList()) {
        auto* p = dynamic_cast<TPriImage*>(o.get());
        if (!p) continue;
        if (p->MonthlyCheck()) marked.push_back(p);
        if (!largest || int64_t(p->MmWidth()) * p->MmHeight() >
                            int64_t(largest->MmWidth()) * largest->MmHeight())
            largest = p;
    }
    if (marked.empty() && largest) marked.push_back(largest);
    // Named on the command line: read without a further question.
    doc.AllowNamed(QFileInfo(folder).absoluteFilePath());
    for (TPriImage* p : marked) {
        p->SetMonthlyCheck(true);
        p->SetMonthlyPictures({});
        p->SetMonthlyFolder(QFileInfo(folder).absoluteFilePath());
    }
    return !marked.empty();
}

int print(const QStringList& args) {
    if (args.isEmpty()) {
        printUsage(stderr);
        return 2;
    }
    const QString in = args[0];
    QString pdf, queue;
    int year = -1, month = -1, copies = 1, dpi = 0, record = 0, mode = -1, monthCount = 0;
    QString records, details, monthlyFolder, sheet;
    std::optional<bool> header;
    constexpr int kMore = std::numeric_limits<int>::max();
    QString why;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = hasValue;
        if (a == "--pdf" && hasValue) {
            pdf = args[++i];
            ok = !pdf.isEmpty();
        } else if (a == "--printer" && hasValue) {
            queue = args[++i];
            ok = !queue.isEmpty();
        } else if (a == "--year" && hasValue) {
            ok = numberIn(a, args[++i], 1, 9999, year, why);
        } else if (a == "--monthly-folder" && hasValue) {
            monthlyFolder = args[++i];
            ok = QFileInfo(monthlyFolder).isDir();
            if (!ok)
                why = QStringLiteral("--monthly-folder must be an existing folder, not \"%1\"")
                          .arg(monthlyFolder);
        } else if (a == "--months" && hasValue) {
            ok = numberIn(a, args[++i], months::kMinMonths, months::kMaxMonths, monthCount, why);
        } else if (a == "--month" && hasValue) {
            ok = numberIn(a, args[++i], 1, 12, month, why);
        } else if (a == "--copies" && hasValue) {
            ok = numberIn(a, args[++i], 1, 999, copies, why);
        } else if (a == "--dpi" && hasValue) {
            ok = numberIn(a, args[++i], 72, 2400, dpi, why);
        } else if (a == "--records" && hasValue) {
            records = args[++i];
            ok = !records.isEmpty();
        } else if (a == "--details" && hasValue) {
            details = args[++i];
            ok = !details.isEmpty();
        } else if (a == "--record" && hasValue) {
            ok = numberIn(a, args[++i], 1, kMore, record, why);
        } else if (a == "--sheet" && hasValue) {
            sheet = args[++i];
            ok = !sheet.isEmpty();
        } else if (a == "--mode" && hasValue) {
            ok = numberIn(a, args[++i], 0, 5, mode, why);
        } else if (a == "--header" || a == "--no-header") {
            header = a == "--header";
            ok = true;
        } else {
            ok = false;
        }
        if (!ok) {
            printError(badArgument(QStringLiteral("print"), a, why));
            return 2;
        }
    }
    if (pdf.isEmpty() == queue.isEmpty()) {
        printError(QStringLiteral("print: give either --pdf OUT.pdf or --printer QUEUE"));
        return 2;
    }
    if ((year == -1) != (month == -1)) {
        printError(QStringLiteral("print: --year and --month go together"));
        return 2;
    }
    if (record > 0 && records.isEmpty()) {
        printError(QStringLiteral("print: --record needs --records"));
        return 2;
    }
    if (record > 0 && (mode > 0 || !details.isEmpty())) {
        printError(QStringLiteral("print: --record prints one record as the page itself; "
                                  "it does not go with --mode or --details"));
        return 2;
    }
    // A run of months prints the page itself month by month; records would
    // need a page per record of every month.
    if (monthCount > 0 && (mode > 0 || !details.isEmpty() || (!records.isEmpty() && record == 0))) {
        printError(
            QStringLiteral("print: --months prints the page itself (mode 0); it does not "
                           "go with --mode 1 to 5, --details or --records without --record"));
        return 2;
    }
    if (!sheet.isEmpty() && monthCount > 0 && record == 0) {
        printError(QStringLiteral("print: --sheet needs --records"));
        return 2;
    }
    if (!monthlyFolder.isEmpty() && monthCount == 0) {
        printError(QStringLiteral("print: --monthly-folder needs --months"));
        return 2;
    }

    DocumentCore doc;
    int version = 0, form = 0;
    if (!loadDocument(in, doc, version, form)) return 1;
    doc.SetCalendarDate(year, month);
    TPrintRecordFiles files;
    if (record > 0) {
        // One record filled in by hand, the page printed as it stands.
        if (!fillFromRecords(doc, QStringLiteral("print"), records, record, sheet,
                             header.value_or(doc.RecordHeader())))
            return 1;
        mode = 0;
    } else if (monthCount > 0) {
        mode = 0;
    } else {
        if (mode < 0) mode = doc.PrintMode() >= 0 && doc.PrintMode() <= 5 ? doc.PrintMode() : 0;
        if (mode == 0 && (!records.isEmpty() || !details.isEmpty())) {
            printError(QStringLiteral("print: %1 prints in mode 0, which reads no records; "
                                      "choose a mode with --mode")
                           .arg(in));
            return 2;
        }
        if (!sheet.isEmpty() && !ModeUsesMainFile(mode) && records.isEmpty()) {
            printError(QStringLiteral("print: --sheet picks a sheet of the main record file, "
                                      "which mode %1 does not read")
                           .arg(mode));
            return 2;
        }
        QString why;
        if (!LoadPrintRecords(doc, mode, recordFileArgument(records), recordFileArgument(details),
                              header.value_or(doc.RecordHeader()), files, &why, sheet)) {
            printError(QStringLiteral("print: %1").arg(why));
            return 1;
        }
    }
    if (!monthlyFolder.isEmpty() && !useMonthlyFolder(doc, monthlyFolder)) {
        printError(QStringLiteral("print: %1 has no picture to take the monthly pictures").arg(in));
        return 1;
    }

    try {
        if (!pdf.isEmpty()) {
            setQzPrinterSource(std::make_unique<PdfOnly>());
            setPdfOutputProvider([pdf] { return pdf; });
        }
        TQzPrinter& kit = QzPrinter();
        if (!queue.isEmpty() && !kit.SelectByName(queue)) {
            const QString why = cupsQueueProblem(queue);
            printError(why.isEmpty()
                           ? QStringLiteral("print: there is no printer \"%1\"").arg(queue)
                           : QStringLiteral("print: %1").arg(why));
            return 1;
        }
        if (const QString why = TPrintService::SetUpPrinter(kit, doc.PrintPaper(), dpi);
            !why.isEmpty()) {
            printError(QStringLiteral("print: %1").arg(why));
            return 1;
        }
        TPrintSettings settings;
        settings.Mode = mode;
        settings.Copies = copies;
        settings.Months = monthCount;
        TPrintPreview store;
        TPrintComposer composer(doc, store);
        TerminalProgress progress;
        const TPrintResult result = TPrintService(composer).Print(
            kit, settings, {files.Main.get(), files.Detail.get()}, &progress);
        if (!result.printed()) {
            const QString why = result.message.isEmpty()
                                    ? QStringLiteral("nothing was printed")
                                    : QString(result.message).replace(QLatin1Char('\n'), ' ');
            printError(QStringLiteral("print: %1: %2").arg(in, why));
            return 1;
        }
    } catch (const Exception& e) {
        printError(QStringLiteral("print: %1").arg(e.message()));
        return 1;
    }
    return 0;
}

// The address sanitizer reserves terabytes of address space for its shadow
// before main, so no memory limit can be set under it (or under the other
// sanitizers, which do the like); those builds only test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_RESERVES_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VELMORA_RESERVES_SHADOW_MEMORY 1
#endif
#endif

// A thumbnail may take this much processor time, and memory for the
// document file (read whole) plus this margin for drawing: a page of at
// most 4096 pixels, a picture of 64 megapixels decoded whole with a copy or
// two of it, and the threads Qt scales pictures with.
constexpr rlim_t kThumbnailCpuSeconds = 60;
constexpr int64_t kThumbnailMemoryMargin = int64_t(3) << 29; // 1.5 GiB

// File managers run the thumbnailer on whatever file lands in a folder they
// show, so it runs on a leash. Limits are only ever lowered.
void limitThumbnailResources(const QString& path) {
    auto lower = [](int resource, rlim_t soft, rlim_t hard) {
        struct rlimit now {};
        if (::getrlimit(resource, &now) != 0) return;
        if (now.rlim_max != RLIM_INFINITY) hard = std::min(hard, now.rlim_max);
        if (now.rlim_cur != RLIM_INFINITY) soft = std::min(soft, now.rlim_cur);
        const struct rlimit to = {std::min(soft, hard), hard};
        ::setrlimit(resource, &to);
    };
    // SIGXCPU at the soft limit, SIGKILL a little later if that is caught.
    lower(RLIMIT_CPU, kThumbnailCpuSeconds, kThumbnailCpuSeconds + 5);
#ifndef VELMORA_RESERVES_SHADOW_MEMORY
    // The data limit rather than the address space: it counts what is
    // allocated, not the arenas and guard pages that threads only reserve.
    const int64_t file =
        std::clamp<int64_t>(QFileInfo(path).size(), 0, limits::kMaxDocumentFileBytes);
    const auto bytes = rlim_t(file + kThumbnailMemoryMargin);
    lower(RLIMIT_DATA, bytes, bytes);
#else
    (void)path;
#endif
}

// For file managers: the page fitted into a square of the asked size. It is
// printed at twice the size and scaled down, so thin lines and small text
// stay readable instead of dropping out.
int drawThumbnail(const QString& in, const QString& out, int size) {
    // Every picture decoded for the thumbnail counts, the screen copies that
    // laying out the page decodes as well as the printed page's: a page a
    // few hundred pixels wide needs a small part of what a document may hold.
    limits::DecodeBudget decodes(limits::kMaxThumbnailDecodePixels, "a thumbnail");
    DocumentCore doc;
    int version = 0, form = 0;
    // Read, not mapped: the file may be cut short while it is read.
    if (!loadDocument(in, doc, version, form, false)) return 1;
    QImage page;
    try {
        const QDate today = QDate::currentDate();
        doc.SetCalendarDate(today.year(), today.month());
        doc.FitToView(0, 0, 1000, 700);
        const TPriPaper& paper = doc.PrintPaper();
        const int longest = std::max(paper.PageWidth(), paper.PageHeight());
        if (doc.CanvasSize().isEmpty() || longest <= 0) {
            printError(QStringLiteral("%1: the page has no size").arg(in));
            return 1;
        }
        doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());
        const int dpi = std::max(1, int(2LL * size * 254 / longest));
        if (!printedPage(doc, dpi, page, QStringLiteral("thumbnail"))) return 1;
    } catch (const Exception& e) {
        // A damaged picture, or pictures beyond the budget.
        printError(QStringLiteral("thumbnail: %1: %2").arg(in, e.message()));
        return 1;
    }
    const QImage image = page.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Through the one output routine: a device named as the output is
    // written to, never replaced by a regular file.
    QString why;
    if (!writeOutputFile(out, codec::encodePng(image), &why)) {
        printError(QStringLiteral("thumbnail: %1").arg(why));
        return 1;
    }
    return 0;
}

int thumbnail(const QStringList& args) {
    if (args.size() != 2 && args.size() != 4) {
        printUsage(stderr);
        return 2;
    }
    const QString in = args[0], out = args[1];
    int size = 128;
    if (args.size() == 4) {
        QString why;
        if (args[2] != "--size") {
            printError(QStringLiteral("thumbnail: bad argument \"%1 %2\"").arg(args[2], args[3]));
            return 2;
        }
        if (!numberIn(args[2], args[3], 8, 2048, size, why)) {
            printError(QStringLiteral("thumbnail: %1").arg(why));
            return 2;
        }
    }
    limitThumbnailResources(in);
    try {
        return drawThumbnail(in, out, size);
    } catch (const std::bad_alloc&) {
        printError(QStringLiteral("thumbnail: %1: not enough memory within the thumbnail's limit")
                       .arg(in));
        return 1;
    }
}

int calibrate(const QStringList& args) {
    QString in, pdf, queue;
    int maker = 0, paperPos = 0, dpi = 0, right = 0, down = 0;
    QString why;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = hasValue;
        auto number = [&](int& v, int lo, int hi) { ok = numberIn(a, args[++i], lo, hi, v, why); };
        if (a == "--pdf" && hasValue) {
            pdf = args[++i];
            ok = !pdf.isEmpty();
        } else if (a == "--printer" && hasValue) {
            queue = args[++i];
            ok = !queue.isEmpty();
        } else if (a == "--maker" && hasValue) {
            number(maker, 0, 100000);
        } else if (a == "--paper" && hasValue) {
            number(paperPos, 0, 100000);
        } else if (a == "--dpi" && hasValue) {
            number(dpi, 72, 2400);
        } else if (a == "--right" && hasValue) {
            number(right, -999, 999);
        } else if (a == "--down" && hasValue) {
            number(down, -999, 999);
        } else if (!a.startsWith(QLatin1String("--")) && in.isEmpty()) {
            in = a;
            ok = true;
        } else {
            ok = false;
        }
        if (!ok) {
            printError(badArgument(QStringLiteral("calibrate"), a, why));
            return 2;
        }
    }
    if (pdf.isEmpty() == queue.isEmpty()) {
        printError(QStringLiteral("calibrate: give either --pdf OUT.pdf or --printer QUEUE"));
        return 2;
    }
    DocumentCore doc;
    if (!in.isEmpty()) {
        int version = 0, form = 0;
        if (!loadDocument(in, doc, version, form)) return 1;
    } else {
        const QString file = paths::cardPaperFile();
        try {
            const TCardPaperList list = cardpaper::load(file);
            if (maker >= int(list.Units.size()) ||
                paperPos >= int(list.Units[size_t(maker)].Papers.size())) {
                printError(QStringLiteral("calibrate: %1 has no paper %2 of maker %3")
                               .arg(file)
                               .arg(paperPos)
                               .arg(maker));
                return 1;
            }
            doc.PrintPaper().Assign(
                cardpaper::turnToPortrait(list.Units[size_t(maker)].Papers[size_t(paperPos)]));
        } catch (const Exception& e) {
            printError(QStringLiteral("calibrate: %1").arg(e.message()));
            return 1;
        }
    }
    const TPriPaper& paper = doc.PrintPaper();
    if (paper.XSize() <= 0 || paper.YSize() <= 0) {
        printError(QStringLiteral("calibrate: the paper has no size"));
        return 1;
    }
    try {
        if (!pdf.isEmpty()) {
            setQzPrinterSource(std::make_unique<PdfOnly>());
            setPdfOutputProvider([pdf] { return pdf; });
        }
        TQzPrinter& kit = QzPrinter();
        if (!queue.isEmpty() && !kit.SelectByName(queue)) {
            const QString why = cupsQueueProblem(queue);
            printError(why.isEmpty()
                           ? QStringLiteral("calibrate: there is no printer \"%1\"").arg(queue)
                           : QStringLiteral("calibrate: %1").arg(why));
            return 1;
        }
        if (const QString why = TPrintService::SetUpPrinter(kit, paper, dpi); !why.isEmpty()) {
            printError(QStringLiteral("calibrate: %1").arg(why));
            return 1;
        }
        TPrintPreview store;
        TPrintComposer composer(doc, store);
        TPrintSettings request;
        request.RightOffsetMm = right;
        request.DownOffsetMm = down;
        const TPrintResult result = TPrintService(composer).PrintCalibration(kit, request);
        if (!result.printed()) {
            printError(QStringLiteral("calibrate: nothing was printed"));
            return 1;
        }
    } catch (const Exception& e) {
        printError(QStringLiteral("calibrate: %1").arg(e.message()));
        return 1;
    }
    return 0;
}

} // namespace

int history(const QStringList& args) {
    if (args.size() > 1) {
        printUsage(stderr);
        return 2;
    }
    const QString path = args.isEmpty() ? paths::historyDatabase() : args[0];
    QJsonArray out;
    // Reading opens the file read-only: it never makes the file or a table
    // in it, and never moves a damaged one aside. Only the program's own
    // history may be missing (nothing saved yet); a file named to read
    // must be a history.
    if (!args.isEmpty() || QFileInfo::exists(path)) {
        HistoryDb db(path);
        std::vector<HistoryRow> rows;
        if (!db.openForReading() || !db.rows(rows)) {
            printError(QStringLiteral("history: %1: %2").arg(path, db.error()));
            return 1;
        }
        for (const HistoryRow& r : rows) {
            const QString file =
                HistoryDb::documentPath(r, applicationFolder(), paths::documentsFolder());
            QJsonObject o;
            o.insert("CreateDate", r.CreateDate);
            o.insert("FileNumber", r.FileNumber);
            o.insert("FileName", r.FileName);
            o.insert("FilePath", r.FilePath);
            o.insert("path", file);
            o.insert("exists", !file.isEmpty() && QFileInfo(file).isFile());
            out.append(o);
        }
    }
    const QByteArray json = QJsonDocument(out).toJson();
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

namespace {

// What went to standard output has to have arrived: a full disk or a device
// that takes nothing is often seen only when the buffer is flushed, after
// the command believes it is done. Checked here once for every command.
int checkStandardOutput(int status) {
    // A write that failed before (output larger than the buffer) left its
    // reason in errno, the command's last call; the flush then may find
    // nothing left to write and say nothing.
    const int earlier = std::ferror(stdout) ? errno : 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno != 0 ? errno : earlier;
    if (flushed && !std::ferror(stdout)) return status;
    // A command that failed has said why already.
    if (status != 0) return status;
    printError(QStringLiteral("cannot write the standard output: %1")
                   .arg(error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                   : QStringLiteral("a write failed")));
    return 1;
}

int runCommand(const QStringList& args) {
    if (args.size() == 2 && args[1] == "--version") {
        std::printf("velmora-tool %s\n", VELMORA_VERSION);
        return 0;
    }
    if (args.size() < 2 || args[1] == "help" || args[1] == "--help" || args[1] == "-h") {
        printUsage(args.size() < 2 ? stderr : stdout);
        return args.size() < 2 ? 2 : 0;
    }
    if (args.size() == 2 && (args[1] == "--help-man" || args[1] == "--help-markdown")) {
        const QByteArray text = generatedDocs(args[1] == "--help-markdown");
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    const QString cmd = args[1];
    // The commands that make files end cleanly on SIGINT, SIGTERM or SIGHUP:
    // their temporary folders go, and no output is completed. The others
    // write only to standard output and may simply die.
    static const QStringList writers = {"render", "build", "print", "thumbnail", "calibrate"};
    if (writers.contains(cmd)) interrupt::catchStopSignals();
    if (cmd == "info") return info(args.mid(2));
    if (cmd == "render") return render(args.mid(2));
    if (cmd == "build") return build(args.mid(2));
    if (cmd == "print") return print(args.mid(2));
    if (cmd == "thumbnail") return thumbnail(args.mid(2));
    if (cmd == "history") return history(args.mid(2));
    if (cmd == "records") return recordsCommand(args.mid(2));
    if (cmd == "calibrate") return calibrate(args.mid(2));
    printError(QStringLiteral("unknown command \"%1\"").arg(cmd));
    printUsage(stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    platform::tuneAllocator();
    // The tool draws no window: whatever the session's platform (Wayland,
    // X without a display, as a file manager starts its thumbnailer), it
    // works off screen; any other platform would abort without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELMORA_DEBUG")) qInstallMessageHandler(quietQtMessages);
    QGuiApplication app(argc, argv);
    // A damaged holiday file does not stop the tool; it is said once.
    THolidayList::SetWarningHandler([](const QString& text) { printError(text); });
    const int status = runCommand(app.arguments());
    if (const int signal = interrupt::requested()) {
        std::fprintf(stderr, "velmora-tool: stopped by signal %d (%s)\n", signal,
                     strsignal(signal));
        return 128 + signal;
    }
    return checkStandardOutput(status);
}
