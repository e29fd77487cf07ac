// velmora-tool: the document core on the command line, without the GUI.

#include "document/DocumentBuild.h"
#include "document/DocumentCore.h"
#include "document/DocumentInfo.h"
#include "objects/HolidayList.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "platform/Limits.h"
#include "platform/OutputFile.h"
#include "platform/Rounding.h"
#include "printing/PdfPrinter.h"
#include "printing/PrintComposer.h"
#include "printing/QzPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QPainter>
#include <cstdio>

namespace {

const char* const kUsage =
    "usage: velmora-tool <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  info FILE    print the document FILE (.tda) as JSON on standard output\n"
    "  render FILE OUT.png [--zoom 100|200|300|400|fit] [--fit-size WxH]\n"
    "               [--year Y --month M] [--print-dpi N]\n"
    "               draw the page as the canvas shows it at that zoom (default 100),\n"
    "               or as printed on a single-page sheet at N dots per inch;\n"
    "               --year/--month set the calendars as the calendar wizard does\n"
    "  build SPEC.json OUT.tda\n"
    "               write the document that SPEC.json describes, in the shape that\n"
    "               info prints; a background or an image object may name a picture\n"
    "               \"file\" relative to SPEC.json (or to the program's folder with\n"
    "               the prefix \"app:\"); colours may also be written \"#RRGGBB\"\n"
    "  print FILE (--pdf OUT.pdf | --printer QUEUE) [--year Y --month M]\n"
    "               [--copies N] [--dpi N]\n"
    "               compose the document and print it, as the print command does,\n"
    "               into a PDF file or on a CUPS queue; --dpi picks one of the\n"
    "               printer's resolutions (the PDF printer has 300, 600 and 1200)\n"
    "  help         show this text\n";

void printError(const QString& s) {
    std::fprintf(stderr, "velmora-tool: %s\n", s.toUtf8().constData());
}

// Reads a document in whatever save form its file says, so any document can
// be inspected. Prints the reason and returns false when it cannot.
bool loadDocument(const QString& path, DocumentCore& doc, int& version, int& form) {
    QByteArray data;
    QString why;
    if (!limits::readWholeFile(path, limits::kMaxDocumentFileBytes, data, &why)) {
        printError(QStringLiteral("cannot open %1").arg(why));
        return false;
    }
    try {
        BinaryReader head(data);
        head.readI32();
        version = head.readI32();
        form = head.readI32() & 0xFF;
    } catch (const Exception&) {
        printError(QStringLiteral("%1: not a document file (too short)").arg(path));
        return false;
    }
    if (!doc.LoadFromBytes(data, form)) {
        printError(QStringLiteral("%1: %2").arg(path, doc.lastError()));
        return false;
    }
    return true;
}

int info(const QString& path) {
    DocumentCore doc;
    int version = 0, form = 0;
    if (!loadDocument(path, doc, version, form)) return 1;
    const QByteArray json = QJsonDocument(documentInfo(doc, version, form)).toJson();
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return 0;
}

// Qt's own warnings (a missing runtime folder and the like) would mix with
// the tool's one-line errors; only real failures go through.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "velmora-tool: %s\n", msg.toUtf8().constData());
}

