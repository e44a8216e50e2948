// Synthesises the game's pictures as PNG files: the leaderboard flags, the UI pictures and
// the ground and street textures.
//
//   gen_pictures [ASSETS_DIR]     (tools/gen/generator.hpp) writes
//   ASSETS_DIR/resources/{Flags,ui,textures,ads,notifications}/*.png
//   ASSETS_DIR/web/*.png          the browser page's home-screen icons
//
// Shapes are drawn from signed distance functions with one pixel of anti-aliasing; textures
// use a fixed-seed tileable noise. Running it again gives the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gen/generator.hpp"
#include "platform/core/random.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_DEPRECATION
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace {

constexpr double kPi = 3.14159265358979323846;

struct V2 {
    double x = 0, y = 0;
};
V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
V2 operator*(V2 a, double s) {
    return {a.x * s, a.y * s};
}
V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
double dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
double len(V2 a) {
    return std::sqrt(dot(a, a));
}

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};
Rgba rgb(int hex, double a = 1) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, a};
}
Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Rgba shade(Rgba c, double k) {
    return {std::clamp(c.r * k, 0.0, 1.0), std::clamp(c.g * k, 0.0, 1.0),
            std::clamp(c.b * k, 0.0, 1.0), c.a};
}

// ---- Signed distances (negative inside) -------------------------------------

using Sdf = std::function<double(V2)>;
using Paint = std::function<Rgba(V2)>;

Sdf circle(V2 c, double r) {
    return [=](V2 p) { return len(p - c) - r; };
}
Sdf box(V2 c, V2 half, double radius = 0) {
    return [=](V2 p) {
        double qx = std::fabs(p.x - c.x) - half.x + radius;
        double qy = std::fabs(p.y - c.y) - half.y + radius;
        double outside = len({std::max(qx, 0.0), std::max(qy, 0.0)});
        return outside + std::min(std::max(qx, qy), 0.0) - radius;
    };
}
Sdf segment(V2 a, V2 b, double r) {
    return [=](V2 p) {
        V2 pa = p - a, ba = b - a;
        double h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
        return len(pa - ba * h) - r;
    };
}
Sdf polygon(std::vector<V2> v) {
    return [v = std::move(v)](V2 p) {
        double d = dot(p - v[0], p - v[0]);
        double s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            V2 e = v[j] - v[i], w = p - v[i];
            V2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
            d = std::min(d, dot(b, b));
            bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
// Good enough near the outline, which is all the anti-aliasing needs.
Sdf ellipse(V2 c, V2 r) {
    return [=](V2 p) {
        V2 q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
        return (len(q) - 1) * std::min(r.x, r.y);
    };
}
Sdf unite(Sdf a, Sdf b) {
    return [=](V2 p) { return std::min(a(p), b(p)); };
}
Sdf cut(Sdf a, Sdf b) {
    return [=](V2 p) { return std::max(a(p), -b(p)); };
}
Sdf grow(Sdf a, double by) {
    return [=](V2 p) { return a(p) - by; };
}
Sdf ring(Sdf a, double width) {
    return [=](V2 p) { return std::fabs(a(p) + width / 2) - width / 2; };
}
std::vector<V2> starPoints(V2 c, double outer, double inner, int points, double turn = 0) {
    std::vector<V2> v;
    for (int i = 0; i < points * 2; ++i) {
        double a = turn - kPi / 2 + i * kPi / points;
        double r = i % 2 ? inner : outer;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return v;
}

Paint solid(Rgba c) {
    return [=](V2) { return c; };
}
Paint vertical(Rgba top, Rgba bottom, double y0, double y1) {
    return [=](V2 p) { return mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0)); };
}

// ---- Pictures ---------------------------------------------------------------

class Picture {
public:
    // `clear` is the colour of the transparent pixels, so filtering never pulls a dark
    // fringe into an edge.
    Picture(int w, int h, Rgba clear = {1, 1, 1, 0}) : w_(w), h_(h), px_(size_t(w * h), clear) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[size_t(y * w_ + x)]; }

    void fill(const Sdf& shape, const Paint& paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                V2 p{x + 0.5, y + 0.5};
                double cover = std::clamp(0.5 - shape(p), 0.0, 1.0);
                if (cover > 0) blend(at(x, y), paint(p), cover);
            }
    }
    void fill(const Sdf& shape, Rgba c) { fill(shape, solid(c)); }
    void fillAll(const Paint& paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) at(x, y) = paint({x + 0.5, y + 0.5});
    }

    bool save(const std::filesystem::path& file) const {
        std::vector<unsigned char> bytes(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& c = px_[i];
            const double ch[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k)
                bytes[i * 4 + size_t(k)] =
                    (unsigned char)std::lround(std::clamp(ch[k], 0.0, 1.0) * 255);
        }
        return stbi_write_png(file.string().c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
    }

private:
    static void blend(Rgba& d, Rgba s, double cover) {
        double sa = s.a * cover;
        double oa = sa + d.a * (1 - sa);
        if (oa <= 0) return;
        auto ch = [&](double sc, double dc) { return (sc * sa + dc * d.a * (1 - sa)) / oa; };
        d = {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), oa};
    }

    int w_, h_;
    std::vector<Rgba> px_;
};

