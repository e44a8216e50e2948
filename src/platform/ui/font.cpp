#include "platform/ui/font.hpp"
#include "platform/core/files.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/ui/utf8.hpp"

namespace chomp {

namespace {
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 256;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kMaxRaster = 160;
constexpr int kCopyStep =
    31;  // the outline's copy count, scaled into a byte (the text shader knows it)

// Glyphs are rasterised at a few sizes only (exact below 24 px, then in steps), so that a
// growing tween or many label sizes do not fill the atlas; quads scale to the exact size.
int rasterSize(float px) {
    int r = int(std::lround(px));
    if (r > 48)
        r = (r + 2) / 4 * 4;
    else if (r > 24)
        r = (r + 1) / 2 * 2;
    return std::clamp(r, 1, kMaxRaster);
}
}  // namespace

struct FontSet::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    bool open(const std::string& file) {
        std::string bytes, why;
        if (readBoundedFile(file, 64 << 20, bytes, why) != FileRead::Ok || bytes.size() < 12)
            return false;
        data.assign(bytes.begin(), bytes.end());
        int off = stbtt_GetFontOffsetForIndex(data.data(), 0);
        if (off < 0 || !stbtt_InitFont(&info, data.data(), off)) return false;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        return true;
    }
    float scale(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }

    // Looking glyphs and kerning up in the font's tables is slow, and labels are laid out
    // every frame: keep what was found.
    int index(char32_t cp) const {
        auto it = indexOf.find(cp);
        if (it != indexOf.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info, int(cp));
        indexOf.emplace(cp, g);
        return g;
    }
    int advanceUnits(int g) const {
        auto it = advanceOf.find(g);
        if (it != advanceOf.end()) return it->second;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, g, &adv, &lsb);
        advanceOf.emplace(g, adv);
        return adv;
    }
    int kernUnits(int a, int b) const {
        uint64_t key = uint64_t(uint32_t(a)) << 32 | uint32_t(b);
        auto it = kernOf.find(key);
        if (it != kernOf.end()) return it->second;
        int k = stbtt_GetGlyphKernAdvance(&info, a, b);
        kernOf.emplace(key, k);
        return k;
    }
    mutable std::unordered_map<char32_t, int> indexOf;
    mutable std::unordered_map<int, int> advanceOf;
    mutable std::unordered_map<uint64_t, int> kernOf;
};

FontSet::FontSet() {
    resetAtlas();
}
FontSet::~FontSet() = default;

std::vector<std::string> FontSet::defaultCandidates(const std::string& assetsDir) {
    std::vector<std::string> out;
    if (!assetsDir.empty()) out.push_back(assetsDir + "/fonts/DejaVuSans.ttf");
    for (const char* p :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
          "/usr/local/share/fonts/DejaVuSans.ttf"})
        out.push_back(p);
    return out;
}

bool FontSet::load(const std::vector<std::string>& files) {
    for (auto& f : files) {
        auto reg = std::make_unique<Face>();
        if (!reg->open(f)) continue;
        std::string boldFile = f;
        auto dot = boldFile.rfind(".ttf");
        if (dot != std::string::npos) boldFile.insert(dot, "-Bold");
        auto bold = std::make_unique<Face>();
        if (boldFile != f && bold->open(boldFile)) bold_ = std::move(bold);
        regular_ = std::move(reg);
        path_ = f;
        return true;
    }
    return false;
}

const FontSet::Face& FontSet::face(bool bold) const {
    return bold && bold_ ? *bold_ : *regular_;
}

FontSet::Metrics FontSet::metrics(bool bold, float px) const {
    const Face& f = face(bold);
    float s = f.scale(px);
    return {f.ascent * s, f.descent * s, (f.ascent - f.descent + f.lineGap) * s};
}

float FontSet::advance(bool bold, float px, char32_t prev, char32_t cp) const {
    const Face& f = face(bold);
    int g = f.index(cp);
    float a = float(f.advanceUnits(g));
    if (prev) a += float(f.kernUnits(f.index(prev), g));
    return a * f.scale(px);
}

float FontSet::kern(bool bold, float px, char32_t a, char32_t b) const {
    const Face& f = face(bold);
    return float(f.kernUnits(f.index(a), f.index(b))) * f.scale(px);
}

