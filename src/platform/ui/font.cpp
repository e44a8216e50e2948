/*
 * Turns UI text into textured quads and caches each stage. layout splits text at newlines, has the
 * shaper draw each line at a stepped raster size, packs the pixels into atlas pages and scales the
 * quads to the exact size; lineWidth and fit need widths alone and touch no page. Slots and
 * layouts remember the generation of the page they drew from, so starting a page over makes them
 * stale without a search. The tick that endFrame advances ages cache entries and pages alike.
 * Layouts hold raw pointers to shaped lines, so a shaped line must not be dropped before the
 * layouts that use it.
 */
#include "platform/ui/font.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/ui/text_segment.hpp"
#include "platform/ui/text_shaper.hpp"

namespace chomp {

namespace {
constexpr int kPageSize = 1024;
constexpr size_t kMaxTextPages = 8, kMaxColourPages = 2;
constexpr int kMaxRaster = 160;
constexpr uint64_t kKeep = 600;  // frames a cached line, layout or fit outlives its last use

// Lines are drawn at a few sizes only (exact below 24 px, then in steps), so that a growing
// tween or many label sizes do not fill the atlas; quads scale to the exact size.
int rasterSize(float px) {
    // Sizes from 25 to 48 step by 2 and larger ones by 4: 27 becomes 28, 49 falls to 48, 50 rises
    // to 52, and 200 is clamped to 160. Callers multiply by px / raster to return to the asked
    // size.
    int r = int(std::lround(px));
    if (r > 48)
        r = (r + 2) / 4 * 4;
    else if (r > 24)
        r = (r + 1) / 2 * 2;
    return std::clamp(r, 1, kMaxRaster);
}

// Appends the raw bytes of a value, so sizes that differ in a single bit get separate entries. T
// must be plain data without padding.
template <class T>
void appendBytes(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}
}  // namespace

// One line at one raster size and weight. Layouts may keep pointers to these entries because an
// unordered_map leaves its elements in place as it grows.
struct FontSet::Shaped {
    ShapedLine line;  // without pixels
    bool measured = false;
    std::unordered_map<int, Image> images;  // by outline width in quarter pixels
    uint64_t used = 0;
};

// One atlas page, filled shelf by shelf: x and y are where the next image goes, shelfH is the
// tallest image on the current shelf. generation starts at 1, so a default Slot, which has 0,
// counts as stale.
struct FontSet::Page {
    PicturePtr picture;
    bool colour = false;
    int x = 1, y = 1, shelfH = 0;
    uint64_t generation = 1;
    uint64_t used = 0;
};

FontSet::FontSet() : shaper_(makeTextShaper()) {}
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
    // Only regular files: opening a FIFO put where a font should be would wait for ever.
    auto isFile = [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::is_regular_file(p, ec);
    };
    for (auto& f : files) {
        if (!isFile(f)) continue;
        // The bold face is looked for beside the regular one: DejaVuSans.ttf gives
        // DejaVuSans-Bold.ttf. Without such a file, or without .ttf in the name, the shaper gets
        // an empty bold path.
        std::string boldFile = f;
        auto dot = boldFile.rfind(".ttf");
        if (dot != std::string::npos) boldFile.insert(dot, "-Bold");
        if (boldFile == f || !isFile(boldFile)) boldFile.clear();
        if (!shaper_->load(f, boldFile)) continue;
        path_ = f;
        forgetAll();
        return true;
    }
    return false;
}

FontSet::Metrics FontSet::metrics(bool bold, float px) const {
    auto m = shaper_->metrics(bold, px);
    return {m.ascent, m.descent, m.lineHeight};
}

// Empties the caches and lets pages be packed from the start again, keeping their memory. The
// raised generation makes slots held from before fail fresh. References handed out earlier by
// shaped, layout or fit dangle afterwards.
void FontSet::forgetAll() {
    shaped_.clear();
    layouts_.clear();
    fits_.clear();
    for (Page& p : pages_) {
        ++p.generation;
        ++p.picture->rewrites;
        p.x = p.y = 1;
        p.shelfH = 0;
    }
}

void FontSet::checkEpoch() {
    uint64_t e = shaper_->epoch();
    if (e == epoch_) return;
    epoch_ = e;
    forgetAll();
}