// ---- Tileable noise -----------------------------------------------------------

uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}
double hash01(int x, int y, uint32_t seed) {
    return (hash3(uint32_t(x), uint32_t(y), seed) & 0xffffff) / double(0xffffff);
}
// Value noise on a lattice of px x py cells that wraps, so a texture tiles seamlessly.
double valueNoise(double x, double y, int px, int py, uint32_t seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto wx = [px](int v) { return ((v % px) + px) % px; };
    auto wy = [py](int v) { return ((v % py) + py) % py; };
    auto sm = [](double t) { return t * t * (3 - 2 * t); };
    double a = hash01(wx(x0), wy(y0), seed), b = hash01(wx(x0 + 1), wy(y0), seed);
    double c = hash01(wx(x0), wy(y0 + 1), seed), d = hash01(wx(x0 + 1), wy(y0 + 1), seed);
    double u = sm(fx), v = sm(fy);
    return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}
// Octaves of noise over a texture `size` pixels square; the first octave has cellsX by
// cellsY cells.
double fbm(V2 p, int size, int cellsX, int cellsY, int octaves, uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(p.x * cellsX / size, p.y * cellsY / size, cellsX, cellsY,
                                seed + uint32_t(o));
        norm += amp;
        amp *= 0.5;
        cellsX *= 2;
        cellsY *= 2;
    }
    return sum / norm;
}

// ---- Flags (96 x 64) ----------------------------------------------------------

constexpr int kFlagW = 96, kFlagH = 64;

Picture flagBase() {
    return Picture(kFlagW, kFlagH, rgb(0x000000, 0));
}

// A soft sheen and a thin darker edge, the same on every flag.
void flagFinish(Picture& p) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            double wave = 1 + 0.06 * std::sin((x + 0.5) / kFlagW * 2 * kPi + 0.6);
            bool edge = x < 2 || y < 2 || x >= kFlagW - 2 || y >= kFlagH - 2;
            p.at(x, y) = shade(p.at(x, y), wave * (edge ? 0.72 : 1.0));
        }
}

void stripes(Picture& p, const std::vector<int>& colours, bool verticalStripes) {
    int n = int(colours.size());
    for (int i = 0; i < n; ++i) {
        if (verticalStripes) {
            double w = double(kFlagW) / n;
            p.fill(box({w * (i + 0.5), kFlagH / 2.0}, {w / 2 + 0.5, kFlagH / 2.0}),
                   rgb(colours[size_t(i)]));
        } else {
            double h = double(kFlagH) / n;
            p.fill(box({kFlagW / 2.0, h * (i + 0.5)}, {kFlagW / 2.0, h / 2 + 0.5}),
                   rgb(colours[size_t(i)]));
        }
    }
}

