/*
 * Supplies the shared tools of the picture generators: a seeded random source, colour blending,
 * transparent layers, a three-pass box blur, grain, one-dimensional ridge lines made by midpoint
 * displacement, and painter helpers for glows, gradients and clouds. Random draws flow from one
 * Rng through gauss, ridge, addGrain and cloud, so a picture depends on the seed and on the exact
 * order and count of draws made on it. The image helpers work in place on 32-bit pixels. glow and
 * cloud save and restore the painter state they change; verticalGradient changes none.
 */
#include "Paint.h"

#include <QRadialGradient>
#include <algorithm>
#include <cmath>

double Rng::gauss() {
    // Box-Muller transform: two uniform draws give one standard normal value (mean 0, spread 1).
    // uni() can return exactly 0, so u is kept at or above 1e-12 to keep the logarithm finite.
    const double u = std::max(uni(), 1e-12), v = uni();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
}

// Blends channel by channel, alpha included, in floating point. t outside [0, 1] is clamped, so t
// = 0.25 from a channel of 0 to one of 1 gives 0.25, and t = 2 gives b exactly.
QColor mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Premultiplied ARGB is a format blur works on without converting, so a layer can be blurred and
// drawn straight back over a picture.
QImage layerLike(const QImage& like) {
    QImage img(like.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

namespace {

// One running-sum pass along rows (or columns) with the given radius.
void boxPass(QImage& img, int radius, bool horizontal) {
    // Averages each pixel with its neighbours within radius along one direction. A running sum per
    // channel means each pixel costs one add and one subtract, whatever the radius.
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    // The whole row or column is copied first, because results are written back into pixels that
    // the window still has to read.
    std::vector<uint32_t> in(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        // Horizontal walks pixel i of row line; vertical walks row i at column line, so one loop
        // serves both directions.
        auto at = [&](int i) -> QRgb* {
            return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(line)) + i
                              : reinterpret_cast<QRgb*>(img.scanLine(i)) + line;
        };
        for (int i = 0; i < length; ++i)
            in[static_cast<size_t>(i)] = *at(i);
        // One sum per byte of the 32-bit pixel, from the high byte down. long holds window × 255
        // without overflow.
        long sum[4] = {0, 0, 0, 0};
        auto add = [&](uint32_t px, int sign) {
            sum[0] += sign * long((px >> 24) & 0xFF);
            sum[1] += sign * long((px >> 16) & 0xFF);
            sum[2] += sign * long((px >> 8) & 0xFF);
            sum[3] += sign * long(px & 0xFF);
        };
        // Positions past either end read the edge pixel, so the edges are not darkened by
        // averaging in pixels that do not exist.
        auto clampIndex = [&](int i) { return static_cast<size_t>(std::clamp(i, 0, length - 1)); };
        // Primes the window for pixel 0 with indices -radius..radius; the negative ones read pixel
        // 0.
        for (int i = -radius; i <= radius; ++i)
            add(in[clampIndex(i)], 1);
        // Writes the current average, truncated by integer division, then slides the window one
        // step. Example with radius 1 (window 3): pixel 0 gets (in[0] + in[0] + in[1]) / 3, then
        // in[2] enters and the clamped in[-1], which is in[0], leaves.
        for (int i = 0; i < length; ++i) {
            *at(i) = (uint32_t(sum[0] / window) << 24) | (uint32_t(sum[1] / window) << 16) |
                     (uint32_t(sum[2] / window) << 8) | uint32_t(sum[3] / window);
            add(in[clampIndex(i + radius + 1)], 1);
            add(in[clampIndex(i - radius)], -1);
        }
    }
}

} // namespace

void blur(QImage& img, int radius) {
    if (radius <= 0) return;
    // Other formats are converted so that boxPass can read every pixel as four bytes; RGB32
    // already has that layout.
    if (img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of half the radius in each direction come close to a gaussian. Example:
    // radius 8 runs three 9-pixel windows per direction, and radius 1 still uses radius 1, a
    // 3-pixel window.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(img, r, true);
        boxPass(img, r, false);
    }
}

// Adds one normal draw, scaled by amount and truncated toward zero, to red, green and blue alike,
// so grain changes only brightness. Alpha is kept and results are clamped to 0..255. Rows are read
// as QRgb, so img must be a 32-bit format. Each pixel uses two draws.
void addGrain(QImage& img, Rng& rng, double amount) {
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = static_cast<int>(rng.gauss() * amount);
            const QRgb c = line[x];
            line[x] = qRgba(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                            std::clamp(qBlue(c) + n, 0, 255), qAlpha(c));
        }
    }
}

