#include "platform/ui/font.hpp"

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
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        if (!in) return false;
        std::streamoff size = in.tellg();
        if (size < 12 || size > (64 << 20)) return false;
        data.resize(size_t(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(data.data()), size)) return false;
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
    atlas_->rgba.assign(size_t(kAtlasWidth) * kAtlasStartHeight * 4, 0);
    // White everywhere, coverage in alpha: the vertex colour tints it.
    for (size_t i = 0; i < atlas_->rgba.size(); i += 4)
        atlas_->rgba[i] = atlas_->rgba[i + 1] = atlas_->rgba[i + 2] = 255;
    ++atlas_->version;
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
        int old = atlas_->height;
        atlas_->height = std::min(kAtlasMaxHeight, old * 2);
        atlas_->rgba.resize(size_t(kAtlasWidth) * atlas_->height * 4, 0);
        for (size_t i = size_t(kAtlasWidth) * old * 4; i < atlas_->rgba.size(); i += 4)
            atlas_->rgba[i] = atlas_->rgba[i + 1] = atlas_->rgba[i + 2] = 255;
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

bool FontSet::glyph(bool bold, float px, char32_t cp, Quad& out) {
    int r = rasterSize(px);
    bool isBold = bold && bold_;
    uint64_t key = uint64_t(isBold) << 40 | uint64_t(r) << 32 | uint64_t(cp);
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) {
        const Face& f = face(bold);
        Entry e;
        e.raster = r;
        int g = stbtt_FindGlyphIndex(&f.info, int(cp));
        float s = f.scale(float(r));
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&f.info, g, s, s, &x0, &y0, &x1, &y1);
        e.w = x1 - x0;
        e.h = y1 - y0;
        e.ix0 = x0;
        e.iy0 = y0;
        if (e.w > 0 && e.h > 0) {
            if (!place(e.w, e.h, e.x, e.y)) {
                // Full: start over. Labels drawn earlier this frame may show wrong glyphs
                // for one frame; the next frame rasterises what it needs again.
                resetAtlas();
                if (!place(e.w, e.h, e.x, e.y)) return false;
            }
            std::vector<unsigned char> bmp(size_t(e.w) * e.h);
            stbtt_MakeGlyphBitmap(&f.info, bmp.data(), e.w, e.h, e.w, s, s, g);
            for (int row = 0; row < e.h; ++row)
                for (int col = 0; col < e.w; ++col)
                    atlas_->rgba[(size_t(e.y + row) * kAtlasWidth + e.x + col) * 4 + 3] =
                        bmp[size_t(row) * e.w + col];
            ++atlas_->version;
            e.pixels = true;
        }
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

}  // namespace chomp