Picture flag(int index) {
    Picture p = flagBase();
    const V2 mid{kFlagW / 2.0, kFlagH / 2.0};
    const V2 whole{kFlagW / 2.0, kFlagH / 2.0};
    switch (index) {
        case 0:  // green, white, orange upright bands
            stripes(p, {0x169b62, 0xf4f4f4, 0xff883e}, true);
            break;
        case 1:  // black, red, gold bands
            stripes(p, {0x1b1b1b, 0xdd0000, 0xffce00}, false);
            break;
        case 2:  // white disc on red
            p.fill(box(mid, whole), rgb(0xd7263d));
            p.fill(circle(mid, 18), rgb(0xfafafa));
            break;
        case 3:  // yellow offset cross on blue
            p.fill(box(mid, whole), rgb(0x1f5fbf));
            p.fill(box({34, mid.y}, {6, whole.y}), rgb(0xfecc02));
            p.fill(box(mid, {whole.x, 6}), rgb(0xfecc02));
            break;
        case 4:  // red cross on white
            p.fill(box(mid, whole), rgb(0xf7f7f7));
            p.fill(box(mid, {7, whole.y}), rgb(0xc8102e));
            p.fill(box(mid, {whole.x, 7}), rgb(0xc8102e));
            break;
        case 5:  // blue and yellow halves split by a white diagonal
            p.fill(box(mid, whole), rgb(0x0057b7));
            p.fill(polygon({{0, kFlagH}, {kFlagW, 0}, {kFlagW, kFlagH}}), rgb(0xffd700));
            p.fill(segment({-4, kFlagH + 3.0}, {kFlagW + 4.0, -3}, 5), rgb(0xffffff));
            break;
        case 6:  // yellow diamond and blue disc on green
            p.fill(box(mid, whole), rgb(0x009c3b));
            p.fill(polygon({{8, mid.y}, {mid.x, 6}, {kFlagW - 8.0, mid.y}, {mid.x, kFlagH - 6.0}}),
                   rgb(0xffdf00));
            p.fill(circle(mid, 13), rgb(0x002776));
            break;
        case 7: {  // red and white stripes with a star on a blue corner
            std::vector<int> c;
            for (int i = 0; i < 7; ++i) c.push_back(i % 2 ? 0xffffff : 0xb22234);
            stripes(p, c, false);
            p.fill(box({21, 18}, {21, 18}), rgb(0x3c3b6e));
            p.fill(polygon(starPoints({21, 18}, 10, 4, 5)), rgb(0xffffff));
            break;
        }
        case 8:  // white star on purple
            p.fill(box(mid, whole), rgb(0x6a2c91));
            p.fill(polygon(starPoints(mid, 22, 9, 5)), rgb(0xffffff));
            break;
        case 9:  // teal and orange bands with a black chevron at the hoist
            stripes(p, {0x00a19a, 0xff7f11}, false);
            p.fill(polygon({{0, 0}, {40, mid.y}, {0, kFlagH}}), rgb(0x1a1a1a));
            p.fill(circle({13, mid.y}, 6), rgb(0xffffff));
            break;
    }
    flagFinish(p);
    return p;
}

// The player's own badge: bright gold, a white frame and a shark fin over a wave.
Picture playerBadge() {
    Picture p = flagBase();
    const V2 mid{kFlagW / 2.0, kFlagH / 2.0};
    p.fill(box(mid, {kFlagW / 2.0, kFlagH / 2.0}, 10),
           vertical(rgb(0xffe14d), rgb(0xff9d00), 0, kFlagH));
    p.fill(ring(box(mid, {kFlagW / 2.0 - 1, kFlagH / 2.0 - 1}, 9), 4), rgb(0xffffff));
    // The fin: a convex leading edge up to a tip swept back, a concave trailing edge.
    std::vector<V2> outline;
    auto bezier = [&](V2 a, V2 c, V2 b) {
        for (int i = 0; i <= 12; ++i) {
            double t = i / 12.0;
            outline.push_back(a * ((1 - t) * (1 - t)) + c * (2 * t * (1 - t)) + b * (t * t));
        }
    };
    bezier({26, 47}, {40, 18}, {64, 9});
    bezier({64, 9}, {55, 28}, {68, 47});
    Sdf fin = polygon(outline);
    p.fill(grow(fin, 1.5), rgb(0xffffff));
    p.fill(fin, vertical(rgb(0x2f7de1), rgb(0x174a9c), 9, 47));
    // Water: a band whose top edge rolls.
    p.fill(
        [](V2 q) {
            return std::max(
                {46 + 2.2 * std::sin(q.x * 0.33) - q.y, q.y - 55, std::fabs(q.x - 48) - 42});
        },
        rgb(0xffffff));
    p.fill(
        [](V2 q) {
            return std::max(
                {49 + 2.2 * std::sin(q.x * 0.33) - q.y, q.y - 55, std::fabs(q.x - 48) - 42});
        },
        rgb(0x2f7de1));
    return p;
}

// ---- UI pictures (white where they are meant to be tinted) --------------------

Picture roundButton() {
    const int s = 128;
    Picture p(s, s);
    V2 c{s / 2.0, s / 2.0};
    p.fill(circle({c.x, c.y + 3}, 60), rgb(0xb8b8b8));  // rim below gives depth
    p.fill(circle(c, 60), vertical(rgb(0xffffff), rgb(0xe6e6e6), 4, s - 4.0));
    p.fill(ring(circle(c, 60), 3), rgb(0xd0d0d0));
    return p;
}

