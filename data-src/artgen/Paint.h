#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdint>
#include <random>
#include <vector>

// A seeded source of numbers whose sequence is the same on every machine,
// so the generated pictures are the same bytes every time they are made.
class Rng {
public:
    explicit Rng(uint32_t seed) : g_(seed) {}
    double uni() { return g_() / 4294967296.0; }
    double range(double a, double b) { return a + (b - a) * uni(); }
    int irange(int a, int b) { return a + static_cast<int>(uni() * (b - a + 1)); }
    bool chance(double p) { return uni() < p; }
    double gauss();

private:
    std::mt19937 g_;
};

QColor mix(const QColor& a, const QColor& b, double t);
QColor withAlpha(QColor c, int alpha);

// An empty transparent layer the size of `like`.
QImage layerLike(const QImage& like);
// Three box passes, close to a gaussian of about `radius`.
void blur(QImage& img, int radius);
// Film-like grain so flat areas do not band.
void addGrain(QImage& img, Rng& rng, double amount);

// A ridge line of 2^levels + 1 heights in [-1, 1] by midpoint displacement;
// `roughness` below 1 makes it smoother.
std::vector<double> ridge(Rng& rng, int levels, double roughness);
// The area under a ridge: x from 0 to width, y = base - height * amplitude.
QPainterPath ridgeArea(const std::vector<double>& heights, double width, double base,
                       double amplitude, double bottom);
double ridgeAt(const std::vector<double>& heights, double t);

// A round glow fading to nothing at its edge.
void glow(QPainter& p, QPointF centre, double rx, double ry, const QColor& colour);
// A vertical gradient through the given stops (position, colour).
void verticalGradient(QPainter& p, const QRectF& r,
                      const std::vector<std::pair<double, QColor>>& stops);
// A heap of glows shaped like a cumulus cloud, lit from above.
void cloud(QPainter& p, Rng& rng, QPointF base, double size, const QColor& light,
           const QColor& shade, int puffs);
