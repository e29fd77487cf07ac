#include "printing/GlabelsCatalogue.h"

#include "platform/Rounding.h"

#include <QDir>
#include <QFile>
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

// The sheet as one of our papers, in the list's landscape form; false when
// it cannot be one.
bool toPaper(const Sheet& s, TPriPaper& out) {
    const Rect& c = s.cell;
    if (!s.rectangle || !c.ok || c.layouts != 1 || c.nx < 1 || c.ny < 1) return false;
    if (c.nx * c.ny < 2 || c.nx > 100 || c.ny > 100) return false;
    if (s.paper.width() <= 0 || s.paper.height() <= 0) return false;
    if (c.w <= 0 || c.h <= 0 || c.x0 < 0 || c.y0 < 0) return false;
    // Cells that overlap are not a sheet we can place.
    if ((c.nx > 1 && c.dx < c.w - 0.05) || (c.ny > 1 && c.dy < c.h - 0.05)) return false;
    // Pitch kept whole: the gap is what remains of the rounded pitch, so the
    // last cell lands where the catalogue puts it within a tenth of a mm.
    const int w = roundHalfEven(c.w), h = roundHalfEven(c.h);
    const int gx = c.nx > 1 ? roundHalfEven(c.dx) - w : 0;
    const int gy = c.ny > 1 ? roundHalfEven(c.dy) - h : 0;
    const int left = roundHalfEven(c.x0), top = roundHalfEven(c.y0);
    const int sw = roundHalfEven(s.paper.width()), sh = roundHalfEven(s.paper.height());
    const int right = sw - left - c.nx * w - (c.nx - 1) * gx;
    const int bottom = sh - top - c.ny * h - (c.ny - 1) * gy;
    if (gx < 0 || gy < 0 || right < -1 || bottom < -1) return false;
    TPriPaper p;
    p.SetPaperVec(1);
    p.SetScreenVec(1);
    p.SetXSize(sw);
    p.SetYSize(sh);
    p.SetLeftSpace(left);
    p.SetTopSpace(top);
    p.SetRightSpace(std::max(0, right));
    p.SetBottomSpace(std::max(0, bottom));
    p.SetXSpace(gx);
    p.SetYSpace(gy);
    p.SetXCount(c.nx);
    p.SetYCount(c.ny);
    p.SetXObjSize(w);
    p.SetYObjSize(h);
    out = cardpaper::turnToLandscape(p);
    return true;
}

void add(TCardPaperList& into, const QString& maker, const QString& name, const TPriPaper& p) {
    auto it = std::find_if(into.Units.begin(), into.Units.end(),
                           [&](const TPaperUnit& u) { return u.Maker == maker; });
    if (it == into.Units.end()) {
        into.Units.push_back(TPaperUnit{maker, {}, {}});
        it = into.Units.end() - 1;
    }
    it->Names << name;
    it->Papers.push_back(p);
}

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
    for (const Sheet& s : sheets) {
        TPriPaper p;
        if (s.brand.isEmpty() || s.part.isEmpty() || !toPaper(s, p)) continue;
        const QString name = s.description.isEmpty()
                                 ? s.part
                                 : s.part + QStringLiteral(" ") + s.description;
        add(into, s.brand, name, p);
    }
    return true;
}

TCatalogue readFolders(const QStringList& folders) {
    TCatalogue c;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) continue;
        QHash<QString, QSizeF> sizes;
        {
            QFile f(dir.filePath(QStringLiteral("paper-sizes.xml")));
            QString why;
            if (f.open(QIODevice::ReadOnly)) sizes = readPaperSizes(f.readAll(), &why);
            if (!why.isEmpty()) c.Problems << QStringLiteral("%1: %2").arg(f.fileName(), why);
        }
        const QStringList files =
            dir.entryList({QStringLiteral("*-templates.xml")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QString why;
            if (!f.open(QIODevice::ReadOnly)) {
                c.Problems << QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
                continue;
            }
            // A file read half leaves out what it held rather than a part of it.
            TCardPaperList one;
            if (readTemplates(f.readAll(), sizes, one, &why)) {
                for (TPaperUnit& u : one.Units)
                    for (size_t i = 0; i < u.Papers.size(); ++i)
                        add(c.List, u.Maker, u.Names[qsizetype(i)], u.Papers[i]);
            } else {
                c.Problems << QStringLiteral("%1: %2").arg(f.fileName(), why);
            }
        }
    }
    return c;
}

} // namespace glabels