// The hit flash: red that thickens towards the screen's edges and leaves the middle clear,
// stretched over the whole screen (a portrait shape, so it stretches evenly).
Picture hitVignette() {
    const int w = 90, h = 160;
    Picture p(w, h, rgb(0xff2a1a, 0));
    p.fillAll([&](V2 q) {
        double dx = (q.x / w - 0.5) * 2, dy = (q.y / h - 0.5) * 2;
        double edge =
            std::max(std::fabs(dx), std::fabs(dy)) * 0.7 + std::sqrt(dx * dx + dy * dy) * 0.3;
        double t = std::clamp((edge - 0.55) / 0.45, 0.0, 1.0);
        return rgb(0xff2a1a, t * t * (3 - 2 * t) * 0.85);
    });
    return p;
}

// 64 x 64 with corners of radius 16: slice 20 pixels in from every edge.
Picture roundedPanel() {
    const int s = 64;
    Picture p(s, s);
    p.fill(box({s / 2.0, s / 2.0}, {s / 2.0, s / 2.0}, 16), rgb(0xffffff));
    return p;
}

Picture disc() {
    const int s = 128;
    Picture p(s, s);
    p.fill(circle({s / 2.0, s / 2.0}, s / 2.0 - 1), rgb(0xffffff));
    return p;
}

// The health bar's frame: a light outline around a dark, see-through well.
Picture healthFrame() {
    const int w = 256, h = 40;
    Picture p(w, h, rgb(0x202020, 0));
    V2 c{w / 2.0, h / 2.0};
    Sdf outer = box(c, {w / 2.0 - 1, h / 2.0 - 1}, 14);
    p.fill(outer, rgb(0x101018, 0.55));
    p.fill(ring(outer, 4), rgb(0xffffff));
    return p;
}

// The fill that sits inside the frame; tinted and cut by the fill amount.
Picture barFill() {
    const int w = 248, h = 32;
    Picture p(w, h);
    p.fill(box({w / 2.0, h / 2.0}, {w / 2.0, h / 2.0}, 11),
           vertical(rgb(0xffffff), rgb(0xdcdcdc), 0, h));
    return p;
}

Picture coinIcon() {
    const int s = 64;
    Picture p(s, s, rgb(0xc98a00, 0));
    V2 c{s / 2.0, s / 2.0};
    p.fill(circle(c, 30), rgb(0xc98a00));
    p.fill(circle(c, 26), vertical(rgb(0xffe066), rgb(0xf5b700), 6, 58));
    p.fill(ring(circle(c, 20), 2.5), rgb(0xd99a00));
    p.fill(polygon(starPoints(c, 12, 5, 5)), rgb(0xfff4c2));
    p.fill(ellipse({22, 20}, {6, 3.5}), rgb(0xffffff, 0.55));
    return p;
}

Picture starIcon() {
    const int s = 64;
    Picture p(s, s, rgb(0xd98c00, 0));
    V2 c{s / 2.0, s / 2.0 + 2};
    Sdf star = polygon(starPoints(c, 29, 12.5, 5));
    p.fill(grow(star, 1.5), rgb(0xd98c00));
    p.fill(star, vertical(rgb(0xfff176), rgb(0xffb300), 4, 60));
    return p;
}

Picture pauseIcon() {
    const int s = 64;
    Picture p(s, s);
    p.fill(box({22, 32}, {7, 22}, 3), rgb(0xffffff));
    p.fill(box({42, 32}, {7, 22}, 3), rgb(0xffffff));
    return p;
}

Picture lockIcon() {
    const int s = 64;
    Picture p(s, s);
    Sdf shackle = cut(ring(box({32, 26}, {14, 18}, 14), 6), box({32, 44}, {20, 10}));
    p.fill(shackle, rgb(0xd8d8d8));
    p.fill(box({32, 42}, {20, 16}, 5), vertical(rgb(0xffffff), rgb(0xe0e0e0), 26, 58));
    p.fill(unite(circle({32, 39}, 4.5), box({32, 46}, {2, 6})), rgb(0x555555));
    return p;
}

