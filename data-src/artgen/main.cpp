// artgen: paints the pictures of Velmora's installation data.
//
//   artgen sozai OUTDIR                 the template pictures, as JPEG
//   artgen sidebar FONT OUT.ims [DIR]   the side bar picture file; with DIR
//                                       also each picture as PNG, to look at

#include "SideBar.h"
#include "Sozai.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>

namespace {

QByteArray jpeg(const QImage& img, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality)) return {};
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

int fail(const QString& what) {
    std::fprintf(stderr, "artgen: %s\n", qPrintable(what));
    return 1;
}

int sozai(const QString& dir) {
    if (!QDir().mkpath(dir)) return fail(QStringLiteral("cannot make %1").arg(dir));
    for (const SozaiPicture& s : makeSozai()) {
        const QByteArray bytes = jpeg(s.image, 88);
        if (bytes.isEmpty() || !writeFile(QDir(dir).filePath(s.fileName), bytes))
            return fail(QStringLiteral("cannot write %1").arg(s.fileName));
    }
    return 0;
}

// The side bar picture file: a 32-bit count, then each picture as a 64-bit
// length and a whole JPEG file, little-endian.
int sidebar(const QString& fontFile, const QString& out, const QString& previewDir) {
    const std::vector<QImage> pictures = makeSideBarPictures(fontFile);
    if (pictures.empty()) return fail(QStringLiteral("cannot load the font %1").arg(fontFile));
    QByteArray file;
    auto put = [&file](auto value) {
        const auto le = qToLittleEndian(value);
        file.append(reinterpret_cast<const char*>(&le), sizeof le);
    };
    put(static_cast<qint32>(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QByteArray bytes = jpeg(pictures[i], 95);
        if (bytes.isEmpty()) return fail(QStringLiteral("cannot encode picture %1").arg(i));
        put(static_cast<qint64>(bytes.size()));
        file.append(bytes);
        if (!previewDir.isEmpty()) {
            QDir().mkpath(previewDir);
            pictures[i].save(QDir(previewDir).filePath(QStringLiteral("side%1.png").arg(i)));
        }
    }
    if (!writeFile(out, file)) return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("sozai")) return sozai(args[2]);
    if ((args.size() == 4 || args.size() == 5) && args[1] == QLatin1String("sidebar"))
        return sidebar(args[2], args[3], args.size() == 5 ? args[4] : QString());
    std::fputs("usage: artgen sozai OUTDIR | artgen sidebar FONT OUT.ims [PREVIEW_DIR]\n", stderr);
    return 2;
}