float FontSet::lineWidth(std::string_view line, bool bold, float px) const {
    float w = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
        auto d = utf8::decode(line, i);
        i += d.len;
        w += advance(bold, px, prev, d.cp);
        prev = d.cp;
    }
    return w;
}

void FontSet::resetAtlas() {
    if (!atlas_) atlas_ = std::make_shared<Picture>();
    atlas_->width = kAtlasWidth;
    atlas_->height = kAtlasStartHeight;
    atlas_->coverage = true;
    atlas_->rgba.assign(size_t(kAtlasWidth) * kAtlasStartHeight * 4, 0);
    ++atlas_->version;
    ++generation_;
    glyphs_.clear();
    shelfX_ = 1;
    shelfY_ = 1;
    shelfH_ = 0;
}

bool FontSet::place(int w, int h, int& x, int& y) {
    if (w + 2 > kAtlasWidth) return false;
    if (shelfX_ + w + 1 > kAtlasWidth) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    while (shelfY_ + h + 1 > atlas_->height) {
        if (atlas_->height >= kAtlasMaxHeight) return false;
        // Growing only adds rows at the bottom: glyphs already placed keep their pixels.
        atlas_->height = std::min(kAtlasMaxHeight, atlas_->height * 2);
        atlas_->rgba.resize(size_t(kAtlasWidth) * atlas_->height * 4, 0);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// The outline is what the glyph's coverage covers when shifted by the outline's width in
// eight directions, the copies laid over one another.
static std::vector<unsigned char> outlineCoverage(const std::vector<unsigned char>& fill, int w,
                                                  int h, int pad, float width) {
    const int W = w + 2 * pad, H = h + 2 * pad;
    auto at = [&](int x, int y) -> float {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : float(fill[size_t(y) * w + x]) / 255;
    };
    auto sample = [&](float x, float y) {
        float fx = std::floor(x), fy = std::floor(y);
        float tx = x - fx, ty = y - fy;
        int ix = int(fx), iy = int(fy);
        return (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
               (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
    };
    const float d = width, e = width * 0.7071f;
    const Vec2 shifts[8] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
    // Two bytes a pixel: how many copies cover it (k) and, as if each covered it alike, by
    // how much (c), so that k copies of c stacked give the union; a see-through outline then
    // darkens where copies overlap, as stacked copies do.
    std::vector<unsigned char> out(size_t(W) * H * 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float clear = 1;
            int k = 0;
            for (const Vec2& s : shifts) {
                float c = sample(float(x - pad) - s.x, float(y - pad) - s.y);
                clear *= 1 - c;
                k += c > 1.0f / 255;
            }
            float each = k ? 1 - std::pow(std::max(clear, 0.0f), 1.0f / float(k)) : 0;
            unsigned char* o = &out[(size_t(y) * W + x) * 2];
            o[0] = (unsigned char)std::lround(each * 255);
            o[1] = (unsigned char)(k * kCopyStep);
        }
    return out;
}

void FontSet::writeCoverage(const Entry& e, const std::vector<unsigned char>& fill,
                            const std::vector<unsigned char>& outline) {
    // Red: the glyph; green and blue: its outline (none for plain text); alpha stays opaque.
    for (int row = 0; row < e.h; ++row)
        for (int col = 0; col < e.w; ++col) {
            uint8_t* px = &atlas_->rgba[(size_t(e.y + row) * kAtlasWidth + e.x + col) * 4];
            px[0] = fill[size_t(row) * e.w + col];
            if (!outline.empty()) {
                px[1] = outline[(size_t(row) * e.w + col) * 2];
                px[2] = outline[(size_t(row) * e.w + col) * 2 + 1];
            }
            px[3] = 255;
        }
    ++atlas_->version;
}

bool FontSet::rasterise(const Face& f, int r, int quarters, char32_t cp, Entry& e) {
    e.raster = r;
    int g = stbtt_FindGlyphIndex(&f.info, int(cp));
    float s = f.scale(float(r));
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&f.info, g, s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return true;  // no pixels: a space
    float width = float(quarters) / 4;
    int pad = quarters > 0 ? int(std::ceil(width)) + 1 : 0;
    e.w = w + 2 * pad;
    e.h = h + 2 * pad;
    e.ix0 = x0 - pad;
    e.iy0 = y0 - pad;
    if (!place(e.w, e.h, e.x, e.y)) {
        // Full: start over. Labels drawn earlier this frame may show wrong glyphs for one
        // frame; the next frame rasterises what it needs again.
        resetAtlas();
        if (!place(e.w, e.h, e.x, e.y)) return false;
    }
    std::vector<unsigned char> bmp(size_t(w) * h);
    stbtt_MakeGlyphBitmap(&f.info, bmp.data(), w, h, w, s, s, g);
    std::vector<unsigned char> fill, outline;
    if (pad > 0) {
        fill.assign(size_t(e.w) * e.h, 0);
        for (int row = 0; row < h; ++row)
            std::copy_n(&bmp[size_t(row) * w], w, &fill[size_t(row + pad) * e.w + pad]);
        outline = outlineCoverage(bmp, w, h, pad, width);
    } else {
        fill = std::move(bmp);
    }
    writeCoverage(e, fill, outline);
    e.pixels = true;
    return true;
}

bool FontSet::glyph(bool bold, float px, char32_t cp, Quad& out, float outlinePx) {
    int r = rasterSize(px);
    bool isBold = bold && bold_;
    // Outlines are kept in quarter pixels of the raster size, up to 24 pixels wide.
    int quarters =
        outlinePx > 0 ? std::clamp(int(std::lround(outlinePx * float(r) / px * 4)), 1, 96) : 0;
    uint64_t key =
        uint64_t(quarters) << 48 | uint64_t(isBold) << 40 | uint64_t(r) << 32 | uint64_t(cp);
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) {
        Entry e;
        if (!rasterise(face(bold), r, quarters, cp, e)) return false;
        it = glyphs_.emplace(key, e).first;
    }
    const Entry& e = it->second;
    if (!e.pixels) return false;
    float k = px / float(e.raster);
    out.p0 = Vec2(float(e.ix0), float(-(e.iy0 + e.h))) * k;
    out.p1 = Vec2(float(e.ix0 + e.w), float(-e.iy0)) * k;
    out.uv0 = Vec2(float(e.x), float(e.y));
    out.uv1 = Vec2(float(e.x + e.w), float(e.y + e.h));
    return true;
}

const FontSet::Layout& FontSet::layout(std::string_view text, bool bold, float px,
                                       float outlinePx) {
    std::string key(text);
    key.push_back('\0');
    for (float f : {px, outlinePx}) key.append(reinterpret_cast<const char*>(&f), sizeof f);
    key.push_back(bold ? 'b' : 'r');
    Layout& l = layouts_[key];
    l.used = tick_;
    if (l.generation == generation_ && !l.widths.empty()) return l;
    const uint64_t generation = generation_;  // an atlas reset midway leaves the layout stale
    l.glyphs.clear();
    l.lineEnds.clear();
    l.widths.clear();
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        // Each glyph starts where the previous one's advance ends, kerned against it.
        float pen = 0;
        char32_t prev = 0;
        for (size_t i = 0; i < line.size();) {
            auto d = utf8::decode(line, i);
            i += d.len;
            if (prev) pen += kern(bold, px, prev, d.cp);
            Quad q;
            if (glyph(bold, px, d.cp, q, outlinePx)) {
                Vec2 o(std::round(pen), 0);
                l.glyphs.push_back({o + q.p0, o + q.p1, q.uv0, q.uv1});
            }
            pen += advance(bold, px, 0, d.cp);
            prev = d.cp;
        }
        l.lineEnds.push_back(l.glyphs.size());
        l.widths.push_back(lineWidth(line, bold, px));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    l.generation = generation;
    return l;
}

void FontSet::endFrame() {
    constexpr uint64_t kKeep = 600;
    if (++tick_ % kKeep != 0) return;
    for (auto it = layouts_.begin(); it != layouts_.end();)
        it = tick_ - it->second.used > kKeep ? layouts_.erase(it) : std::next(it);
}

}  // namespace chomp