// Finds or makes the entry of a line. What follows the text in the key has a fixed length, so
// different requests cannot collide even if the text holds a zero byte. With measure false a new
// entry comes back unmeasured, and image must fill it in before its width or carets are read.
FontSet::Shaped& FontSet::shaped(std::string_view line, bool bold, int raster, bool measure) {
    std::string key(line);
    key.push_back('\0');
    appendBytes(key, raster);
    key.push_back(bold ? 'b' : 'r');
    Shaped& s = shaped_[key];
    if (measure && !s.measured) {
        shaper_->shape(line, bold, raster, 0, false, s.line);
        s.measured = true;
    }
    s.used = tick_;
    return s;
}

float FontSet::lineWidth(std::string_view line, bool bold, float px) {
    checkEpoch();
    // For 27 px the width measured at raster 28 is multiplied by 27 / 28, so sizes that round to
    // one raster size share one shaping.
    int r = rasterSize(px);
    return shaped(line, bold, r).line.width * px / float(r);
}

bool FontSet::fresh(const Slot& s) const {
    return s.page < pages_.size() && pages_[s.page].generation == s.generation;
}

// Reserves w by h pixels: first on a page of the right kind with room, then on a new page while
// the limit allows, then on the page used longest ago. Neither side may exceed 1022, or even an
// empty page cannot hold it; image stays within 1020.
FontSet::Slot FontSet::place(bool colour, int w, int h) {
    auto fits = [&](Page& p, Slot& out) {
        if (p.colour != colour) return false;
        // An image too wide for the rest of the shelf opens a new shelf below the tallest one so
        // far. The current shelf can still grow, as nothing lies under it yet. One pixel stays
        // free between neighbours: after an image 100 wide at x 1, the next starts at 102.
        if (p.x + w + 1 > kPageSize) {
            p.y += p.shelfH + 1;
            p.x = 1;
            p.shelfH = 0;
        }
        if (p.y + h + 1 > kPageSize) return false;
        out.x = p.x;
        out.y = p.y;
        p.x += w + 1;
        p.shelfH = std::max(p.shelfH, h);
        return true;
    };
    Slot s;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (fits(pages_[i], s)) {
            s.page = i;
            s.generation = pages_[i].generation;
            return s;
        }
    // oldest equal to pages_.size() means no page of this kind was seen. Both limits are above
    // zero, so the recycling branch below is reached with a real index.
    size_t ofKind = 0, oldest = pages_.size();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].colour == colour) {
            ++ofKind;
            if (oldest == pages_.size() || pages_[i].used < pages_[oldest].used) oldest = i;
        }
    if (ofKind < (colour ? kMaxColourPages : kMaxTextPages)) {
        Page p;
        p.picture = std::make_shared<Picture>();
        p.picture->width = p.picture->height = kPageSize;
        p.picture->coverage = !colour;
        p.picture->rgba.assign(size_t(kPageSize) * kPageSize * 4, 0);
        p.colour = colour;
        pages_.push_back(std::move(p));
        oldest = pages_.size() - 1;
    } else {
        // Every page is full: the one used longest ago starts over. What was drawn from it
        // this frame may show wrong pixels for one frame; the next draws it anew.
        Page& p = pages_[oldest];
        ++p.generation;
        ++p.picture->rewrites;
        p.x = p.y = 1;
        p.shelfH = 0;
        std::fill(p.picture->rgba.begin(), p.picture->rgba.end(), 0);
    }
    Page& p = pages_[oldest];
    fits(p, s);
    s.page = oldest;
    s.generation = p.generation;
    return s;
}

