// velmora-tool: the document core on the command line, without the GUI.

#include "document/DocumentCore.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "document/DocumentInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <cstdio>

namespace {

const char* const kUsage =
    "usage: velmora-tool <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  info FILE    print the document FILE (.tda) as JSON on standard output\n"
    "  help         show this text\n";

void printError(const QString& s) {
    std::fprintf(stderr, "velmora-tool: %s\n", s.toUtf8().constData());
}

int info(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, f.errorString()));
        return 1;
    }
    const QByteArray data = f.readAll();
    // The save form is asked for by the caller of the reader; here it is
    // whatever the file says, so any document can be inspected.
    int version = 0, form = 0;
    try {
        BinaryReader head(data);
        head.readI32();
        version = head.readI32();
        form = head.readI32() & 0xFF;
    } catch (const Exception&) {
        printError(QStringLiteral("%1: not a document file (too short)").arg(path));
        return 1;
    }
    DocumentCore doc;
    if (!doc.LoadFromBytes(data, form)) {
        printError(QStringLiteral("%1: %2").arg(path, doc.lastError()));
        return 1;
    }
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELMORA_DEBUG")) qInstallMessageHandler(quietQtMessages);
    QGuiApplication app(argc, argv);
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
    printError(QStringLiteral("unknown command \"%1\"").arg(cmd));
    std::fputs(kUsage, stderr);
    return 2;
}