// A side-on shark facing right, drawn on a 128-pixel grid scaled by k and moved by `at`:
// body, tail, fins, belly, and the face (eye, mouth or open jaws with teeth, gills). Any part
// given a fully transparent colour is left out.
struct SharkColours {
    Rgba skin, fins, belly, eye, mouth, gills;
};
void drawShark(Picture& p, const SharkColours& c, double k = 1, V2 at = {0, 0},
               bool biting = false) {
    auto P = [&](double x, double y) { return V2{at.x + x * k, at.y + y * k}; };
    auto fill = [&](const Sdf& shape, Rgba col) {
        if (col.a > 0) p.fill(shape, col);
    };
    fill(polygon({P(30, 64), P(6, 34), P(14, 64), P(4, 96)}), c.fins);  // tail
    fill(polygon({P(58, 48), P(72, 22), P(80, 50)}), c.fins);           // dorsal fin
    fill(polygon({P(62, 76), P(76, 100), P(80, 76)}), c.fins);          // pectoral fin
    Sdf body = ellipse(P(66, 64), {50 * k, 18 * k});
    Sdf gape = polygon({P(84, 66), P(130, 50), P(130, 76)});
    if (biting) {  // the jaws open wide: the mouth is cut out of the head
        fill([=](V2 q) { return std::max(grow(gape, 2 * k)(q), body(q)); }, rgb(0x5a1414));
        body = cut(body, gape);
    }
    fill(body, c.skin);
    fill(cut(body, box(P(66, 48), {60 * k, 18 * k})), c.belly);
    fill(circle(biting ? P(88, 55) : P(98, 58), 3.2 * k), c.eye);
    if (biting) {  // teeth along both jaws
        for (int i = 0; i < 4; ++i) {
            double x = 90 + 5.5 * i;
            double yu = 66 - 16 * (x - 84) / 46, yl = 66 + 10 * (x - 84) / 46;
            fill(polygon({P(x, yu), P(x + 5, yu - 1.7), P(x + 2.5, yu + 4)}), rgb(0xffffff));
            fill(polygon({P(x, yl), P(x + 5, yl + 1.1), P(x + 2.5, yl - 3.5)}), rgb(0xffffff));
        }
    } else {
        fill(segment(P(92, 72), P(108, 69), 1.2 * k), c.mouth);
    }
    for (int i = 0; i < 3; ++i)  // gills
        fill(segment(P(82.0 - 5 * i, 58), P(80.0 - 5 * i, 68), 0.9 * k), c.gills);
}
const SharkColours kSharkColours{rgb(0x3b6f9e), rgb(0x2a5077), rgb(0xf2f2f2),
                                 rgb(0x111111), rgb(0x7a1f1f), rgb(0x2a5077)};

// A shark alone, `s` pixels square; transparent pixels take the skin's colour (the belly's
// when there is no skin), so edges blend toward it.
Picture sharkPicture(const SharkColours& c, int s = 128) {
    const Rgba& under = c.skin.a > 0 ? c.skin : c.belly;
    Picture p(s, s, Rgba{under.r, under.g, under.b, 0});
    drawShark(p, c, s / 128.0);
    return p;
}

// ---- Title art and menu pictures ------------------------------------------------

// "CHOMP" in thick rounded strokes: a warm gradient face, a navy outline, a drop shadow,
// and a bite taken out of the O.
Picture titleArt() {
    Picture p(1400, 460, rgb(0x173a5e, 0));
    const double w = 56;  // stroke width
    const double top = 100, bottom = 340, mid = 220;
    auto bar = [&](V2 a, V2 b) { return segment(a, b, w / 2); };
    // C: a ring open to the right.
    Sdf c = ring(circle({172, mid}, 146), w);
    c = cut(c, polygon({{172, mid}, {340, mid - 110}, {340, mid + 110}}));
    // H
    Sdf h = unite(unite(bar({372, top}, {372, bottom}), bar({524, top}, {524, bottom})),
                  bar({372, mid}, {524, mid}));
    // O, bitten at its upper right.
    Sdf o = ring(circle({726, mid}, 146), w);
    Sdf bite = unite(unite(circle({842, 104}, 34), circle({878, 150}, 30)), circle({812, 70}, 28));
    o = cut(o, bite);
    // M
    Sdf m = unite(unite(bar({926, top}, {926, bottom}), bar({1112, top}, {1112, bottom})),
                  unite(bar({926, top}, {1019, 250}), bar({1112, top}, {1019, 250})));
    // P: a stem and a bowl.
    Sdf bowl = cut(ring(circle({1258, 168}, 68 + w / 2), w), box({1208, 168}, {50, 120}));
    Sdf pp = unite(unite(bar({1198, top}, {1198, bottom}), bowl),
                   unite(bar({1198, top}, {1258, top}), bar({1198, 236}, {1258, 236})));
    Sdf letters = unite(unite(unite(c, h), unite(o, m)), pp);
    auto moved = [](Sdf f, V2 by) { return [=](V2 q) { return f(q - by); }; };
    p.fill(moved(grow(letters, 18), {0, 14}), rgb(0x0b2238, 0.55));  // shadow
    p.fill(grow(letters, 18), rgb(0x173a5e));                        // outline
    p.fill(letters, vertical(rgb(0xfff3a0), rgb(0xff8c1a), top - 40, bottom + 30));
    // A glint along the top of every stroke.
    p.fill(cut(letters, moved(letters, {0, -9})), rgb(0xffffff, 0.55));
    return p;
}