const FontSet::Image& FontSet::image(Shaped& s, std::string_view line, bool bold, int raster,
                                     int quarters) {
    Image& img = s.images[quarters];
    if (img.w > 0 && fresh(img.fill) && (!img.hasColour || fresh(img.colour))) return img;
    img = Image{};
    ShapedLine px;
    shaper_->shape(line, bold, raster, quarters, true, px);
    // Must come before the shrinking below, which overwrites px: these measurements belong to the
    // asked raster size.
    if (!s.measured) {  // laid out before it was measured: one shaping serves both
        s.line.width = px.width;
        s.line.rtl = px.rtl;
        s.line.bounds = px.bounds;
        s.line.carets = px.carets;
        s.measured = true;
    }
    // Wider or taller than a page: drawn smaller, the quad stretched back.
    const int room = kPageSize - 4;
    for (int r = raster; (px.w > room || px.h > room) && r > 1;) {
        int smaller =
            std::max(1, int(float(r) * float(room) / float(std::max(px.w, px.h)) * 0.95f));
        r = smaller;
        int q = quarters > 0
                    ? std::max(1, int(std::lround(float(quarters) * float(r) / float(raster))))
                    : 0;
        shaper_->shape(line, bold, r, q, true, px);
        img.scale = float(raster) / float(r);
    }
    // Neither forgetAll nor takeMissing clears warned_, so a code point is reported once in the
    // life of this FontSet.
    for (char32_t cp : px.missing)
        if (warned_.insert(cp).second) missing_.push_back(cp);
    // With nothing to draw, or a line still too large at raster 1, w stays 0: layout adds no quad
    // but keeps the line's width and carets.
    if (px.w <= 0 || px.h <= 0 || px.w > room || px.h > room) return img;
    img.left = px.left;
    img.top = px.top;
    img.w = px.w;
    img.h = px.h;
    img.fill = place(false, px.w, px.h);
    Picture& fillPic = *pages_[img.fill.page].picture;
    for (int row = 0; row < px.h; ++row) {
        const size_t src = size_t(row) * size_t(px.w);
        uint8_t* d = &fillPic.rgba[(size_t(img.fill.y + row) * kPageSize + size_t(img.fill.x)) * 4];
        const uint8_t* o = px.outline.empty() ? nullptr : &px.outline[src * 2];
        for (int col = 0; col < px.w; ++col, d += 4) {
            d[0] = px.fill[src + size_t(col)];
            d[1] = o ? o[col * 2] : 0;
            d[2] = o ? o[col * 2 + 1] : 0;
            d[3] = 255;
        }
    }
    ++fillPic.version;
    if (!px.colour.empty()) {
        img.hasColour = true;
        // Colour pages are recycled apart from text pages, so this cannot take away the fill slot
        // just placed.
        img.colour = place(true, px.w, px.h);
        Picture& c = *pages_[img.colour.page].picture;
        for (int row = 0; row < px.h; ++row)
            std::memcpy(
                &c.rgba[(size_t(img.colour.y + row) * kPageSize + size_t(img.colour.x)) * 4],
                &px.colour[size_t(row) * size_t(px.w) * 4], size_t(px.w) * 4);
        ++c.version;
    }
    return img;
}

const FontSet::Layout& FontSet::layout(std::string_view text, bool bold, float px,
                                       float outlinePx) {
    checkEpoch();
    std::string key(text);
    key.push_back('\0');
    appendBytes(key, px);
    appendBytes(key, outlinePx);
    key.push_back(bold ? 'b' : 'r');
    Layout& l = layouts_[key];
    l.used = tick_;
    bool valid = l.built;
    // pages_ does not shrink, so stored indexes need no range check. A layout without quads lists
    // no pages and stays valid.
    for (auto& [page, gen] : l.pages) valid = valid && pages_[page].generation == gen;
    if (valid) {
        for (auto& [page, gen] : l.pages) pages_[page].used = tick_;
        // Keeps shaped lines as recent as the layouts pointing at them; otherwise endFrame could
        // erase a line whose address is still held here.
        for (Shaped* s : l.shaped) s->used = tick_;
        return l;
    }
    l = Layout{};
    l.used = tick_;
    const int r = rasterSize(px);
    // At 27 px, r is 28 and an outline of 2 px becomes 2 * 28 / 27 * 4 = 8.3, so 8 quarters. The
    // lower bound of 1 keeps a very thin outline from rounding away.
    const float k = px / float(r);
    // Outlines are kept in quarter pixels of the raster size, up to 24 pixels wide.
    const int quarters =
        outlinePx > 0 ? std::clamp(int(std::lround(outlinePx * float(r) / px * 4)), 1, 96) : 0;
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        // Left unmeasured, since image shapes the line with its pixels and takes the measurements
        // from that. s.line may be read only after image has run.
        Shaped& s = shaped(line, bold, r, false);
        const Image& img = image(s, line, bold, r, quarters);
        l.shaped.push_back(&s);
        Line out;
        out.width = s.line.width * k;
        out.rtl = s.line.rtl;
        out.bounds = s.line.bounds;
        for (float c : s.line.carets) out.carets.push_back(c * k);
        if (img.w > 0) {
            float kk = k * img.scale;
            // The image's top counts downwards from the baseline, quads upwards: top -20 and h 26
            // give y from -6 to 20. p0 is the bottom left corner, while uv0 is the top left of the
            // picture part.
            Vec2 p0 = Vec2(float(img.left), float(-(img.top + img.h))) * kk;
            Vec2 p1 = Vec2(float(img.left + img.w), float(-img.top)) * kk;
            auto quad = [&](const Slot& slot) {
                Page& page = pages_[slot.page];
                page.used = tick_;
                l.pages.emplace_back(slot.page, slot.generation);
                Vec2 uv0 = Vec2(float(slot.x), float(slot.y)) / float(kPageSize);
                Vec2 uv1 = Vec2(float(slot.x + img.w), float(slot.y + img.h)) / float(kPageSize);
                out.quads.push_back({p0, p1, uv0, uv1, page.picture});
            };
            quad(img.fill);
            if (img.hasColour) quad(img.colour);
        }
        l.lines.push_back(std::move(out));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    l.built = true;
    return l;
}

