/*
 * Generates eight stock pictures as named images, each scene from its own function with its own
 * fixed seed, so one scene can change without shifting another. The scenes follow one pattern: a
 * gradient sky on a canvas, soft parts painted into transparent layers from layerLike, blurred and
 * drawn back, sharp foreground shapes on top, and grain from addGrain last. Within a scene every
 * random choice draws from one Rng, so adding, removing or reordering a draw changes everything
 * painted after it. The water scenes close their painter before reflect, which copies the picture
 * and paints over it.
 */
#include "Sozai.h"

#include "Paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Premultiplied ARGB, the format blur and the layers use; black unless a fill is given.
QImage canvas(int w, int h, const QColor& fill = Qt::black) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Smooth pixmap transforms matter here because images are drawn at fractional offsets, as in the
// ripples of reflect.
void antialias(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// A still-water reflection of the band above `waterline`, darkened and
// broken by ripples.
void reflect(QImage& img, int waterline, int depth, double opacity, const QColor& tint, Rng& rng) {
    // The mirrored band is at most as tall as the part above the waterline, so the copy never
    // starts above the top edge. Example: waterline 864 and depth 336 give a 336-pixel band taken
    // from y 528.
    const int h = std::min(depth, waterline);
    // Flipping puts the row just above the waterline first, where the reflection meets the shore.
    QImage band = img.copy(0, waterline - h, img.width(), h).mirrored(false, true);
    blur(band, 4);
    // Ripples: the reflection is laid down in thin strips shifted sideways,
    // over an unshifted copy so no strip leaves a gap at the edges.
    QImage rippled = band;
    {
        QPainter r(&rippled);
        for (int y = 0; y < h; y += 3) {
            // Each 3-row strip moves by a sine of its depth. The swing of the sine grows with
            // depth, and up to 1.5 pixels of jitter is added: the swing is 1 pixel at the top and
            // 7 at y 300.
            const double shift = std::sin(y * 0.21) * (1.0 + y * 0.02) + rng.range(-1.5, 1.5);
            r.drawImage(QPointF(shift, y), band, QRectF(0, y, band.width(), 3));
        }
    }
    QPainter p(&img);
    antialias(p);
    // The rippled band is laid at partial opacity over whatever lies below the waterline, then
    // washed with the tint at alpha 70.
    p.setOpacity(opacity);
    p.drawImage(0, waterline, rippled);
    p.setOpacity(1.0);
    p.fillRect(QRect(0, waterline, img.width(), h), withAlpha(tint, 70));
    for (int i = 0; i < 260; ++i) {
        // Raising u to the power 1.6 crowds the glints towards the waterline: u = 0.5 lands 0.33
        // of the way down. Length grows with depth, from 0.4 times at the waterline to 1.4 times
        // at the bottom. x starts 50 pixels left of the picture so lines can run in from the edge.
        const double y = waterline + std::pow(rng.uni(), 1.6) * h;
        const double len = rng.range(20, 140) * (0.4 + (y - waterline) / h);
        const double x = rng.range(-50, img.width());
        p.setPen(QPen(QColor(255, 255, 255, rng.irange(14, 40)), 1.2));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

// A conifer silhouette: stacked drooping tiers narrowing to the tip.
void conifer(QPainter& p, Rng& rng, double x, double groundY, double height, const QColor& c,
             const QColor& snow = QColor()) {
    // Seven tiers stacked from the ground up. Without a snow colour a trunk shows below the lowest
    // tier; a snowy tree has no trunk.
    const int tiers = 7;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    if (!snow.isValid())
        p.drawRect(
            QRectF(x - height * 0.02, groundY - height * 0.15, height * 0.04, height * 0.15));
    for (int i = 0; i < tiers; ++i) {
        // Tier i runs from 0.10 + 0.88 t to 0.12 + 0.88 (t + 1/7) of the height above the ground.
        // Each tier therefore overlaps the next by 0.02 of the height, and the last one ends at
        // the full height. The half width narrows from 0.26 of the height at the bottom to about
        // 0.08 at the top, with ±10% jitter.
        const double t = double(i) / tiers;
        const double top = groundY - height * (0.12 + 0.88 * (t + 1.0 / tiers));
        const double bottom = groundY - height * (0.10 + 0.88 * t);
        const double half = height * 0.26 * (1.0 - t * 0.8) * rng.range(0.9, 1.1);
        QPainterPath tier;
        tier.moveTo(x, top);
        // The two side curves bulge outwards and the bottom edge rises towards the middle, so the
        // tier droops at its tips. Lower tiers are drawn first, so each upper tier covers the top
        // of the one below.
        tier.quadTo(x + half * 0.4, bottom - (bottom - top) * 0.3, x + half, bottom);
        tier.quadTo(x, bottom - (bottom - top) * 0.15, x - half, bottom);
        tier.quadTo(x - half * 0.4, bottom - (bottom - top) * 0.3, x, top);
        p.setBrush(c);
        p.drawPath(tier);
        if (snow.isValid()) {
            // Snow lies in a crescent on each tier, the dark needles showing
            // below it.
            const double th = bottom - top;
            QPainterPath cap;
            // Both curves meet at 0.14 of the tier height above its bottom. The upper curve is
            // pulled towards 0.72 and the lower towards 0.42, which leaves a crescent of snow with
            // dark needles showing beneath.
            cap.moveTo(x - half * 0.82, bottom - th * 0.14);
            cap.quadTo(x, bottom - th * 0.72, x + half * 0.82, bottom - th * 0.14);
            cap.quadTo(x, bottom - th * 0.42, x - half * 0.82, bottom - th * 0.14);
            p.setBrush(snow);
            p.drawPath(cap);
        }
    }
}

// ------------------------------------------------------------ 山の朝焼け

QImage mountainDawn() {
    // Seed 101. The waterline lies at 0.72 of the height, y 864. The sky, mountain, ranges and
    // shore trees are painted above it, the reflection below it, then the glitter and the dark
    // near shore over the reflection.
    Rng rng(101);
    const double W = 1600, H = 1200, water = 0.72 * H;
    QImage img = canvas(int(W), int(H));
    {
        QPainter p(&img);
        antialias(p);
        verticalGradient(p, QRectF(0, 0, W, water),
                         {{0.0, QColor("#1d2f5e")},
                          {0.32, QColor("#55609c")},
                          {0.56, QColor("#c48fae")},
                          {0.78, QColor("#f7b99b")},
                          {1.0, QColor("#ffe2ad")}});
        // A wide faint glow and a small bright one, both at x 0.72 W, make the low sun.
        glow(p, QPointF(0.72 * W, 0.70 * H), 560, 300, QColor(255, 226, 170, 170));
        glow(p, QPointF(0.72 * W, 0.71 * H), 110, 90, QColor(255, 248, 220, 235));

        QImage streaks = layerLike(img);
        {
            QPainter c(&streaks);
            antialias(c);
            for (int i = 0; i < 18; ++i) {
                const double y = rng.range(0.10, 0.48) * H;
                // The tone moves from the first colour towards the second as y nears half the
                // height. Each streak is a flat glow, and the whole layer is blurred once before
                // it is drawn.
                const QColor tone =
                    mix(QColor(255, 190, 200), QColor(255, 225, 200), y / (0.5 * H));
                glow(c, QPointF(rng.range(0, W), y), rng.range(140, 360), rng.range(8, 22),
                     withAlpha(tone, rng.irange(70, 140)));
            }
        }
        blur(streaks, 8);
        p.drawImage(0, 0, streaks);

        // The great mountain: gentle concave slopes to a flat summit.
        const double peakL = 0.405 * W, peakR = 0.455 * W, peakY = 0.255 * H;
        // The outline runs from beyond the left edge to beyond the right, and both ends lie 10
        // pixels below the waterline. The flat summit spans x 648 to 728 at y 306, with a small
        // notch made by the two line segments.
        QPainterPath fuji;
        fuji.moveTo(-0.08 * W, water + 10);
        fuji.cubicTo(0.14 * W, water - 50, 0.33 * W, 0.40 * H, peakL, peakY);
        fuji.lineTo(0.418 * W, peakY - 4);
        fuji.lineTo(0.437 * W, peakY + 3);
        fuji.lineTo(peakR, peakY);
        fuji.cubicTo(0.53 * W, 0.40 * H, 0.74 * W, water - 50, 1.05 * W, water + 10);
        fuji.closeSubpath();
        QLinearGradient body(0, peakY, 0, water);
        body.setColorAt(0, QColor("#7577a8"));
        body.setColorAt(1, QColor("#4a4d80"));
        p.fillPath(fuji, body);
        p.save();
        // Everything up to restore is clipped to the mountain, so the warm tint and the snow
        // cannot spill into the sky.
        p.setClipPath(fuji);
        // The sun side is warmer.
        QLinearGradient side(0.43 * W, 0, 0.75 * W, 0);
        side.setColorAt(0, QColor(255, 170, 160, 0));
        side.setColorAt(1, QColor(255, 170, 160, 60));
        p.fillRect(QRectF(0, 0, W, H), side);
        // Snow: a ragged line with fingers of uneven length down the gullies.
        const std::vector<double> edge = ridge(rng, 7, 0.62);
        std::vector<std::pair<double, double>> gullies;
        // Gullies every 14 to 34 pixels across the mountain's upper part. Each has a depth of 8 to
        // 48 pixels, which sets how far its snow finger reaches down.
        for (double gx = 0.27 * W; gx < 0.60 * W; gx += rng.range(14, 34))
            gullies.emplace_back(gx, rng.range(8, 48));
        QPainterPath snow;
        // The snow area starts at the top edge, follows the snow line and returns to the top edge.
        // With the clip in force, only the part of the mountain above the line turns to snow.
        snow.moveTo(0.2 * W, 0);
        for (int i = 0; i <= 480; ++i) {
            const double x = 0.26 * W + 0.36 * W * i / 480.0;
            // d is the distance from the summit's middle in units of 0.18 W. Subtracting d² × 34
            // raises the snow line towards the flanks, by 34 pixels at d = 1.
            const double d = std::abs(x - 0.43 * W) / (0.18 * W);
            double fingers = 0;
            for (const auto& [gx, depth] : gullies) {
                // Each gully adds a bell curve of its depth, about 7 pixels wide, centred on gx.
                // At the centre of a gully the line drops by the gully's full depth.
                const double u = (x - gx) / 7.0;
                fingers += depth * std::exp(-u * u);
            }
            // Example: at x = 0.43 W, with no gully nearby and a ridge value of 0, y = 0.35 H =
            // 420.
            const double y = 0.35 * H + ridgeAt(edge, i / 480.0) * 14 + fingers - d * d * 34;
            snow.lineTo(x, y);
        }
        snow.lineTo(0.7 * W, 0);
        snow.closeSubpath();
        QLinearGradient snowShade(0.33 * W, 0, 0.56 * W, 0);
        snowShade.setColorAt(0, QColor("#c9c6e0"));
        snowShade.setColorAt(0.45, QColor("#eeeaf6"));
        snowShade.setColorAt(1, QColor("#fde3e4"));
        p.fillPath(snow, snowShade);
        // Faint shadows of the ridges between the gullies.
        for (const auto& [gx, depth] : gullies) {
            // lean is the gully's offset from the middle, roughly -1 to 1. The ribs therefore fan
            // out from near the summit and curve down to the foot of their gully's snow finger.
            const double lean = (gx - 0.43 * W) / (0.17 * W);
            QPainterPath rib;
            rib.moveTo(0.43 * W + lean * 20, peakY + 6);
            rib.quadTo(gx - lean * 30, 0.30 * H, gx, 0.35 * H + depth * 0.6 - lean * lean * 30);
            p.setPen(QPen(QColor(90, 90, 140, rng.irange(25, 60)), rng.range(1.0, 2.5)));
            p.setBrush(Qt::NoBrush);
            p.drawPath(rib);
        }
        p.restore();

        // Haze at the foot of the mountain.
        for (int i = 0; i < 10; ++i)
            glow(p, QPointF(rng.range(0, W), water - rng.range(40, 110)), rng.range(220, 420),
                 rng.range(25, 50), QColor(255, 225, 220, 90));

        const std::vector<double> far = ridge(rng, 8, 0.55);
        // A far range about 40 pixels above the waterline with ±38 of relief. Haze glows go over
        // it, then a darker, lower range in front.
        p.fillPath(ridgeArea(far, W, water - 40, 38, water + 2), QColor("#6b6796"));
        for (int i = 0; i < 8; ++i)
            glow(p, QPointF(rng.range(0, W), water - 25), rng.range(200, 380), 26,
                 QColor(250, 215, 210, 80));
        const std::vector<double> mid = ridge(rng, 8, 0.6);
        QPainterPath midArea = ridgeArea(mid, W, water - 12, 26, water + 2);
        p.fillPath(midArea, QColor("#3d4270"));
        // Trees along the near shore of the far range.
        for (int i = 0; i < 70; ++i) {
            const double x = rng.range(0, W);
            conifer(p, rng, x, water + 1, rng.range(18, 42), QColor("#2f3460"));
        }
    }
    // Runs after the painter above has gone out of scope, because reflect copies the picture and
    // opens its own painter on it. Depth 336 covers the whole area below the waterline.
    reflect(img, int(water), int(H - water), 0.62, QColor("#2b3566"), rng);
    {
        QPainter p(&img);
        antialias(p);
        // Sunlight on the water.
        for (int i = 0; i < 160; ++i) {
            // Glitter under the sun gathers towards the waterline like the glints in reflect. A
            // normal draw spreads it sideways, with a width that grows with depth (a standard
            // deviation of 13.5 pixels at the waterline), and the strokes lengthen with depth.
            const double y = water + 4 + std::pow(rng.uni(), 1.4) * (H - water) * 0.8;
            const double spread = 30 + (y - water) * 0.7;
            const double x = 0.72 * W + rng.gauss() * spread * 0.45;
            const double len = rng.range(8, 40) * (0.5 + (y - water) / 200);
            p.setPen(QPen(QColor(255, 236, 200, rng.irange(60, 170)), rng.range(1.0, 2.4)));
            p.drawLine(QPointF(x - len / 2, y), QPointF(x + len / 2, y));
        }
        // Dark near shore with reeds.
        const std::vector<double> shore = ridge(rng, 7, 0.5);
        // The near shore fills from 38 pixels above the bottom edge, ±22, down past that edge. The
        // same ridge is read back with ridgeAt, so each reed starts 6 pixels inside the dark
        // shore.
        p.fillPath(ridgeArea(shore, W, H - 38, 22, H + 2), QColor("#161a33"));
        p.setPen(QPen(QColor("#161a33"), 2.2));
        for (int i = 0; i < 220; ++i) {
            const double x = rng.range(0, W);
            const double base = H - 38 - ridgeAt(shore, x / W) * 22 + 6;
            const double len = rng.range(25, 90);
            const double lean = rng.range(-18, 18);
            QPainterPath reed;
            reed.moveTo(x, base);
            reed.quadTo(x + lean * 0.3, base - len * 0.6, x + lean, base - len);
            p.drawPath(reed);
        }
        // Three tall dark conifers stand at the near corners.
        conifer(p, rng, 0.05 * W, H - 20, 300, QColor("#141830"));
        conifer(p, rng, 0.115 * W, H - 25, 230, QColor("#141830"));
        conifer(p, rng, 0.95 * W, H - 20, 260, QColor("#141830"));
    }
    // Grain goes on last so it lies over every layer.
    addGrain(img, rng, 2.2);
    return img;
}

// ------------------------------------------------------------ 夏の海

QImage summerSea() {
    // Seed 202; the horizon halves the picture at y 600. The sky is painted 2 pixels past the
    // horizon, and the sea painted later covers those rows.
    Rng rng(202);
    const double W = 1600, H = 1200, horizon = 0.50 * H;
    QImage img = canvas(int(W), int(H));
    QPainter p(&img);
    antialias(p);
    verticalGradient(p, QRectF(0, 0, W, horizon + 2),
                     {{0.0, QColor("#1a5fb4")},
                      {0.55, QColor("#4d94d6")},
                      {0.9, QColor("#a9d3f2")},
                      {1.0, QColor("#d6ecf8")}});
    // Big summer clouds standing on the horizon, hazier the farther they are,
    // and a few small ones higher up.
    QImage clouds = layerLike(img);
    {
        QPainter c(&clouds);
        antialias(c);
        const double xs[] = {0.10, 0.36, 0.68, 0.92};
        const double sizes[] = {230, 140, 280, 160};
        // The big clouds stand 4 pixels below the horizon. cloud clips each heap 2 pixels below
        // its base, and the sea painted later covers those bottoms.
        for (int i = 0; i < 4; ++i)
            cloud(c, rng, QPointF(xs[i] * W, horizon + 4), sizes[i], QColor(255, 255, 255),
                  QColor(168, 188, 214), 60);
        for (int i = 0; i < 6; ++i)
            cloud(c, rng, QPointF(rng.range(0, W), rng.range(0.12, 0.30) * H), rng.range(45, 80),
                  QColor(255, 255, 255), QColor(190, 208, 232), 18);
    }
    // The whole cloud layer is blurred, with radius 7, before it is drawn over the sky.
    blur(clouds, 7);
    p.drawImage(0, 0, clouds);
    // Haze along the horizon.
    verticalGradient(p, QRectF(0, horizon - 90, W, 92),
                     {{0.0, QColor(214, 236, 248, 0)}, {1.0, QColor(214, 236, 248, 170)}});
    // A far island.
    const std::vector<double> island = ridge(rng, 6, 0.5);
    QPainterPath islandArea;
    // The island's 65 points run from x 0.56 W to 0.72 W. A half sine lifts its middle 13 to 23
    // pixels above the horizon, with the ridge adding ±5.
    islandArea.moveTo(0.56 * W, horizon + 1);
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        const double hump = std::sin(t * kPi);
        islandArea.lineTo(0.56 * W + t * 0.16 * W, horizon - hump * (18 + ridgeAt(island, t) * 5));
    }
    islandArea.closeSubpath();
    p.fillPath(islandArea, QColor("#5f86a8"));
    // The sea: deep at the horizon, clear turquoise near the beach.
    verticalGradient(p, QRectF(0, horizon, W, H - horizon),
                     {{0.0, QColor("#0e4e8a")},
                      {0.35, QColor("#1872a6")},
                      {0.7, QColor("#22a0b8")},
                      {1.0, QColor("#4fd0cc")}});
    for (int i = 0; i < 900; ++i) {
        // t = u^1.8 crowds the wave lines towards the horizon. Length and pen width grow with t to
        // give perspective, from 6 pixels long and 0.8 wide at the horizon to up to 150 long and 3
        // wide at the bottom.
        const double t = std::pow(rng.uni(), 1.8);
        const double y = horizon + 2 + t * (H - horizon);
        const double len = 6 + t * 120 * rng.range(0.4, 1.2);
        const double x = rng.range(-100, W);
        // 55% of the lines are light crests; the rest are dark troughs.
        const bool light = rng.chance(0.55);
        p.setPen(QPen(light ? QColor(255, 255, 255, rng.irange(20, 70))
                            : QColor(4, 40, 80, rng.irange(20, 60)),
                      0.8 + t * 2.2));
        p.drawLine(QPointF(x, y), QPointF(x + len, y + rng.range(-1, 1)));
    }
    // Sparkles where the high sun catches the waves.
    for (int i = 0; i < 260; ++i) {
        // Sparkles gather around x 0.78 W in the upper 55% of the sea, spreading wider as they go
        // down.
        const double y = horizon + 6 + std::pow(rng.uni(), 1.3) * (H - horizon) * 0.55;
        const double x = 0.78 * W + rng.gauss() * (60 + (y - horizon) * 0.9);
        glow(p, QPointF(x, y), rng.range(2, 7), rng.range(1, 3), QColor(255, 255, 240, 200));
    }
    // The beach in the lower left: wet sand along the water, a line of foam
    // where the last wave runs out, a fainter one further out.
    auto shore = [&](double off) {
        // Builds one shore line of 161 points. It runs diagonally from the left edge near 0.68 H
        // to past the bottom edge at 0.66 W, with a ±5 wiggle. off moves the whole line right and,
        // by 0.35 per unit, up, so a larger off lies further out to sea.
        QPainterPath edge;
        for (int i = 0; i <= 160; ++i) {
            const double t = i / 160.0;
            const double x = -20 + t * 0.66 * W + off;
            const double y =
                0.68 * H + t * 0.34 * H + std::sin(t * 23 + off * 0.05) * 5 - off * 0.35;
            if (i == 0)
                edge.moveTo(x, y);
            else
                edge.lineTo(x, y);
        }
        return edge;
    };
    auto land = [&](double off) {
        // Closes a shore line down past the bottom edge into an area of beach that can be filled.
        QPainterPath area = shore(off);
        area.lineTo(0.66 * W + off + 40, H + 10);
        area.lineTo(-20, H + 10);
        area.closeSubpath();
        return area;
    };
    // Drawn from the farthest in: shallow water at off 36, wet sand at 22 and dry sand at 0. Each
    // band covers the one before it up to its own line.
    p.fillPath(land(36), QColor(88, 190, 196, 120));
    p.fillPath(land(22), QColor("#c2ab83"));
    QLinearGradient sand(0, 0.7 * H, 0.3 * W, H);
    sand.setColorAt(0, QColor("#e9d5ab"));
    sand.setColorAt(1, QColor("#f7e9c9"));
    p.fillPath(land(0), sand);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 230), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The bright foam line at off 26 falls just seaward of the wet sand (22), inside the shallow
    // band (36). The faint one at 70 lies further out on the sea.
    p.drawPath(shore(26));
    p.setPen(QPen(QColor(255, 255, 255, 110), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shore(70));
    // Pebbles and shells, a few.
    for (int i = 0; i < 60; ++i) {
        const double x = rng.range(0, 0.45 * W);
        const double y = rng.range(0.86, 0.99) * H;
        // Keeps only pebbles landward of a straight line that follows the shore. At y = 0.9 H the
        // limit is about 0.35 W, 565 pixels.
        if (x > (y / H - 0.70) / 0.34 * 0.60 * W) continue;
        glow(p, QPointF(x, y), rng.range(3, 7), rng.range(2, 4), QColor(150, 120, 90, 120));
    }
    // The painter must end before addGrain writes to the pixels directly.
    p.end();
    addGrain(img, rng, 2.0);
    return img;
}

// ------------------------------------------------------------ 桜

void blossom(QPainter& p, Rng& rng, QPointF c, double r, double angle, double alpha) {
    // Draws one five-petalled blossom of radius r at c, rotated by angle degrees and painted at
    // opacity alpha. Each petal gets ±5° of jitter.
    const QColor outer(255, 226, 234), inner(246, 160, 186);
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.setOpacity(alpha);
    for (int k = 0; k < 5; ++k) {
        p.save();
        p.rotate(k * 72 + rng.range(-5, 5));
        QPainterPath petal;
        petal.moveTo(0, 0);
        // Each petal runs out from the centre along +x and back. It has a V notch at 0.86 r
        // between two tip points at ±0.12 r.
        petal.cubicTo(r * 0.55, -r * 0.25, r * 0.95, -r * 0.45, r * 1.0, -r * 0.12);
        petal.lineTo(r * 0.86, 0); // the notch at the tip
        petal.lineTo(r * 1.0, r * 0.12);
        petal.cubicTo(r * 0.95, r * 0.45, r * 0.55, r * 0.25, 0, 0);
        // The petal gradient runs from the inner colour at the centre to the outer colour at
        // radius r.
        QRadialGradient g(QPointF(0, 0), r);
        g.setColorAt(0, inner);
        g.setColorAt(0.45, mix(inner, outer, 0.7));
        g.setColorAt(1, outer);
        p.setPen(QPen(QColor(235, 170, 190, 120), r * 0.03));
        p.setBrush(g);
        p.drawPath(petal);
        p.restore();
    }
    p.setPen(QPen(QColor(214, 110, 140, 170), r * 0.03));
    // Ten stamens of length 0.34 r, roughly every 36°, each tipped with a small dot.
    for (int k = 0; k < 10; ++k) {
        const double a = (k * 36 + rng.range(-8, 8)) * kPi / 180;
        const QPointF tip(std::cos(a) * r * 0.34, std::sin(a) * r * 0.34);
        p.drawLine(QPointF(0, 0), tip);
        p.setBrush(QColor(230, 190, 90));
        p.drawEllipse(tip, r * 0.045, r * 0.045);
    }
    p.restore();
}

void branch(QPainter& p, Rng& rng, QPointF from, double angle, double length, double width,
            int depth, std::vector<std::pair<QPointF, double>>& tips) {
    // Draws one curved limb and recurses, collecting into tips the points where blossoms go.
    // Angles are in degrees with y pointing down, so a positive angle turns clockwise on screen.
    const double rad = angle * kPi / 180;
    const QPointF to = from + QPointF(std::cos(rad), std::sin(rad)) * length;
    // The control point is the midpoint moved by up to 12% of the length in each direction, so
    // every limb bends a little.
    const QPointF bend =
        (from + to) / 2 + QPointF(rng.range(-1, 1), rng.range(-1, 1)) * length * 0.12;
    QPainterPath path;
    path.moveTo(from);
    path.quadTo(bend, to);
    QLinearGradient bark(from, to);
    bark.setColorAt(0, QColor("#3b2a24"));
    bark.setColorAt(1, QColor("#5a4038"));
    p.setPen(QPen(QBrush(bark), width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // A limb ends at depth 0 or when it is thinner than 2 pixels. Its end point is then added with
    // its width.
    if (depth == 0 || width < 2) {
        tips.emplace_back(to, width);
        return;
    }
    // Otherwise two or three points along the limb, from 35% onward, become tips at half the
    // width, so blossoms also sit along the wood.
    for (double t = 0.35; t < 1.0; t += rng.range(0.25, 0.4))
        tips.emplace_back(path.pointAtPercent(t), width * 0.5);
    // One shoot carries on, the others fan out to either side.
    branch(p, rng, to, angle + rng.range(-12, 12), length * rng.range(0.7, 0.85), width * 0.7,
           depth - 1, tips);
    // The second shoot turns 28 to 48° one way; the third, drawn only above depth 1, turns by the
    // same range the other way. Example: width 34 at depth 4 carries on as 23.8, 16.7, 11.7 and
    // 8.2 along the main line.
    branch(p, rng, to, angle + rng.range(28, 48), length * rng.range(0.45, 0.6), width * 0.55,
           depth - 1, tips);
    if (depth > 1)
        branch(p, rng, to, angle - rng.range(28, 48), length * rng.range(0.4, 0.55), width * 0.5,
               depth - 1, tips);
}

// Seed 303. Builds three depths of focus: a heavily blurred layer of soft disks, a softly blurred
// branch from the right, then a sharp branch from the left with buds and petals in the air.
QImage sakura() {
    Rng rng(303);
    const double W = 1600, H = 1200;
    QImage img = canvas(int(W), int(H));
    {
        QPainter p(&img);
        antialias(p);
        verticalGradient(
            p, QRectF(0, 0, W, H),
            {{0.0, QColor("#8cc3ea")}, {0.55, QColor("#cfe6f6")}, {1.0, QColor("#f6eef2")}});
    }
    // Far blossoms, out of focus.
    QImage bokeh = layerLike(img);
    {
        QPainter b(&bokeh);
        antialias(b);
        for (int i = 0; i < 70; ++i) {
            const QPointF c(rng.range(0, W), rng.range(0.25, 1.05) * H);
            const double r = rng.range(30, 110);
            const QColor tone = mix(QColor(255, 200, 220), QColor(255, 240, 245), rng.uni());
            b.setPen(Qt::NoPen);
            b.setBrush(withAlpha(tone, rng.irange(90, 170)));
            b.drawEllipse(c, r, r);
        }
    }
    // Radius 34 means three passes of a 35-pixel box in each direction, which turns the disks into
    // soft patches.
    blur(bokeh, 34);
    {
        QPainter p(&img);
        p.drawImage(0, 0, bokeh);
    }
    // A middle layer of blossoms, softly blurred.
    QImage middle = layerLike(img);
    {
        QPainter m(&middle);
        antialias(m);
        std::vector<std::pair<QPointF, double>> tips;
        // Starts beyond the right edge pointing at 160°, which is left and a little down, and goes
        // three levels deep. Every tip gets five blossoms at 85% opacity.
        branch(m, rng, QPointF(W + 40, 0.15 * H), 160, 330, 16, 3, tips);
        for (const auto& [pt, w] : tips)
            for (int k = 0; k < 5; ++k)
                blossom(m, rng, pt + QPointF(rng.range(-40, 40), rng.range(-35, 35)),
                        rng.range(16, 24), rng.range(0, 72), 0.85);
    }
    blur(middle, 6);
    {
        QPainter p(&img);
        p.drawImage(0, 0, middle);
    }
    // The sharp branch in front, from the upper left.
    {
        QPainter p(&img);
        antialias(p);
        std::vector<std::pair<QPointF, double>> tips;
        // Starts beyond the left edge at 22°, to the right and down, four levels deep and 34
        // pixels thick.
        branch(p, rng, QPointF(-40, 0.06 * H), 22, 380, 34, 4, tips);
        for (const auto& [pt, w] : tips) {
            // Tips wider than 8 pixels get two blossoms and thinner ones get four, so the ends of
            // the twigs look fullest.
            const int n = w > 8 ? 2 : 4;
            for (int k = 0; k < n; ++k) {
                const QPointF c = pt + QPointF(rng.range(-44, 44), rng.range(-36, 36));
                blossom(p, rng, c, rng.range(20, 34), rng.range(0, 72), 1.0);
            }
            // Buds.
            for (int k = 0; k < 2; ++k) {
                const QPointF c = pt + QPointF(rng.range(-50, 50), rng.range(-30, 40));
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(236, 120, 150));
                p.drawEllipse(c, 6, 8);
            }
        }
        // Petals in the air.
        for (int i = 0; i < 60; ++i) {
            const QPointF c(rng.range(0, W), rng.range(0, H));
            const double r = rng.range(6, 13);
            p.save();
            p.translate(c);
            p.rotate(rng.range(0, 360));
            // Squashing one axis to between 0.35 and 1 makes each petal look turned in the air.
            p.scale(1.0, rng.range(0.35, 1.0));
            QPainterPath petal;
            petal.moveTo(0, -r);
            petal.cubicTo(r * 0.9, -r * 0.6, r * 0.8, r * 0.7, 0, r);
            petal.cubicTo(-r * 0.8, r * 0.7, -r * 0.9, -r * 0.6, 0, -r);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 214, 226, 220));
            p.drawPath(petal);
            p.restore();
        }
    }
    addGrain(img, rng, 1.8);
    return img;
}

// ------------------------------------------------------------ 紅葉

QPainterPath mapleLeaf(double r) {
    // Seven lobes, the middle three long, with small teeth between.
    const double lobes[7][2] = {{-90, 1.0},  {-50, 0.92}, {-10, 0.78}, {30, 0.45},
                                {150, 0.45}, {190, 0.78}, {230, 0.92}};
    // Lobe directions are in degrees with y down, so -90 points up. Each row gives a direction and
    // a length as a fraction of r. The short pair at 30° and 150° lies either side of straight
    // down, where the stalk goes.
    QPainterPath leaf;
    bool first = true;
    for (int i = 0; i < 7; ++i) {
        const double a = lobes[i][0] * kPi / 180, len = lobes[i][1] * r;
        // The valley lies midway between this lobe and the previous one. For the first lobe the
        // previous one is at 230°, taken as -130°, so the valley falls at -110° between the two
        // instead of across the leaf.
        const double prev = (lobes[(i + 6) % 7][0] + (i == 0 ? -360 : 0)) * kPi / 180;
        const double valley = (a + prev) / 2;
        // Valleys sit at 0.30 r. Each lobe then runs out through a shoulder at ±0.30 rad and 0.62
        // of its length, then a tooth at ±0.18 rad and 0.7, to the tip.
        const QPointF v(std::cos(valley) * r * 0.30, std::sin(valley) * r * 0.30);
        const QPointF tip(std::cos(a) * len, std::sin(a) * len);
        const double side = 0.30;
        const QPointF l(std::cos(a - side) * len * 0.62, std::sin(a - side) * len * 0.62);
        const QPointF rr(std::cos(a + side) * len * 0.62, std::sin(a + side) * len * 0.62);
        if (first) {
            leaf.moveTo(v);
            first = false;
        } else {
            leaf.lineTo(v);
        }
        leaf.lineTo(l);
        leaf.lineTo(
            QPointF(std::cos(a - side * 0.6) * len * 0.7, std::sin(a - side * 0.6) * len * 0.7));
        leaf.lineTo(tip);
        leaf.lineTo(
            QPointF(std::cos(a + side * 0.6) * len * 0.7, std::sin(a + side * 0.6) * len * 0.7));
        leaf.lineTo(rr);
    }
    // Closing the path returns from the last lobe's shoulder to the first valley.
    leaf.closeSubpath();
    return leaf;
}

// Draws a maple leaf of size r at c, rotated by angle degrees. It has a gradient lighter near the
// centre and darker outwards, a darker outline, veins towards the lobes and a stalk along +y in
// leaf coordinates.
void leaf(QPainter& p, QPointF c, double r, double angle, const QColor& colour, double opacity) {
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.setOpacity(opacity);
    const QPainterPath shape = mapleLeaf(r);
    QRadialGradient g(QPointF(0, -r * 0.1), r);
    g.setColorAt(0, colour.lighter(118));
    g.setColorAt(1, colour.darker(112));
    p.setPen(QPen(colour.darker(135), r * 0.02));
    p.setBrush(g);
    p.drawPath(shape);
    p.setPen(QPen(withAlpha(colour.darker(150), 150), r * 0.03));
    // The vein angles repeat the lobe directions in mapleLeaf, so the two lists must change
    // together.
    const double veins[] = {-90, -50, -10, 30, 150, 190, 230};
    for (double a : veins) {
        const double rad = a * kPi / 180;
        p.drawLine(QPointF(0, 0), QPointF(std::cos(rad), std::sin(rad)) * r * 0.7);
    }
    p.setPen(QPen(colour.darker(160), r * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 0), QPointF(0, r * 0.55));
    p.restore();
}

// Seed 404. Builds a heavily blurred wash of coloured disks and glows, a blurred layer of leaves,
// then two sharp twigs with leaves at set places and a few falling leaves.
QImage momiji() {
    Rng rng(404);
    const double W = 1600, H = 1200;
    QImage img = canvas(int(W), int(H));
    {
        QPainter p(&img);
        antialias(p);
        verticalGradient(
            p, QRectF(0, 0, W, H),
            {{0.0, QColor("#f3c66b")}, {0.45, QColor("#d9772f")}, {1.0, QColor("#6e2a1a")}});
    }
    // Five leaf tones, picked by an index from 0 to 4 both at random and in the placed table.
    const QColor tones[] = {QColor("#d7261e"), QColor("#e84a1c"), QColor("#f08a24"),
                            QColor("#f6c23a"), QColor("#b81d2b")};
    QImage back = layerLike(img);
    {
        QPainter b(&back);
        antialias(b);
        for (int i = 0; i < 90; ++i) {
            const QPointF c(rng.range(0, W), rng.range(0, H));
            b.setPen(Qt::NoPen);
            // Each disk takes a tone lightened by up to half, with an alpha of 120 to 220.
            b.setBrush(withAlpha(tones[rng.irange(0, 4)].lighter(rng.irange(100, 150)),
                                 rng.irange(120, 220)));
            const double r = rng.range(40, 120);
            b.drawEllipse(c, r, r);
        }
        for (int i = 0; i < 14; ++i)
            glow(b, QPointF(rng.range(0, W), rng.range(0, 0.6 * H)), rng.range(40, 90),
                 rng.range(40, 90), QColor(255, 240, 190, 200));
    }
    // Radius 40 means three 41-pixel box passes in each direction, which leaves only soft colour.
    blur(back, 40);
    QImage middle = layerLike(img);
    {
        QPainter m(&middle);
        antialias(m);
        for (int i = 0; i < 45; ++i)
            leaf(m, QPointF(rng.range(0, W), rng.range(0, H)), rng.range(45, 80), rng.range(0, 360),
                 tones[rng.irange(0, 4)], 0.9);
    }
    blur(middle, 10);
    {
        QPainter p(&img);
        p.drawImage(0, 0, back);
        p.drawImage(0, 0, middle);
        antialias(p);
        // A twig across the top right holding the sharp leaves.
        QPainterPath twig;
        twig.moveTo(W + 20, 0.12 * H);
        twig.cubicTo(0.80 * W, 0.20 * H, 0.62 * W, 0.16 * H, 0.42 * W, 0.34 * H);
        p.setPen(QPen(QColor("#3a2018"), 10, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(twig);
        QPainterPath twig2;
        twig2.moveTo(0.70 * W, 0.19 * H);
        twig2.cubicTo(0.66 * W, 0.32 * H, 0.70 * W, 0.42 * H, 0.63 * W, 0.55 * H);
        p.setPen(QPen(QColor("#3a2018"), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(twig2);
        // One sharp leaf. t is the fraction along the twig given to pointAtPercent, path picks
        // twig (0) or twig2 (1), r is the leaf size, angle its direction in degrees, and tone an
        // index into tones.
        struct Placed {
            double t;
            int path;
            double r, angle;
            int tone;
        };
        const Placed placed[] = {
            {0.05, 0, 95, 200, 0},  {0.18, 0, 110, 160, 1}, {0.30, 0, 85, 230, 2},
            {0.42, 0, 120, 175, 0}, {0.55, 0, 100, 210, 4}, {0.68, 0, 90, 150, 1},
            {0.80, 0, 115, 190, 3}, {0.95, 0, 105, 220, 0}, {0.35, 1, 90, 170, 2},
            {0.65, 1, 100, 200, 1}, {1.0, 1, 110, 185, 0}};
        for (const Placed& l : placed) {
            const QPainterPath& path = l.path == 0 ? twig : twig2;
            const QPointF at = path.pointAtPercent(l.t);
            // The ±10° of jitter applies to the offset only; the leaf itself is rotated by the
            // angle without jitter.
            const double a = (l.angle + rng.range(-10, 10)) * kPi / 180;
            // The leaf centre sits 0.9 r from its point on the twig, against the direction a +
            // 90°. The 3-pixel stalk runs from the twig point 0.4 r of the way towards the centre.
            const QPointF centre =
                at + QPointF(std::cos(a + kPi / 2), std::sin(a + kPi / 2)) * -l.r * 0.9;
            p.setPen(QPen(QColor("#5a2a18"), 3));
            p.drawLine(at,
                       centre + QPointF(std::cos(a + kPi / 2), std::sin(a + kPi / 2)) * l.r * 0.5);
            leaf(p, centre, l.r, l.angle + 90 - 180, tones[l.tone], 1.0);
        }
        // A few leaves falling.
        for (int i = 0; i < 8; ++i)
            leaf(p, QPointF(rng.range(0.05, 0.45) * W, rng.range(0.45, 0.95) * H),
                 rng.range(35, 55), rng.range(0, 360), tones[rng.irange(0, 4)], 1.0);
    }
    addGrain(img, rng, 2.0);
    return img;
}

// ------------------------------------------------------------ 雪景色

QImage snowScene() {
    // Seed 505. Paints from back to front: the sky with a glow, far mountains, a row of small
    // snowy trees, a hill with larger trees, the near slope with drift shadows and four big trees,
    // then falling snow.
    Rng rng(505);
    const double W = 1600, H = 1200;
    QImage img = canvas(int(W), int(H));
    {
        QPainter p(&img);
        antialias(p);
        verticalGradient(p, QRectF(0, 0, W, H),
                         {{0.0, QColor("#6d8db3")},
                          {0.45, QColor("#b7c9dd")},
                          {0.62, QColor("#e7eef6")},
                          {1.0, QColor("#f4f7fb")}});
        glow(p, QPointF(0.25 * W, 0.22 * H), 300, 220, QColor(255, 250, 235, 120));
        // Far mountains, pale and blue.
        const std::vector<double> far = ridge(rng, 8, 0.58);
        p.fillPath(ridgeArea(far, W, 0.52 * H, 80, H), QColor("#a9bcd4"));
        // The same far outline is filled again with a gradient that fades out between 0.40 H and
        // 0.60 H, which whitens the higher parts of the range.
        QPainterPath farSnow = ridgeArea(far, W, 0.52 * H, 80, H);
        QLinearGradient fs(0, 0.40 * H, 0, 0.60 * H);
        fs.setColorAt(0, QColor(255, 255, 255, 200));
        fs.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(farSnow, fs);
        // Small trees at about 0.60 H, painted before the hill so the hill covers any that stand
        // below its line.
        for (int i = 0; i < 60; ++i)
            conifer(p, rng, rng.range(0, W), 0.60 * H + rng.range(-6, 6), rng.range(30, 55),
                    QColor("#7d93ad"), QColor("#dfe8f2"));
        const std::vector<double> hill = ridge(rng, 8, 0.5);
        QPainterPath hillArea = ridgeArea(hill, W, 0.64 * H, 30, H);
        QLinearGradient hs(0, 0.6 * H, 0, H);
        hs.setColorAt(0, QColor("#f8fbff"));
        hs.setColorAt(1, QColor("#dce6f1"));
        p.fillPath(hillArea, hs);
        for (int i = 0; i < 40; ++i)
            conifer(p, rng, rng.range(0, W), 0.70 * H + rng.range(-10, 10), rng.range(60, 110),
                    QColor("#4a6478"), QColor("#eef3f8"));
        // The near slope with blue shadows and a few big trees.
        QPainterPath slope;
        slope.moveTo(0, 0.80 * H);
        slope.cubicTo(0.3 * W, 0.74 * H, 0.6 * W, 0.86 * H, W, 0.78 * H);
        slope.lineTo(W, H);
        slope.lineTo(0, H);
        slope.closeSubpath();
        QLinearGradient ss(0, 0.75 * H, 0, H);
        ss.setColorAt(0, QColor("#ffffff"));
        ss.setColorAt(1, QColor("#e3ebf5"));
        p.fillPath(slope, ss);
        for (int i = 0; i < 12; ++i) {
            QPainterPath drift;
            // Twelve long strokes, 6 to 14 pixels wide and starting up to 200 pixels left of the
            // picture, make shadows between the drifts.
            const double y = rng.range(0.84, 0.98) * H;
            const double x = rng.range(-200, W);
            drift.moveTo(x, y);
            drift.cubicTo(x + 150, y - 20, x + 300, y + 15, x + 480, y - 5);
            p.setPen(
                QPen(QColor(160, 185, 215, 70), rng.range(6, 14), Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(drift);
        }
        conifer(p, rng, 0.12 * W, 0.86 * H, 520, QColor("#25404f"), QColor("#f4f8fc"));
        conifer(p, rng, 0.22 * W, 0.84 * H, 380, QColor("#2c4a5a"), QColor("#f4f8fc"));
        conifer(p, rng, 0.86 * W, 0.83 * H, 460, QColor("#25404f"), QColor("#f4f8fc"));
        conifer(p, rng, 0.95 * W, 0.86 * H, 330, QColor("#2c4a5a"), QColor("#f4f8fc"));
    }
    // Falling snow: big soft flakes near, fine ones far.
    QImage flakes = layerLike(img);
    {
        QPainter f(&flakes);
        antialias(f);
        for (int i = 0; i < 260; ++i)
            glow(f, QPointF(rng.range(0, W), rng.range(0, H)), rng.range(6, 14), 0,
                 QColor(255, 255, 255, 200));
    }
    blur(flakes, 4);
    {
        QPainter p(&img);
        antialias(p);
        p.drawImage(0, 0, flakes);
        // 700 small sharp dots, 1 to 3.2 pixels in radius, each with its own alpha.
        for (int i = 0; i < 700; ++i) {
            const double r = rng.range(1.0, 3.2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, rng.irange(150, 240)));
            p.drawEllipse(QPointF(rng.range(0, W), rng.range(0, H)), r, r);
        }
    }
    addGrain(img, rng, 1.6);
    return img;
}

// ------------------------------------------------------------ 竹林

void culm(QPainter& p, Rng& rng, double x, double width, double H, const QColor& base, double haze,
          double lean) {
    // Draws one bamboo stem over the full height, shaded across its width so it looks round.
    QLinearGradient g(x - width / 2, 0, x + width / 2, 0);
    g.setColorAt(0.0, base.darker(130));
    g.setColorAt(0.3, base.lighter(125));
    g.setColorAt(0.45, base.lighter(110));
    g.setColorAt(1.0, base.darker(150));
    p.save();
    // Shearing about the ground point (x, H) keeps the foot in place and moves the top sideways by
    // lean × H: lean 0.02 at H 1600 gives 32 pixels.
    p.translate(x, H);
    p.shear(lean, 0);
    p.translate(-x, -H);
    // The rectangle runs 20 pixels past both ends so a leaning stem still reaches the top and
    // bottom edges.
    p.fillRect(QRectF(x - width / 2, -20, width, H + 40), g);
    // Nodes start up to 180 pixels above the foot and repeat every 150 to 230 pixels, scaled by
    // width / 40 + 0.5, so a 40-pixel stem spaces them 1.5 times as far apart. Each node is a dark
    // line with a light line just above it.
    double y = H - rng.range(0, 180);
    while (y > -40) {
        p.setPen(QPen(base.darker(165), std::max(1.5, width * 0.08)));
        p.drawLine(QPointF(x - width / 2, y), QPointF(x + width / 2, y));
        p.setPen(QPen(base.lighter(140), std::max(1.0, width * 0.05)));
        p.drawLine(QPointF(x - width / 2, y - width * 0.1),
                   QPointF(x + width / 2, y - width * 0.1));
        y -= rng.range(150, 230) * (width / 40 + 0.5);
    }
    // haze from 0 to 1 sets the alpha of a light wash that pushes the stem back: 0.45 gives 114.
    if (haze > 0)
        p.fillRect(QRectF(x - width / 2 - 1, -20, width + 2, H + 40),
                   QColor(225, 238, 220, int(haze * 255)));
    p.restore();
}

// Scatters count narrow pointed leaves within ±size across and ±size / 2 down from at. Each is
// turned 100 to 260°, sized 0.7 to 1.2 of size, and shaded up to 35% towards a second colour.
void bambooLeaves(QPainter& p, Rng& rng, QPointF at, double size, const QColor& c, int count) {
    for (int i = 0; i < count; ++i) {
        p.save();
        p.translate(at + QPointF(rng.range(-size, size), rng.range(-size * 0.5, size * 0.5)));
        p.rotate(rng.range(100, 260));
        const double len = size * rng.range(0.7, 1.2), w = len * 0.13;
        QPainterPath leafPath;
        leafPath.moveTo(0, 0);
        leafPath.cubicTo(len * 0.3, -w, len * 0.7, -w * 0.8, len, 0);
        leafPath.cubicTo(len * 0.7, w * 0.8, len * 0.3, w, 0, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(mix(c, QColor("#c8e08a"), rng.range(0, 0.35)));
        p.drawPath(leafPath);
        p.restore();
    }
}

// Seed 606, a 1200 × 1600 portrait. Depth comes from haze and blur: 40 thin hazy far stems, a
// blurred far canopy, 18 lightly hazed stems, shafts of light, then four broad stems and a sharp
// canopy at the top.
QImage bambooGrove() {
    Rng rng(606);
    const double W = 1200, H = 1600;
    QImage img = canvas(int(W), int(H));
    {
        QPainter p(&img);
        antialias(p);
        verticalGradient(
            p, QRectF(0, 0, W, H),
            {{0.0, QColor("#f4f8e4")}, {0.35, QColor("#b8d3a0")}, {1.0, QColor("#52704a")}});
        for (int i = 0; i < 40; ++i)
            culm(p, rng, rng.range(0, W), rng.range(10, 22), H, QColor("#9dbb86"), 0.45,
                 rng.range(-0.02, 0.02));
    }
    QImage leavesFar = layerLike(img);
    {
        QPainter l(&leavesFar);
        antialias(l);
        for (int i = 0; i < 60; ++i)
            bambooLeaves(l, rng, QPointF(rng.range(0, W), rng.range(0, 0.45 * H)), 70,
                         QColor("#7fa060"), 8);
    }
    blur(leavesFar, 6);
    {
        QPainter p(&img);
        antialias(p);
        p.drawImage(0, 0, leavesFar);
        for (int i = 0; i < 18; ++i)
            culm(p, rng, rng.range(0, W), rng.range(22, 40), H, QColor("#6f9a4e"), 0.12,
                 rng.range(-0.03, 0.03));
        // Shafts of light from the upper left.
        for (int i = 0; i < 5; ++i) {
            const double x = rng.range(0.1, 0.8) * W;
            // Each shaft is a quadrilateral 90 pixels wide at the top and 220 at the bottom,
            // slanting to the right. It fades from alpha 70 to nothing down the picture.
            QPainterPath ray;
            ray.moveTo(x, -10);
            ray.lineTo(x + 90, -10);
            ray.lineTo(x + 520, H);
            ray.lineTo(x + 300, H);
            ray.closeSubpath();
            QLinearGradient g(0, 0, 0, H);
            g.setColorAt(0, QColor(255, 255, 235, 70));
            g.setColorAt(1, QColor(255, 255, 235, 0));
            p.fillPath(ray, g);
        }
        const double nearX[] = {0.12, 0.36, 0.80, 0.95};
        const double nearW[] = {70, 52, 84, 58};
        for (int i = 0; i < 4; ++i)
            culm(p, rng, nearX[i] * W, nearW[i], H, QColor("#4f7f35"), 0.0, rng.range(-0.02, 0.02));
        for (int i = 0; i < 26; ++i)
            bambooLeaves(p, rng, QPointF(rng.range(0, W), rng.range(0, 0.3 * H)), 90,
                         QColor("#3f6e2c"), 9);
    }
    addGrain(img, rng, 2.0);
    return img;
}

// ------------------------------------------------------------ 夕焼け

QImage sunsetLake() {
    // Seed 707; the waterline lies at 0.62 H, y 744. The sky, clouds, sun, hills and birds go
    // above it, reflect mirrors them below, and glitter and a boat are painted over the
    // reflection.
    Rng rng(707);
    const double W = 1600, H = 1200, water = 0.62 * H;
    QImage img = canvas(int(W), int(H));
    {
        QPainter p(&img);
        antialias(p);
        verticalGradient(p, QRectF(0, 0, W, water + 2),
                         {{0.0, QColor("#2b1d52")},
                          {0.35, QColor("#7a3f7a")},
                          {0.62, QColor("#e0625a")},
                          {0.85, QColor("#f8a34a")},
                          {1.0, QColor("#ffd98a")}});
        glow(p, QPointF(0.5 * W, water - 40), 700, 260, QColor(255, 200, 120, 150));
        // Long lit streaks of cloud.
        QImage streaks = layerLike(img);
        {
            QPainter c(&streaks);
            antialias(c);
            for (int i = 0; i < 26; ++i) {
                const double y = rng.range(0.08, 0.5) * H;
                const double warm = y / (0.5 * H);
                // The colour moves from the first to the second as y nears half the height. Each
                // streak is a darker glow with a narrower lit band 8 pixels below it.
                const QColor lit = mix(QColor(180, 90, 150), QColor(255, 170, 110), warm);
                const double x = rng.range(-100, W);
                const double rx = rng.range(160, 420);
                glow(c, QPointF(x, y), rx, rng.range(10, 26), withAlpha(lit.darker(140), 150));
                glow(c, QPointF(x, y + 8), rx * 0.8, rng.range(5, 10),
                     withAlpha(QColor(255, 200, 150), 170));
            }
        }
        blur(streaks, 5);
        p.drawImage(0, 0, streaks);
        // The sun is drawn after the streaks so it shines over them.
        glow(p, QPointF(0.5 * W, water - 36), 62, 62, QColor(255, 246, 214, 255));
        glow(p, QPointF(0.5 * W, water - 36), 140, 130, QColor(255, 226, 160, 160));
        // Hills on both sides, dark against the glow, a paler range behind.
        auto hills = [&](const std::vector<double>& noise, double leftHeight, double rightHeight,
                         double roughness) {
            QPainterPath area;
            area.moveTo(0, water + 1);
            for (int i = 0; i <= 256; ++i) {
                const double t = i / 256.0;
                // The left hill falls from leftHeight at t = 0 to nothing at t = 0.45. The right
                // hill rises from nothing at t = 0.58 to rightHeight at t = 1. 8 pixels are always
                // added, so the low gap in the middle holds the sun at 0.5 W. Example: at t = 0
                // the outline stands leftHeight + 8 above the water, less the noise term.
                const double shape = std::pow(std::max(0.0, 1 - t / 0.45), 1.3) * leftHeight +
                                     std::pow(std::max(0.0, (t - 0.58) / 0.42), 1.2) * rightHeight +
                                     8;
                area.lineTo(t * W, water - shape - ridgeAt(noise, t) * roughness);
            }
            area.lineTo(W, water + 1);
            area.closeSubpath();
            return area;
        };
        // The translucent back range goes first and the dark near hills over it, with their
        // heights swapped between the two sides.
        p.fillPath(hills(ridge(rng, 8, 0.6), 120, 200, 26), QColor(120, 60, 100, 200));
        p.fillPath(hills(ridge(rng, 8, 0.55), 200, 110, 18), QColor("#2a1a3a"));
        // Birds heading home.
        p.setPen(QPen(QColor("#2a1a3a"), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 7; ++i) {
            // Seven birds in a line, each stepping 38 to the right and 14 down, with jitter.
            const QPointF c(0.60 * W + i * 38 + rng.range(-10, 10),
                            0.22 * H + i * 14 + rng.range(-8, 8));
            const double s = rng.range(9, 14);
            QPainterPath bird;
            bird.moveTo(c + QPointF(-s, -s * 0.3));
            bird.quadTo(c + QPointF(-s * 0.4, -s * 0.6), c);
            bird.quadTo(c + QPointF(s * 0.4, -s * 0.6), c + QPointF(s, -s * 0.3));
            p.drawPath(bird);
        }
    }
    // Depth 456 is the whole area below the waterline and less than the 744 above it, so the
    // mirrored band is full height.
    reflect(img, int(water), int(H - water), 0.72, QColor("#3a2040"), rng);
    {
        QPainter p(&img);
        antialias(p);
        for (int i = 0; i < 220; ++i) {
            const double y = water + 3 + std::pow(rng.uni(), 1.3) * (H - water) * 0.9;
            // Glitter is centred under the sun at 0.5 W, narrow at the waterline and widening with
            // depth.
            const double x = 0.5 * W + rng.gauss() * (20 + (y - water) * 0.35);
            const double len = rng.range(10, 60) * (0.4 + (y - water) / 300);
            p.setPen(QPen(QColor(255, 226, 160, rng.irange(80, 200)), rng.range(1.2, 3.0)));
            p.drawLine(QPointF(x - len / 2, y), QPointF(x + len / 2, y));
        }
        // A rowing boat with one figure, far out on the glitter.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#1c1028"));
        QPainterPath boat;
        // The boat sits at 0.36 W, 70 pixels below the waterline. Every part of it is placed
        // relative to b.
        const QPointF b(0.36 * W, water + 70);
        boat.moveTo(b + QPointF(-46, 0));
        boat.lineTo(b + QPointF(46, 0));
        boat.quadTo(b + QPointF(36, 12), b + QPointF(24, 13));
        boat.lineTo(b + QPointF(-28, 13));
        boat.quadTo(b + QPointF(-40, 10), b + QPointF(-46, 0));
        p.drawPath(boat);
        p.drawEllipse(b + QPointF(4, -22), 6, 6);
        p.drawRoundedRect(QRectF(b.x() - 4, b.y() - 17, 14, 18), 4, 4);
        p.setPen(QPen(QColor("#1c1028"), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(b + QPointF(-10, -8), b + QPointF(-40, 16));
        p.setPen(QPen(QColor(255, 220, 160, 90), 2));
        p.drawLine(b + QPointF(-50, 16), b + QPointF(50, 16));
    }
    addGrain(img, rng, 2.0);
    return img;
}

// ------------------------------------------------------------ 和紙

QImage washi() {
    // Seed 808, 1000 × 1414. A paper-coloured canvas gets a heavily blurred layer of mottling,
    // then a lightly blurred layer of curved fibres, then grain.
    Rng rng(808);
    const int W = 1000, H = 1414;
    QImage img = canvas(W, H, QColor("#f6f0e1"));
    QImage clouds = layerLike(img);
    {
        QPainter c(&clouds);
        antialias(c);
        // 60% of the patches are the lighter colour; the rest are faint darker stains.
        for (int i = 0; i < 120; ++i)
            glow(c, QPointF(rng.range(0, W), rng.range(0, H)), rng.range(40, 160),
                 rng.range(40, 160),
                 rng.chance(0.6) ? QColor(255, 252, 244, 90) : QColor(232, 222, 198, 28));
    }
    blur(clouds, 20);
    QImage fibres = layerLike(img);
    {
        QPainter f(&fibres);
        antialias(f);
        for (int i = 0; i < 900; ++i) {
            // Fibres may start up to 50 pixels outside the sheet, so some cross its edges too.
            const QPointF a(rng.range(-50, W + 50), rng.range(-50, H + 50));
            const double len = rng.range(30, 160), ang = rng.range(0, 2 * kPi);
            const QPointF b = a + QPointF(std::cos(ang), std::sin(ang)) * len;
            const QPointF c = (a + b) / 2 + QPointF(rng.range(-20, 20), rng.range(-20, 20));
            QPainterPath path;
            path.moveTo(a);
            path.quadTo(c, b);
            const bool light = rng.chance(0.6);
            f.setPen(QPen(light ? QColor(255, 255, 250, rng.irange(70, 140))
                                : QColor(190, 170, 130, rng.irange(30, 70)),
                          rng.range(0.6, 1.6)));
            f.drawPath(path);
        }
    }
    // Radius 1 still runs three 3-pixel passes, which softens the edges of the fibres.
    blur(fibres, 1);
    {
        QPainter p(&img);
        p.drawImage(0, 0, clouds);
        p.drawImage(0, 0, fibres);
    }
    addGrain(img, rng, 2.5);
    return img;
}

} // namespace

// Pairs each file name with its picture. Each scene builds its own Rng from its own seed, so the
// order here does not change any picture.
std::vector<SozaiPicture> makeSozai() {
    std::vector<SozaiPicture> out;
    out.push_back({QStringLiteral("山の朝焼け.jpg"), mountainDawn()});
    out.push_back({QStringLiteral("夏の海.jpg"), summerSea()});
    out.push_back({QStringLiteral("桜.jpg"), sakura()});
    out.push_back({QStringLiteral("紅葉.jpg"), momiji()});
    out.push_back({QStringLiteral("雪景色.jpg"), snowScene()});
    out.push_back({QStringLiteral("竹林.jpg"), bambooGrove()});
    out.push_back({QStringLiteral("夕焼け.jpg"), sunsetLake()});
    out.push_back({QStringLiteral("和紙.jpg"), washi()});
    return out;
}