// The splash backdrop: sky over a city skyline at dusk-blue, with a big shark leaping
// across. 540 x 960, drawn to fill the screen.
Picture splashBackdrop() {
    const int W = 540, H = 960;
    Picture p(W, H);
    p.fillAll(vertical(rgb(0x5fb8f5), rgb(0xbfe6ff), 0, H * 0.72));
    // Soft sun.
    p.fill(circle({400, 250}, 120), rgb(0xffffff, 0.18));
    p.fill(circle({400, 250}, 70), rgb(0xfff7cf, 0.5));
    // Two rows of towers, far ones paler.
    chomp::Random r(7);
    auto rnd = [&r](int lo, int hi) { return r.rangeInt(lo, hi + 1); };
    for (int row = 0; row < 2; ++row) {
        Rgba col = row == 0 ? rgb(0x8fc3e8) : rgb(0x3d79b0);
        double base = row == 0 ? 700 : 760;
        for (int x = -10; x < W + 20;) {
            int bw = rnd(40, 80), bh = rnd(row == 0 ? 90 : 60, row == 0 ? 260 : 200);
            p.fill(box({x + bw / 2.0, base - bh / 2.0}, {bw / 2.0, bh / 2.0 + 1}), col);
            if (row == 1)  // lit windows
                for (int wy = int(base - bh) + 14; wy < base - 12; wy += 22)
                    for (int wx = x + 8; wx < x + bw - 10; wx += 16)
                        if (rnd(0, 2) > 0)
                            p.fill(box({wx + 4.0, wy + 5.0}, {4, 6}), rgb(0xffe89a, 0.85));
            x += bw + rnd(2, 10);
        }
    }
    // The street in front.
    p.fill(box({W / 2.0, 860}, {W / 2.0 + 2, 102}), vertical(rgb(0x4b5563), rgb(0x2f3540), 760, H));
    for (int x = 10; x < W; x += 90) p.fill(box({x + 25.0, 870}, {25, 5}), rgb(0xf2f2f2, 0.9));
    p.fill(box({W / 2.0, 762}, {W / 2.0 + 2, 4}), rgb(0xd8d2c4));  // kerb
    drawShark(p, kSharkColours, 3.6, {30, 360}, true);
    return p;
}

// The page's icon for a phone's home screen: the biting shark on the title's gold, `s` pixels
// square. Full-bleed (`maskable`) icons keep the shark inside the middle circle of 80 % that
// every platform's mask leaves; the others are a rounded square of their own.
Picture homeIcon(int s, bool maskable) {
    Picture p(s, s, rgb(0x0b2239, 0));
    const double S = s;
    Sdf tile = maskable ? box({S / 2, S / 2}, {S / 2 + 1, S / 2 + 1})
                        : box({S / 2, S / 2}, {S / 2 - S / 64, S / 2 - S / 64}, S * 0.2);
    p.fill(tile, vertical(rgb(0xfff3a0), rgb(0xff8c1a), 0, S));
    // Bubbles rising behind the shark.
    for (auto [x, y, r] : {std::array{0.26, 0.26, 0.035}, {0.36, 0.17, 0.025}, {0.7, 0.22, 0.03}})
        p.fill(ring(circle({x * S, y * S}, r * S), S / 96), rgb(0x173a5e, 0.45));
    // The shark spans 126 x 78 of its 128 grid around (67, 61): 78 % of the width, and in
    // the mask's circle (radius 40 %) 68 %, centred, its tail's tips just inside.
    const double k = S * (maskable ? 0.0054 : 0.0062);
    drawShark(p, kSharkColours, k, {S * 0.5 - 67 * k, S * (maskable ? 0.5 : 0.56) - 61 * k}, true);
    return p;
}

// A pill for buttons: white, a lighter top half and a darker lip below for depth. Slice
// 60 pixels in from the left and right, 48 from the top and bottom.
Picture pillButton() {
    const int w = 160, h = 128;
    Picture p(w, h);
    Sdf lip = box({w / 2.0, h / 2.0 + 4}, {w / 2.0 - 2, h / 2.0 - 6}, 56);
    Sdf face = box({w / 2.0, h / 2.0 - 2}, {w / 2.0 - 2, h / 2.0 - 6}, 56);
    p.fill(lip, rgb(0x9a9a9a));
    p.fill(face, vertical(rgb(0xffffff), rgb(0xe4e4e4), 6, h - 12.0));
    p.fill(cut(face, box({w / 2.0, h / 2.0 + 20}, {w / 2.0, h / 2.0})), rgb(0xffffff, 0.35));
    return p;
}

