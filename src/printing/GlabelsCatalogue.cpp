#include "printing/GlabelsCatalogue.h"

#include "platform/Limits.h"

#include <QDir>
#include <QXmlStreamReader>
#include <cmath>
#include <map>

namespace glabels {

QStringList defaultFolders() {
    const QString own = qEnvironmentVariable("VELMORA_GLABELS_TEMPLATES");
    if (!own.isEmpty()) return {own};
    return {QStringLiteral("/usr/share/libglabels-3.0/templates"),
            QStringLiteral("/usr/local/share/libglabels-3.0/templates")};
}

bool parseLength(QStringView text, double& tenthMm) {
    // Parsed by hand: this also runs inside the print utility library, where
    // a compiled pattern kept in a static would count as a block never freed.
    QStringView t = text.trimmed();
    double perUnit = 254.0 / 72; // a bare figure is in points
    struct Unit {
        const char* name;
        double tenths;
    };
    for (const Unit u : {Unit{"mm", 10}, Unit{"cm", 100}, Unit{"in", 254}, Unit{"pt", 254.0 / 72},
                         Unit{"pc", 254.0 / 6}}) {
        if (t.endsWith(QLatin1String(u.name))) {
            perUnit = u.tenths;
            t.chop(2);
            break;
        }
    }
    t = t.trimmed();
    if (t.isEmpty() || !(t.front().isDigit() || t.front() == QLatin1Char('.') ||
                         t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    tenthMm = v * perUnit;
    // Nothing on a sheet is near a hundred metres; such a figure is damage.
    return std::abs(tenthMm) < 1e6;
}

QHash<QString, QSizeF> readPaperSizes(const QByteArray& xml, QString* error) {
    QHash<QString, QSizeF> sizes;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != QLatin1String("Paper-size")) continue;
        const auto a = r.attributes();
        double w = 0, h = 0;
        if (parseLength(a.value(QLatin1String("width")), w) &&
            parseLength(a.value(QLatin1String("height")), h) && w > 0 && h > 0)
            sizes.insert(a.value(QLatin1String("id")).toString(), QSizeF(w, h));
    }
    if (r.hasError() && error) *error = r.errorString();
    return sizes;
}

namespace {

struct Rect {
    double w = 0, h = 0;
    int layouts = 0;
    int nx = 0, ny = 0;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    bool ok = true;
};

struct Sheet {
    QString brand, part, description;
    QSizeF paper;
    bool rectangle = false;
    Rect cell;
};

// A catalogue length (0.1 mm, as parseLength gives it) in nanometres.
int64_t nanometres(double tenthMm) {
    return std::llround(tenthMm * double(TExactLayout::kPerTenthMm));
}

// The sheet as one of our papers, in the list's landscape form; false when
// it cannot be one, or is beyond the limits a document's paper keeps to.
// The paper keeps the catalogue's figures as its exact layout, and its
// tenths are the nearest to them.
bool toPaper(const Sheet& s, TPriPaper& out) {
    const Rect& c = s.cell;
    if (!s.rectangle || !c.ok || c.layouts != 1 || c.nx < 1 || c.ny < 1) return false;
    const int64_t cells = int64_t(c.nx) * c.ny;
    if (cells < 2 || cells > limits::kMaxCellsPerSheet) return false;
    if (s.paper.width() <= 0 || s.paper.height() <= 0) return false;
    if (c.w <= 0 || c.h <= 0 || c.x0 < 0 || c.y0 < 0) return false;
    TPriPaper p;
    p.SetPaperVec(1);
    p.SetScreenVec(1);
    p.SetXCount(c.nx);
    p.SetYCount(c.ny);
    // Every figure is under a hundred metres (parseLength), so nanometres
    // stay far inside 64 bits; whether they fit a paper is asked of it.
    // Cells that overlap, or a grid more than half a millimetre beyond the
    // sheet, are not a sheet we can place; one a hair larger than its paper
    // (three 70.051 mm cells across A4) is sold so and printed as given.
    TExactLayout e;
    e.SheetWidth = nanometres(s.paper.width());
    e.SheetHeight = nanometres(s.paper.height());
    e.Left = nanometres(c.x0);
    e.Top = nanometres(c.y0);
    e.CellWidth = nanometres(c.w);
    e.CellHeight = nanometres(c.h);
    e.PitchX = c.nx > 1 ? nanometres(c.dx) : 0;
    e.PitchY = c.ny > 1 ? nanometres(c.dy) : 0;
    if (!p.SetExact(e) || !p.WithinLimits()) return false;
    out = cardpaper::turnToLandscape(p);
    return true;
}

// Appends papers to a list, each to the unit of its maker: a maker met
// again continues its unit. Looked up by name, so a file of many makers
// costs no more than one of few.
class Appender {
public:
    explicit Appender(TCardPaperList& into) : into_(into) {
        for (size_t i = 0; i < into_.Units.size(); ++i)
            units_.insert(into_.Units[i].Maker, i);
    }
    void add(const QString& maker, const QString& name, const TPriPaper& p) {
        auto it = units_.constFind(maker);
        if (it == units_.constEnd()) {
            into_.Units.push_back(TPaperUnit{maker, {}, {}});
            it = units_.insert(maker, into_.Units.size() - 1);
        }
        TPaperUnit& unit = into_.Units[*it];
        unit.Names << name;
        unit.Papers.push_back(p);
    }

private:
    TCardPaperList& into_;
    QHash<QString, size_t> units_;
};

} // namespace

bool readTemplates(const QByteArray& xml, const QHash<QString, QSizeF>& paperSizes,
                   TCardPaperList& into, QString* error) {
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("Glabels-templates")) {
        if (error)
            *error = r.hasError() ? r.errorString()
                                  : QStringLiteral("not a gLabels templates file");
        return false;
    }
    // Sheets by maker and part, for those that say they equal another.
    std::map<std::pair<QString, QString>, Sheet> known;
    std::vector<Sheet> sheets;
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Template")) {
            r.skipCurrentElement();
            continue;
        }
        const auto a = r.attributes();
        Sheet s;
        s.brand = a.value(QLatin1String("brand")).toString().trimmed();
        s.part = a.value(QLatin1String("part")).toString().trimmed();
        s.description = a.value(QLatin1String("_description")).toString().trimmed();
        if (s.description.isEmpty())
            s.description = a.value(QLatin1String("description")).toString().trimmed();
        const QString equiv = a.value(QLatin1String("equiv")).toString();
        const QString size = a.value(QLatin1String("size")).toString();
        double pw = 0, ph = 0;
        if (size == QLatin1String("Other") || size.isEmpty()) {
            if (parseLength(a.value(QLatin1String("width")), pw) &&
                parseLength(a.value(QLatin1String("height")), ph))
                s.paper = QSizeF(pw, ph);
        } else {
            s.paper = paperSizes.value(size);
        }
        if (!equiv.isEmpty()) {
            const auto it = known.find({s.brand, equiv});
            if (it != known.end()) {
                const QString part = s.part;
                s = it->second;
                s.part = part;
            }
            r.skipCurrentElement();
        } else {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("Label-rectangle")) {
                    s.rectangle = true;
                    const auto la = r.attributes();
                    s.cell.ok = parseLength(la.value(QLatin1String("width")), s.cell.w) &&
                                parseLength(la.value(QLatin1String("height")), s.cell.h);
                    while (r.readNextStartElement()) {
                        if (r.name() == QLatin1String("Layout")) {
                            const auto l = r.attributes();
                            ++s.cell.layouts;
                            s.cell.nx = l.value(QLatin1String("nx")).toInt();
                            s.cell.ny = l.value(QLatin1String("ny")).toInt();
                            const bool ok =
                                parseLength(l.value(QLatin1String("x0")), s.cell.x0) &&
                                parseLength(l.value(QLatin1String("y0")), s.cell.y0) &&
                                (s.cell.nx <= 1 || parseLength(l.value(QLatin1String("dx")), s.cell.dx)) &&
                                (s.cell.ny <= 1 || parseLength(l.value(QLatin1String("dy")), s.cell.dy));
                            s.cell.ok = s.cell.ok && ok;
                        }
                        r.skipCurrentElement();
                    }
                } else {
                    if (r.name().startsWith(QLatin1String("Label-"))) s.rectangle = false;
                    r.skipCurrentElement();
                }
            }
            known[{s.brand, s.part}] = s;
        }
        sheets.push_back(s);
    }
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
        return false;
    }
    Appender append(into);
    for (const Sheet& s : sheets) {
        TPriPaper p;
        if (s.brand.isEmpty() || s.part.isEmpty() || !toPaper(s, p)) continue;
        const QString name = s.description.isEmpty()
                                 ? s.part
                                 : s.part + QStringLiteral(" ") + s.description;
        append.add(s.brand, name, p);
    }
    return true;
}