std::vector<double> ridge(Rng& rng, int levels, double roughness) {
    // Example: levels 7 gives 129 heights. step then runs 128, 64, ..., 2, and each pass fills the
    // midpoints of the intervals left by the one before.
    const size_t n = (size_t(1) << levels) + 1;
    std::vector<double> h(n, 0.0);
    h[0] = rng.range(-0.5, 0.5);
    h[n - 1] = rng.range(-0.5, 0.5);
    double scale = 1.0;
    for (size_t step = n - 1; step > 1; step /= 2) {
        // Each midpoint is the mean of its two neighbours, which are already set, plus an offset
        // within ±scale. scale is multiplied by roughness after each pass, so the finer detail
        // gets less weight.
        for (size_t i = step / 2; i < n; i += step)
            h[i] = (h[i - step / 2] + h[i + step / 2]) / 2 + rng.range(-scale, scale);
        scale *= roughness;
    }
    // Rescales so the lowest height is exactly -1 and the highest exactly 1. span has a floor so
    // an all-equal line does not divide by zero.
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    const double span = std::max(1e-9, *hi - *lo);
    for (double& v : h)
        v = (v - *lo) / span * 2 - 1;
    return h;
}

// Reads a ridge at t from 0 to 1 by linear interpolation between the two nearest heights. The
// index is capped at size - 2, so t = 1 uses the last segment with f = 1. Example: with 129
// heights, t = 0.5 gives pos 64 and returns heights[64] exactly. Needs at least two heights.
double ridgeAt(const std::vector<double>& heights, double t) {
    const double pos = std::clamp(t, 0.0, 1.0) * double(heights.size() - 1);
    const size_t i = std::min(heights.size() - 2, static_cast<size_t>(pos));
    const double f = pos - double(i);
    return heights[i] * (1 - f) + heights[i + 1] * f;
}

// Heights are spread evenly from x = 0 to width. A positive height lies above base because y grows
// downwards. The two end points at bottom close the line into an area that can be filled.
QPainterPath ridgeArea(const std::vector<double>& heights, double width, double base,
                       double amplitude, double bottom) {
    QPainterPath path;
    path.moveTo(0, bottom);
    const size_t n = heights.size();
    for (size_t i = 0; i < n; ++i)
        path.lineTo(width * double(i) / double(n - 1), base - heights[i] * amplitude);
    path.lineTo(width, bottom);
    path.closeSubpath();
    return path;
}

void glow(QPainter& p, QPointF centre, double rx, double ry, const QColor& colour) {
    p.save();
    p.translate(centre);
    // The gradient is circular with radius rx. Scaling y by ry / rx turns it into an ellipse, so
    // rx must not be zero.
    p.scale(1.0, ry / rx);
    QRadialGradient g(QPointF(0, 0), rx);
    g.setColorAt(0.0, colour);
    // Half alpha at the middle and none at the rim give the soft falloff.
    g.setColorAt(0.5, withAlpha(colour, colour.alpha() / 2));
    g.setColorAt(1.0, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), rx, rx);
    p.restore();
}

// Stop positions are fractions of the height of r, with 0 at its top and 1 at its bottom.
void verticalGradient(QPainter& p, const QRectF& r,
                      const std::vector<std::pair<double, QColor>>& stops) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    for (const auto& [pos, c] : stops)
        g.setColorAt(pos, c);
    p.fillRect(r, g);
}

void cloud(QPainter& p, Rng& rng, QPointF base, double size, const QColor& light,
           const QColor& shade, int puffs) {
    // Opaque puffs lit from above, the upper ones drawn first so each lower
    // puff's bright top stands out against the shaded belly of the one
    // behind it; the heap sits on a flat base like a summer cumulus.
    struct Puff {
        QPointF c;
        double r;
    };
    std::vector<Puff> heap;
    for (int i = 0; i < puffs; ++i) {
        // t places a puff within ±size of base.x. The factor 1.2 - 0.6|t| makes middle puffs up to
        // twice the size of edge ones (1.2 against 0.6), and the lift, zero at the edges, raises
        // the middle into a dome.
        const double t = rng.range(-1, 1);
        const double r = size * rng.range(0.10, 0.30) * (1.2 - 0.6 * std::abs(t));
        const double lift = (1 - std::abs(t)) * size * rng.range(0.15, 0.55);
        heap.push_back(
            {QPointF(base.x() + t * size, base.y() - r * rng.range(0.2, 0.7) - lift), r});
    }
    std::sort(heap.begin(), heap.end(),
              [](const Puff& a, const Puff& b) { return a.c.y() < b.c.y(); });
    p.save();
    // Clipping 2 pixels below base cuts every puff off along one line, which gives the heap its
    // flat base.
    p.setClipRect(QRectF(base.x() - size * 3, base.y() - size * 4, size * 6, size * 4 + 2));
    p.setPen(Qt::NoPen);
    for (const Puff& f : heap) {
        // The gradient centre sits up and to the left of the puff, and its radius is 1.35 times
        // the puff's. The light side therefore faces the upper left, and the full shade colour
        // lies mostly beyond the puff's edge.
        QRadialGradient g(f.c - QPointF(f.r * 0.25, f.r * 0.45), f.r * 1.35);
        g.setColorAt(0.0, light);
        g.setColorAt(0.55, mix(light, shade, 0.25));
        g.setColorAt(1.0, shade);
        p.setBrush(g);
        p.drawEllipse(f.c, f.r, f.r);
    }
    p.restore();
}
