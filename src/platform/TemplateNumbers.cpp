#include "platform/TemplateNumbers.h"

#include "platform/Limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace templatenumbers {

namespace {

// Six characters are compared, as the chooser compares a typed number.
constexpr int kCompared = 6;

QString clean(const QString& templateFolder) {
    return QDir::cleanPath(QDir(templateFolder).absolutePath());
}

} // namespace

std::vector<TemplateNumber> read(const QString& templateFolder, QString* error) {
    std::vector<TemplateNumber> list;
    const QString path = QDir(templateFolder).filePath(QStringLiteral("numbers.tsv"));
    const QFileInfo info(path);
    if (!info.exists()) return list;
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return std::vector<TemplateNumber>();
    };
    // A pipe or a device in its place is never waited on.
    if (!info.isFile()) return fail(QStringLiteral("not a regular file"));
    if (info.size() > limits::kMaxDataFileBytes)
        return fail(
            QStringLiteral("larger than the limit of %1 MiB").arg(limits::kMaxDataFileBytes >> 20));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    const QByteArray bytes = f.read(limits::kMaxDataFileBytes + 1);
    if (bytes.size() > limits::kMaxDataFileBytes)
        return fail(
            QStringLiteral("larger than the limit of %1 MiB").arg(limits::kMaxDataFileBytes >> 20));
    static const QRegularExpression number(QStringLiteral("^[a-z][0-9]{5}$"));
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        TemplateNumber entry{line.left(tab), line.mid(tab + 1)};
        const QString cleaned = QDir::cleanPath(entry.Template);
        // Only documents below the folder itself.
        if (!number.match(entry.Number).hasMatch() || QDir::isAbsolutePath(cleaned) ||
            cleaned.startsWith(QLatin1String("..")) || cleaned != entry.Template ||
            !cleaned.endsWith(QLatin1String(".tda")))
            continue;
        list.push_back(std::move(entry));
    }
    return list;
}

QString find(const std::vector<TemplateNumber>& list, const QString& templateFolder,
             const QString& number) {
    if (number.size() < kCompared) return {};
    const QString wanted = number.left(kCompared).toLower();
    for (const TemplateNumber& t : list)
        if (t.Number.left(kCompared) == wanted) {
            const QString path = QDir(clean(templateFolder)).filePath(t.Template);
            if (QFileInfo(path).isFile()) return path;
        }
    return {};
}

QString numberOf(const std::vector<TemplateNumber>& list, const QString& templateFolder,
                 const QString& path) {
    const QString relative =
        QDir(clean(templateFolder))
            .relativeFilePath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (const TemplateNumber& t : list)
        if (t.Template == relative) return t.Number;
    return {};
}

} // namespace templatenumbers