// A speaker, with sound waves (on) or a cross (off), white on clear.
Picture speaker(bool on) {
    const int s = 96;
    Picture p(s, s);
    Rgba white = rgb(0xffffff);
    p.fill(box({24, 48}, {10, 13}, 2), white);
    p.fill(polygon({{28, 36}, {50, 18}, {50, 78}, {28, 60}}), white);
    if (on) {
        for (int i = 0; i < 2; ++i) {
            double r = 18 + 14 * i;
            Sdf arc = cut(ring(circle({52, 48}, r + 3), 6), box({40, 48}, {14, 48}));
            p.fill(cut(arc, unite(polygon({{52, 48}, {96, 0}, {52, 0}}),
                                  polygon({{52, 48}, {96, 96}, {52, 96}}))),
                   white);
        }
    } else {
        p.fill(segment({62, 34}, {86, 62}, 4.5), white);
        p.fill(segment({86, 34}, {62, 62}, 4.5), white);
    }
    return p;
}

// A pencil, for the name field.
Picture pencil() {
    const int s = 64;
    Picture p(s, s);
    p.fill(segment({16, 48}, {46, 18}, 7), rgb(0xffffff));
    p.fill(polygon({{9, 55}, {11, 43}, {21, 53}}), rgb(0xffffff));
    p.fill(segment({44, 20}, {50, 14}, 7.5), rgb(0xffffff, 0.75));
    return p;
}

Picture sharkIcon() {
    return sharkPicture(kSharkColours);
}
// Two layers to tint: the skin (white, fins a little darker) and the belly with the face.
Picture sharkSkinLayer() {
    Rgba none = rgb(0, 0);
    return sharkPicture({rgb(0xffffff), rgb(0xc8c8c8), none, none, none, none});
}
Picture sharkBellyLayer() {
    Rgba none = rgb(0, 0);
    return sharkPicture(
        {none, none, rgb(0xffffff), rgb(0x111111), rgb(0x7a1f1f), rgb(0x000000, 0.35)});
}

// The shop's eight characters as the house ads show them: body, fin and belly colours of
// resources/characters/characterN.
Picture houseAdCharacter(int i) {
    static const int colours[8][3] = {
        {0x7f93a8, 0x6d8196, 0xf4f4f0}, {0xe38b3c, 0xc9702a, 0xf7e7d0},
        {0x8c8a7d, 0x77756a, 0xefeee6}, {0x3e4856, 0x313945, 0xc9cdd2},
        {0x2f7fd8, 0x2468b5, 0xf2f6fb}, {0xe8c14a, 0xd19a1f, 0xfff1b8},
        {0xa0a9b3, 0x7e8893, 0xd5dbe1}, {0x2b2222, 0xff6a1f, 0x5a2a1a}};
    const int* c = colours[i];
    return sharkPicture({rgb(c[0]), rgb(c[1]), rgb(c[2]), rgb(0x111111), rgb(0x7a1f1f), rgb(c[1])},
                        512);
}

// ---- Ground and street textures (256 x 256, tileable) ---------------------------

constexpr int kTex = 256;

Picture asphalt() {
    Picture p(kTex, kTex);
    p.fillAll([](V2 q) {
        double n = fbm(q, kTex, 8, 8, 5, 11);
        double grit = hash01(int(q.x), int(q.y), 12);
        double v = 0.20 + 0.10 * n + (grit > 0.93 ? 0.10 : 0) - (grit < 0.04 ? 0.05 : 0);
        return Rgba{v, v, v * 1.04, 1};
    });
    return p;
}

Picture grass() {
    Picture p(kTex, kTex);
    p.fillAll([](V2 q) {
        double patches = fbm(q, kTex, 4, 4, 3, 21);
        double blades = fbm(q, kTex, 64, 8, 2, 22);  // narrow and tall: upright blades
        double speck = hash01(int(q.x), int(q.y), 23);
        double light = 0.75 + 0.35 * patches + 0.25 * (blades - 0.5) + (speck > 0.97 ? 0.15 : 0);
        return shade(rgb(0x4f9a2f), light);
    });
    return p;
}