const FontSet::Fitted& FontSet::fit(std::string_view text, bool bold, float px, float width,
                                    float minScale) {
    checkEpoch();
    std::string key(text);
    key.push_back('\0');
    appendBytes(key, px);
    appendBytes(key, width);
    appendBytes(key, minScale);
    key.push_back(bold ? 'b' : 'r');
    auto [it, added] = fits_.try_emplace(std::move(key));
    Fitted& f = it->second;
    f.used = tick_;
    // A fit refers to no atlas pixels, so a hit needs no generation check.
    if (!added) return f;
    f.text = std::string(text);
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    float widest = 0;
    for (auto line : lines) widest = std::max(widest, lineWidth(line, bold, px));
    // A width of zero or less sets no limit: the text comes back whole at scale 1.
    if (widest <= width || width <= 0) return f;
    // With width 100 and minScale 0.6, a widest line of 125 gives scale 0.8 and is done. One of
    // 200 would need 0.5, so scale stays at 0.6 and the lines are cut.
    f.scale = std::max(width / widest, minScale);
    if (width / widest >= minScale) return f;
    // Still too wide at the smallest readable size: each line too long keeps the most
    // clusters that fit with an ellipsis after them.
    const float small = px * f.scale;
    const std::string ellipsis = "\xE2\x80\xA6";
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (i) out += '\n';
        if (lineWidth(line, bold, small) <= width) {
            out += line;
            continue;
        }
        auto b = graphemes::bounds(line);
        auto cut = [&](size_t n) {
            std::string s(line.substr(0, b[n]));
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s + ellipsis;
        };
        // Binary search for the most clusters kept, taking width to grow with their number. mid
        // rounds up so that lo = mid makes progress. With four clusters it tries 2 first; if that
        // fits and 3 does not, it ends at 2. cut(0), the ellipsis alone, is accepted unmeasured.
        size_t lo = 0, hi = b.size() - 1;
        while (lo < hi) {
            size_t mid = (lo + hi + 1) / 2;
            if (lineWidth(cut(mid), bold, small) <= width)
                lo = mid;
            else
                hi = mid - 1;
        }
        out += cut(lo);
        f.cut = true;
    }
    f.text = std::move(out);
    return f;
}

size_t FontSet::pageCount() const {
    return pages_.size();
}

std::vector<char32_t> FontSet::takeMissing() {
    return std::exchange(missing_, {});
}

void FontSet::endFrame() {
    // Pruning runs once in 600 ticks, so an entry goes 601 to 1200 ticks after its last use: one
    // last used at tick 0 survives the pass at 600 and is dropped at 1200.
    if (++tick_ % kKeep != 0) return;
    auto prune = [&](auto& map) {
        for (auto it = map.begin(); it != map.end();)
            it = tick_ - it->second.used > kKeep ? map.erase(it) : std::next(it);
    };
    // Layouts go before the shaped lines they point to.
    prune(layouts_);
    prune(fits_);
    prune(shaped_);
}

}  // namespace chomp