int render(const QStringList& args) {
    if (args.size() < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString in = args[0], out = args[1];
    QString zoom = QStringLiteral("100");
    QSize fitSize(1000, 700);
    int year = -1, month = -1, printDpi = 0;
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
        } else if (a == "--year" && hasValue) {
            year = args[++i].toInt(&ok);
            ok = ok && year >= 1 && year <= 9999;
        } else if (a == "--month" && hasValue) {
            month = args[++i].toInt(&ok);
            ok = ok && month >= 1 && month <= 12;
        } else if (a == "--print-dpi" && hasValue) {
            printDpi = args[++i].toInt(&ok);
            ok = ok && printDpi >= 36 && printDpi <= 2400;
        } else {
            ok = false;
        }
        if (!ok) {
            printError(QStringLiteral("render: bad argument \"%1\"").arg(a));
            return 2;
        }
    }
    if ((year == -1) != (month == -1)) {
        printError(QStringLiteral("render: --year and --month go together"));
        return 2;
    }
    static const QHash<QString, TBltSize> zooms = {{"100", bsNormal}, {"200", bs200},
                                                   {"300", bs300},   {"400", bs400},
                                                   {"fit", bsStretch}};
    if (!zooms.contains(zoom)) {
        printError(QStringLiteral("render: unknown zoom \"%1\"").arg(zoom));
        return 2;
    }

    DocumentCore doc;
    int version = 0, form = 0;
    if (!loadDocument(in, doc, version, form)) return 1;
    doc.SetCalendarDate(year, month);
    doc.BltSizeCheck = printDpi > 0 ? bsNormal : zooms.value(zoom);
    doc.FitToView(0, 0, fitSize.width(), fitSize.height());
    if (doc.CanvasSize().isEmpty()) {
        printError(QStringLiteral("%1: the page has no size").arg(in));
        return 1;
    }
    doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());

    QImage image;
    if (printDpi > 0) {
        const TPriPaper& paper = doc.PrintPaper();
        const QSize size(truncToInt(paper.PageWidth() / 254.0 * printDpi),
                         truncToInt(paper.PageHeight() / 254.0 * printDpi));
        if (size.width() <= 0 || size.height() <= 0 ||
            qint64(size.width()) * size.height() > limits::kMaxPicturePixels) {
            printError(QStringLiteral("render: a page of %1 x %2 pixels is out of range (the "
                                      "limit is %3 pixels)")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(limits::kMaxPicturePixels));
            return 1;
        }
        image = QImage(size, QImage::Format_RGB32);
        const int dpm = qRound(printDpi / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        doc.PrintPageTo(p, image.rect(), printDpi, printDpi);
    } else {
        doc.RenderPage(nullptr, true);
        image = doc.PageBitmap();
    }
    if (!image.save(out, "PNG")) {
        printError(QStringLiteral("render: cannot write %1").arg(out));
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
        std::fputs(kUsage, stderr);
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

// Only the PDF printer: a PDF needs no scheduler.
class PdfOnly : public TPrinterSource {
public:
    std::vector<std::shared_ptr<TPrinterDevice>> enumerate() override { return {pdfPrinter()}; }
};

int print(const QStringList& args) {
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString in = args[0];
    QString pdf, queue;
    int year = -1, month = -1, copies = 1, dpi = 0;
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
            year = args[++i].toInt(&ok);
            ok = ok && year >= 1 && year <= 9999;
            ok = ok && year >= 1 && year <= 9999;
        } else if (a == "--month" && hasValue) {
            month = args[++i].toInt(&ok);
            ok = ok && month >= 1 && month <= 12;
        } else if (a == "--copies" && hasValue) {
            copies = args[++i].toInt(&ok);
            ok = ok && copies >= 1 && copies <= 999;
        } else if (a == "--dpi" && hasValue) {
            dpi = args[++i].toInt(&ok);
            ok = ok && dpi >= 72 && dpi <= 2400;
        } else {
            ok = false;
        }
        if (!ok) {
            printError(QStringLiteral("print: bad argument \"%1\"").arg(a));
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

    DocumentCore doc;
    int version = 0, form = 0;
    if (!loadDocument(in, doc, version, form)) return 1;
    doc.SetCalendarDate(year, month);
    doc.BltSizeCheck = bsNormal;
    doc.FitToView(0, 0, 1000, 700);
    if (doc.CanvasSize().isEmpty()) {
        printError(QStringLiteral("%1: the page has no size").arg(in));
        return 1;
    }
    doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());

    try {
        if (!pdf.isEmpty()) {
            setQzPrinterSource(std::make_unique<PdfOnly>());
            setPdfOutputProvider([pdf] { return pdf; });
        }
        TQzPrinter& kit = QzPrinter();
        if (!queue.isEmpty() && !kit.SelectByName(queue)) {
            printError(QStringLiteral("print: there is no printer \"%1\"").arg(queue));
            return 1;
        }
        const TPriPaper& paper = doc.PrintPaper();
        SelectPrinterPaper(paper.XSize(), paper.YSize(), paper.PaperVec() == 1);
        TDevMode& mode = kit.BeginModifyDevMode();
        if (dpi > 0) {
            const QList<int> dpis = kit.Current()->resolutions();
            if (!dpis.isEmpty() && !dpis.contains(dpi)) {
                kit.EndModifyDevMode(false);
                QStringList known;
                for (int d : dpis) known << QString::number(d);
                printError(QStringLiteral("print: the printer has no %1 dpi (it has %2)")
                               .arg(dpi)
                               .arg(known.join(QStringLiteral(", "))));
                return 1;
            }
            mode.Dpi = dpi;
        }
        if (copies > 1 && !mode.has(TDevMode::dmCopies)) {
            kit.EndModifyDevMode(false);
            printError(QStringLiteral("print: the printer makes one copy only"));
            return 1;
        }
        mode.Copies = int16_t(copies);
        kit.EndModifyDevMode(true);

        TPrintPreview store;
        TPrintComposer composer(doc, store);
        if (!composer.Print(kit, TPrintRequest{}, nullptr, false)) {
            printError(QStringLiteral("print: %1: nothing was printed").arg(in));
            return 1;
        }
    } catch (const Exception& e) {
        printError(QStringLiteral("print: %1").arg(e.message()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELMORA_DEBUG")) qInstallMessageHandler(quietQtMessages);
    QGuiApplication app(argc, argv);
    // A damaged holiday file does not stop the tool; it is said once.
    THolidayList::SetWarningHandler([](const QString& text) { printError(text); });
    const QStringList args = app.arguments();
    if (args.size() < 2 || args[1] == "help" || args[1] == "--help" || args[1] == "-h") {
        std::fputs(kUsage, args.size() < 2 ? stderr : stdout);
        return args.size() < 2 ? 2 : 0;
    }
    const QString cmd = args[1];
    if (cmd == "info") {
        if (args.size() != 3) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return info(args[2]);
    }
    if (cmd == "render") return render(args.mid(2));
    if (cmd == "build") return build(args.mid(2));
    if (cmd == "print") return print(args.mid(2));
    printError(QStringLiteral("unknown command \"%1\"").arg(cmd));
    std::fputs(kUsage, stderr);
    return 2;
}