// Four floors of four windows per tile; some are lit.
Picture buildingWindows() {
    Picture p(kTex, kTex);
    p.fillAll([](V2 q) {
        double n = fbm(q, kTex, 16, 16, 3, 31);
        return shade(rgb(0xb9ad9c), 0.9 + 0.2 * n);
    });
    const int cell = kTex / 4;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            V2 c{cell * (col + 0.5), cell * (row + 0.45)};
            bool lit = hash01(col, row, 32) > 0.62;
            Rgba glassTop = lit ? rgb(0xfff3b0) : rgb(0x8fb8d8);
            Rgba glassBottom = lit ? rgb(0xf2c94c) : rgb(0x3d6e96);
            p.fill(box({c.x, c.y + 2}, {20, 24}, 2), rgb(0x6f665a));  // recess shadow
            p.fill(box(c, {18, 22}, 1.5), vertical(glassTop, glassBottom, c.y - 22, c.y + 22));
            p.fill(box(c, {1.5, 22}), rgb(0xe8e2d6));                // mullion
            p.fill(box({c.x, c.y - 4}, {18, 1.5}), rgb(0xe8e2d6));   // transom
            p.fill(box({c.x, c.y + 25}, {22, 2.5}), rgb(0xd9d1c3));  // sill
        }
    return p;
}

}  // namespace

const char* const gen::kName = "gen_pictures";

void gen::generate(const std::filesystem::path& assets) {
    auto res = assets / "resources";

    struct Item {
        std::string path;
        std::function<Picture()> make;
        std::vector<int> border = {};  // left, right, top, bottom: drawn nine-sliced
    };
    std::vector<Item> items = {
        {"Flags/iconPlayer", playerBadge},
        {"ui/button_round", roundButton},
        {"ui/panel_rounded", roundedPanel, {20, 20, 20, 20}},
        {"ui/button_pill", pillButton, {60, 60, 48, 48}},
        {"ui/title", titleArt},
        {"ui/splash_backdrop", splashBackdrop},
        {"ui/sound_on", [] { return speaker(true); }},
        {"ui/sound_off", [] { return speaker(false); }},
        {"ui/pencil", pencil},
        {"ui/circle", disc},
        {"ui/healthbar_frame", healthFrame},
        {"ui/bar_fill", barFill},
        {"ui/coin", coinIcon},
        {"ui/star", starIcon},
        {"ui/pause", pauseIcon},
        {"ui/lock", lockIcon},
        {"ui/hit_vignette", hitVignette},
        {"ui/shark", sharkIcon},
        {"ui/shark_skin", sharkSkinLayer},
        {"ui/shark_belly", sharkBellyLayer},
        {"textures/asphalt", asphalt},
        {"textures/grass", grass},
        {"textures/building_windows", buildingWindows},
    };
    for (int i = 0; i < 10; ++i)
        items.push_back({"Flags/" + std::to_string(i), [i] { return flag(i); }});
    for (int i = 0; i < 8; ++i)
        items.push_back({"ads/character" + std::to_string(i), [i] { return houseAdCharacter(i); }});
    // The reminder's icons: a white silhouette for the status bar, the shark in colour.
    items.push_back({"notifications/icon_small", [] {
                         Rgba w = rgb(0xffffff);
                         return sharkPicture({w, w, w, rgb(0x111111), rgb(0x7a1f1f), w}, 48);
                     }});
    items.push_back({"notifications/icon_large", [] { return sharkPicture(kSharkColours, 192); }});

    // The browser page's icons, served beside the page and left out of its data file.
    for (int s : {192, 512}) {
        items.push_back({"../web/icon-" + std::to_string(s), [s] { return homeIcon(s, false); }});
        items.push_back(
            {"../web/icon-maskable-" + std::to_string(s), [s] { return homeIcon(s, true); }});
    }
    items.push_back({"../web/apple-touch-icon", [] { return homeIcon(180, true); }});
    items.push_back({"../web/favicon", [] { return homeIcon(48, false); }});

    // stb's deflate is deterministic; its default level is all we need.
    for (auto& item : items) {
        auto file = (res / (item.path + ".png")).lexically_normal();
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec || !item.make().save(file))
            throw std::runtime_error("cannot write " + file.string());
        std::printf("%s\n", file.string().c_str());
        if (!item.border.empty()) {
            auto slice = res / (item.path + ".slice.json");
            std::FILE* f = std::fopen(slice.string().c_str(), "w");
            bool written = f && std::fprintf(f, "{\"border\": [%d, %d, %d, %d]}\n", item.border[0],
                                             item.border[1], item.border[2], item.border[3]) >= 0;
            if (f && std::fclose(f) != 0) written = false;
            if (!written) throw std::runtime_error("cannot write " + slice.string());
        }
    }
}