TCatalogue readFolders(const QStringList& folders) {
    TCatalogue c;
    Appender append(c.List);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) continue;
        // Only regular files of a bounded size are read: a pipe, a device
        // or a huge file in the catalogue's place is named, never waited on.
        QHash<QString, QSizeF> sizes;
        {
            QByteArray bytes;
            QString why;
            const QString name = dir.filePath(QStringLiteral("paper-sizes.xml"));
            const limits::FileProblem got =
                limits::readRegularFile(name, limits::kMaxCatalogueFileBytes, bytes, &why);
            if (got == limits::FileProblem::None) {
                why.clear();
                sizes = readPaperSizes(bytes, &why);
                if (!why.isEmpty()) c.Problems << QStringLiteral("%1: %2").arg(name, why);
            } else if (got != limits::FileProblem::Missing) {
                c.Problems << why;
            }
        }
        const QStringList files = dir.entryList({QStringLiteral("*-templates.xml")},
                                                QDir::Files | QDir::System, QDir::Name);
        for (const QString& file : files) {
            const QString name = dir.filePath(file);
            QByteArray bytes;
            QString why;
            if (limits::readRegularFile(name, limits::kMaxCatalogueFileBytes, bytes, &why) !=
                limits::FileProblem::None) {
                c.Problems << why;
                continue;
            }
            // A file read half leaves out what it held rather than a part of it.
            TCardPaperList one;
            if (readTemplates(bytes, sizes, one, &why)) {
                for (TPaperUnit& u : one.Units)
                    for (size_t i = 0; i < u.Papers.size(); ++i)
                        append.add(u.Maker, u.Names[qsizetype(i)], u.Papers[i]);
            } else {
                c.Problems << QStringLiteral("%1: %2").arg(name, why);
            }
        }
    }
    return c;
}

} // namespace glabels
