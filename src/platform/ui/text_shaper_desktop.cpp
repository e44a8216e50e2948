// The desktop's text stack: HarfBuzz shapes runs of one font, script and direction; ICU's
// bidi gives the directions and the runs' visual order; FreeType draws the glyphs; fontconfig
// finds a fallback font for what the game's font lacks (Noto's scripts, CJK, colour emoji).
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/ui/text_segment.hpp"
#include "platform/ui/text_shaper.hpp"
#include "platform/ui/utf8.hpp"

namespace chomp {

namespace {

// Turns one line into caret positions and, on request, pixels. A call to shape cleans and decodes
// the line, gives each code point a bidi level, a font and a script, cuts the line into runs where
// these change, and shapes the runs from left to right with one running pen. Carets come from the
// placed glyphs, and the image from glyph pictures cached by font, size and outline width.
// Fallback fonts are opened on demand and referred to by index. The calls share one buffer, one
// bidi object and each font's current size, so they must not overlap, and load must succeed before
// anything else is asked.
constexpr size_t kMaxGlyphImages = 20000;

// One opened face with its HarfBuzz counterpart. Both are released here, so a Font has to go
// before the FreeType library does. The size is state shared by shaping and drawing: whoever uses
// the face calls setSize first, since the last user may have left another size.
struct Font {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    bool colour = false;  // bitmap glyphs of their own colour (emoji)
    bool bold = false;    // asked of fontconfig for bold text
    int px = 0;
    float scale = 1;  // a bitmap font's strike pixels to the wanted ones
    ~Font() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
    bool has(char32_t cp) const { return FT_Get_Char_Index(face, FT_ULong(cp)) != 0; }
    // HarfBuzz and the glyph loader are given the same flags, so the advances that place glyphs
    // belong to the same unhinted or colour glyphs that are drawn.
    int loadFlags() const { return colour ? FT_LOAD_COLOR : FT_LOAD_NO_HINTING; }
    void setSize(int want) {
        if (want == px) return;
        px = want;
        if (FT_IS_SCALABLE(face)) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(want));
            scale = 1;
        } else if (face->num_fixed_sizes > 0) {
            // Sizes of strikes are in 1/64 pixel, hence the 64s. The choice ends at the smallest
            // strike that is at least the wanted size, or at the largest when none reaches it.
            // With strikes of 16, 32 and 64 and 24 wanted, 16 gives way to 32, and 64 is refused
            // because 32 already suffices.
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i) {
                int have = face->available_sizes[best].y_ppem,
                    cand = face->available_sizes[i].y_ppem;
                if ((have < want * 64 && cand > have) || (cand >= want * 64 && cand < have))
                    best = i;
            }
            FT_Select_Size(face, best);
            // A strike of 96 pixels serving a wanted 24 gives 0.25, which shape applies to
            // advances and offsets and glyph applies to the picture.
            scale = float(want) / (float(face->available_sizes[best].y_ppem) / 64);
        }
        // HarfBuzz keeps its own copy of the face's scale, so without this call it would go on
        // shaping at the former size.
        hb_ft_font_changed(hb);
    }
};

// A cached picture of one glyph, placed relative to the pen with y down. A zero width or height
// means there is nothing to draw, as for a space or a glyph that failed to load.
struct GlyphImage {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<uint8_t> fill, outline, rgba;
};

// Whether cp belongs with the code point before it and should share its font: marks, joiners,
// variation selectors, skin tones, tag characters, whatever follows a zero width joiner, and a
// regional indicator after another one. Splitting these over two fonts would put them in separate
// runs, where they could not combine.
bool isGlue(char32_t cp, char32_t before) {
    int8_t t = u_charType(UChar32(cp));
    return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK ||
           cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F) ||
           (cp >= 0xE0100 && cp <= 0xE01EF) || before == 0x200D ||
           (cp >= 0x1F1E6 && cp <= 0x1F1FF && before >= 0x1F1E6 && before <= 0x1F1FF);
}

// Code points that need no visible glyph. A font lacking one is neither a reason to change fonts
// within a cluster nor to draw the missing box.
bool ignorable(char32_t cp) {
    return u_hasBinaryProperty(UChar32(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || cp == ' ' ||
           cp == 0xA0;
}

// A code point drawn as an emoji picture: one that is one by default, or one asked to be by
// the variation selector after it (a keycap's digit, a heart).
bool wantsEmoji(const std::vector<char32_t>& cps, size_t k) {
    // The property holds for pictures such as U+1F600 but not for a digit or U+2764, which count
    // only when U+FE0F comes next.
    if (u_hasBinaryProperty(UChar32(cps[k]), UCHAR_EMOJI_PRESENTATION)) return true;
    return k + 1 < cps.size() && cps[k + 1] == 0xFE0F;
}

class DesktopShaper final : public TextShaper {
public:
    DesktopShaper() {
        FT_Init_FreeType(&lib_);
        buf_ = hb_buffer_create();
        bidi_ = ubidi_open();
    }
    ~DesktopShaper() override {
        // Order matters: the faces belong to the library, so the fonts must be released while it
        // still exists.
        fonts_.clear();
        if (fc_) FcConfigDestroy(fc_);
        ubidi_close(bidi_);
        hb_buffer_destroy(buf_);
        FT_Done_FreeType(lib_);
    }

    bool load(const std::string& regular, const std::string& bold) override {
        fonts_.clear();
        opened_.clear();
        fallback_.clear();
        glyphs_.clear();
        // The list was just emptied, so the regular face lands at index 0, which the rest of the
        // class takes for granted.
        int r = open(regular, 0, false);
        if (r < 0) return false;
        // Without a bold file, or when it cannot be opened, bold text uses the regular face's
        // index and loading still succeeds.
        boldFont_ = bold.empty() ? r : open(bold, 0, true);
        if (boldFont_ < 0) boldFont_ = r;
        return true;
    }

    Metrics metrics(bool bold, float px) const override {
        FT_Face f = fonts_[bold ? boldFont_ : 0]->face;
        // Font units to pixels: with 1000 units per em and an ascender of 900, 20 pixels give an
        // ascent of 18. No face size is set, so this does not disturb shaping.
        float s = px / float(f->units_per_EM);
        return {float(f->ascender) * s, float(f->descender) * s, float(f->height) * s};
    }

    // Fills out from scratch. An empty line returns early with one boundary and one caret at 0;
    // without pixels, the work stops once widths and carets are known.
    void shape(std::string_view in, bool bold, int px, int quarters, bool pixels,
               ShapedLine& out) override {
        out = ShapedLine{};
        // Glyph images are kept between lines; many sizes and scripts over a long run would
        // keep too many.
        if (glyphs_.size() > kMaxGlyphImages) glyphs_.clear();
        // Control characters are drawn as spaces, bad bytes as U+FFFD.
        const std::string line = utf8::oneLine(in);
        std::vector<char32_t> cps;
        // The byte offset where each code point starts, with the line's length added as a last
        // entry so that a run ending at n still has an end to look up.
        std::vector<uint32_t> at;
        for (size_t i = 0; i < line.size();) {
            auto d = utf8::decode(line, i);
            at.push_back(uint32_t(i));
            cps.push_back(d.cp);
            i += d.len;
        }
        at.push_back(uint32_t(line.size()));
        const size_t n = cps.size();
        for (size_t b : graphemes::bounds(line)) out.bounds.push_back(uint32_t(b));
        out.carets.assign(out.bounds.size(), 0);
        if (n == 0) return;

        // Directions: each code point's embedding level, through ICU's UTF-16.
        std::u16string u16;
        // ICU counts in UTF-16 units while the other arrays count code points. This holds each
        // code point's first unit, which differs from its index after any surrogate pair.
        std::vector<int32_t> unitOf(n);
        for (size_t k = 0; k < n; ++k) {
            unitOf[k] = int32_t(u16.size());
            char32_t cp = cps[k];
            if (cp >= 0x10000) {
                // For U+1F600 the remainder is 0xF600: its upper bits give 0xD83D and its lower
                // ten give 0xDE00.
                u16.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
                u16.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                u16.push_back(char16_t(cp));
            }
        }
        UErrorCode err = U_ZERO_ERROR;
        ubidi_setPara(bidi_, reinterpret_cast<const UChar*>(u16.data()), int32_t(u16.size()),
                      UBIDI_DEFAULT_LTR, nullptr, &err);
        // Level 0 is plain left to right, so if the bidi analysis fails the line is still shaped,
        // in its stored order.
        std::vector<UBiDiLevel> level(n, 0);
        if (U_SUCCESS(err)) {
            out.rtl = ubidi_getParaLevel(bidi_) & 1;
            for (size_t k = 0; k < n; ++k) level[k] = ubidi_getLevelAt(bidi_, unitOf[k]);
        }

        // Fonts and scripts.
        const int primary = bold ? boldFont_ : 0;
        std::vector<int> fontOf(n);
        std::vector<hb_script_t> script(n);
        hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
        for (size_t k = 0; k < n; ++k) {
            char32_t cp = cps[k];
            script[k] = hb_unicode_script(uf, cp);
            // A glued code point stays in its neighbour's font when that font has it or it needs
            // no glyph; otherwise it looks for a font of its own like any other.
            if (k > 0 && isGlue(cp, cps[k - 1]) &&
                (fonts_[size_t(fontOf[k - 1])]->has(cp) || ignorable(cp))) {
                fontOf[k] = fontOf[k - 1];
                continue;
            }
            int f = pick(cp, bold, wantsEmoji(cps, k));
            // With no font at all, the game's font is used and yields glyph 0, which is later
            // recognised as missing.
            fontOf[k] = f < 0 ? primary : f;
        }
        auto weak = [](hb_script_t s) {
            return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
        };
        // Spaces, punctuation and marks have no script of their own and would cut a word into
        // needless runs. This pass gives them the script before them.
        hb_script_t last = HB_SCRIPT_INVALID;
        for (size_t k = 0; k < n; ++k) {
            if (!weak(script[k]))
                last = script[k];
            else if (last != HB_SCRIPT_INVALID)
                script[k] = last;
        }
        // Only weak code points ahead of the first real script are left, and going backwards gives
        // them the one that follows: an opening bracket before a Hebrew word becomes Hebrew. A
        // line with no real script stays as it is.
        for (size_t k = n; k-- > 0;) {
            if (!weak(script[k]))
                last = script[k];
            else if (last != HB_SCRIPT_INVALID)
                script[k] = last;
        }

        // Runs of one level, script and font, in visual order.
        struct Run {
            size_t from, to;
        };
        std::vector<Run> runs;
        std::vector<UBiDiLevel> runLevel;
        // A new run starts where level, script or font changes, because HarfBuzz takes one of each
        // per call. The runs are half-open, contiguous and cover the line.
        for (size_t k = 0; k < n; ++k) {
            if (k == 0 || level[k] != level[k - 1] || script[k] != script[k - 1] ||
                fontOf[k] != fontOf[k - 1]) {
                runs.push_back({k, k + 1});
                runLevel.push_back(level[k]);
            } else {
                runs.back().to = k + 1;
            }
        }
        std::vector<int32_t> visual(runs.size());
        // The result maps a place on screen, from the left, to a run. Run levels 1, 2, 1 give 2,
        // 1, 0: a number inside Hebrew text keeps the middle while its neighbours swap.
        ubidi_reorderVisual(runLevel.data(), int32_t(runs.size()), visual.data());

        // A shaped glyph in screen order: pen is where its advance begins, dx and dy are shifts
        // from there with y up, and cluster is a byte offset into the line.
        struct Placed {
            int font;
            uint32_t gid;
            float pen, dx, dy, adv;
            uint32_t cluster;
            bool rtl, missing;
        };
        std::vector<Placed> glyphs;
        float pen = 0;
        for (int32_t vi : visual) {
            const Run& r = runs[size_t(vi)];
            Font& f = *fonts_[size_t(fontOf[r.from])];
            // The same font may have been left at another size by an earlier line or by drawing a
            // glyph.
            f.setSize(px);
            hb_buffer_clear_contents(buf_);
            // The whole line is passed with the run's offset and length, so letters can join
            // according to what lies beyond the run, and the clusters come back as byte offsets
            // into the line.
            hb_buffer_add_utf8(buf_, line.data(), int(line.size()), at[r.from],
                               int(at[r.to] - at[r.from]));
            // Odd levels run right to left. HarfBuzz returns such a run's glyphs already in left
            // to right order, so the pen advances the same way for both directions.
            bool rtl = runLevel[size_t(vi)] & 1;
            hb_buffer_set_direction(buf_, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buf_, script[r.from]);
            hb_buffer_set_language(buf_, hb_language_get_default());
            hb_shape(f.hb, buf_, nullptr, 0);
            unsigned count = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf_, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf_, &count);
            for (unsigned g = 0; g < count; ++g) {
                Placed p;
                p.font = fontOf[r.from];
                p.gid = info[g].codepoint;
                p.cluster = info[g].cluster;
                p.pen = pen;
                // Positions come in 1/64 pixel of the selected size; for a bitmap font that is the
                // strike, so the scale brings them to the wanted size.
                p.dx = float(pos[g].x_offset) / 64 * f.scale;
                p.dy = float(pos[g].y_offset) / 64 * f.scale;
                p.adv = float(pos[g].x_advance) / 64 * f.scale;
                p.rtl = rtl;
                // The last code point starting at or before the cluster: with starts 0, 1, 3 and
                // cluster 1, the search stops at index 2 and one less gives 1.
                size_t k =
                    size_t(std::upper_bound(at.begin(), at.end(), p.cluster) - at.begin()) - 1;
                p.missing = p.gid == 0 && k < n && !ignorable(cps[k]);
                if (p.missing &&
                    std::find(out.missing.begin(), out.missing.end(), cps[k]) == out.missing.end())
                    out.missing.push_back(cps[k]);
                pen += p.adv;
                glyphs.push_back(p);
            }
        }
        out.width = pen;

        // Carets: after a cluster, at its end in its own direction.
        const size_t clusters = out.bounds.size() - 1;
        // The extent of each cluster's glyphs, begun inside out so that a cluster that receives no
        // glyph can be told by lo being above hi.
        std::vector<float> lo(clusters, 1e30f), hi(clusters, -1e30f);
        std::vector<char> rtlOf(clusters, 0);
        for (const Placed& p : glyphs) {
            size_t c = size_t(std::upper_bound(out.bounds.begin(), out.bounds.end(), p.cluster) -
                              out.bounds.begin()) -
                       1;
            if (c >= clusters) continue;
            lo[c] = std::min(lo[c], p.pen);
            hi[c] = std::max(hi[c], p.pen + p.adv);
            rtlOf[c] = p.rtl;
        }
        // The caret before the first character stands on the paragraph's starting side, the right
        // end for right to left text.
        out.carets[0] = out.rtl ? out.width : 0;
        // A left to right cluster ends at its right edge, a right to left one at its left: one
        // spanning 10 to 18 puts the caret at 10. A cluster without glyphs repeats the previous
        // caret, so if three letters form one ligature of 20 pixels at the start, the carets are
        // 0, 20, 20, 20.
        for (size_t c = 0; c < clusters; ++c)
            out.carets[c + 1] = lo[c] > hi[c] ? out.carets[c] : rtlOf[c] ? lo[c] : hi[c];

        if (!pixels) return;
        // The line's image: each glyph's (kept between lines) laid where the pen put it.
        struct Blit {
            const GlyphImage* img;
            int x, y;
        };
        // Pointers into the glyph cache are held here until the image is composed. Adding entries
        // to an unordered_map does not move the existing ones, and the cache is emptied only at
        // the start of shape, so they stay valid.
        std::vector<Blit> blits;
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
        bool anyColour = false;
        for (const Placed& p : glyphs) {
            const GlyphImage* img = p.missing ? &placeholder(bold, px, quarters, p.adv)
                                              : &glyph(p.font, p.gid, px, quarters);
            if (img->w <= 0 || img->h <= 0) continue;
            // The pen is rounded to whole pixels so that one cached picture serves every position.
            // HarfBuzz's vertical offset points up and the image's down, hence the minus.
            int x = int(std::lround(p.pen + p.dx)) + img->left,
                y = -int(std::lround(p.dy)) + img->top;
            blits.push_back({img, x, y});
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + img->w);
            y1 = std::max(y1, y + img->h);
            anyColour |= !img->rgba.empty();
        }
        // A line of spaces draws nothing; its box stays zero and its pixel arrays empty, though
        // its width and carets are set.
        if (blits.empty()) return;
        out.left = x0;
        out.top = y0;
        out.w = x1 - x0;
        out.h = y1 - y0;
        const size_t area = size_t(out.w) * size_t(out.h);
        out.fill.assign(area, 0);
        if (quarters > 0) out.outline.assign(area * 2, 0);
        if (anyColour) out.colour.assign(area * 4, 0);
        // How much of a texel an outline pair covers, 1 - (1 - each)^copies, from a table:
        // where glyphs' outlines overlap, the one covering more is kept.
        static const std::vector<uint16_t> unionTable = [] {
            // Nine rows for 0 to 8 copies, one column per coverage byte. Coverage 128 with two
            // copies is 1 - 0.498 squared, about 0.75 of 65535.
            std::vector<uint16_t> t(9 * 256);
            for (int k = 0; k < 9; ++k)
                for (int c = 0; c < 256; ++c)
                    t[size_t(k * 256 + c)] =
                        uint16_t(std::lround((1 - std::pow(1 - float(c) / 255, float(k))) * 65535));
            return t;
        }();
        auto unionOf = [](const uint8_t* o) {
            // Dividing by the step recovers the copy count, as 62 gives 2; the limit of 8 keeps
            // the index inside the table.
            return unionTable[size_t(std::min(o[1] / kOutlineCopyStep, 8) * 256 + o[0])];
        };
        for (const Blit& b : blits) {
            const GlyphImage& g = *b.img;
            const bool outlined = quarters > 0 && !g.outline.empty();
            for (int row = 0; row < g.h; ++row) {
                const size_t src = size_t(row) * size_t(g.w);
                const size_t dst = size_t(b.y - y0 + row) * size_t(out.w) + size_t(b.x - x0);
                const uint8_t* gf = &g.fill[src];
                uint8_t* of = &out.fill[dst];
                // Boxes of neighbouring glyphs may overlap, so the larger coverage is kept; a
                // plain copy would let one glyph's empty margin erase another's edge.
                for (int col = 0; col < g.w; ++col) of[col] = std::max(of[col], gf[col]);
                if (outlined) {
                    const uint8_t* go = &g.outline[src * 2];
                    uint8_t* oo = &out.outline[dst * 2];
                    // Coverage and copy count mean something only together, so the pair is taken
                    // whole rather than taking the maximum of each byte.
                    for (int col = 0; col < g.w * 2; col += 2)
                        if (go[col + 1] && unionOf(go + col) > unionOf(oo + col)) {
                            oo[col] = go[col];
                            oo[col + 1] = go[col + 1];
                        }
                }
                if (g.rgba.empty()) continue;
                for (int col = 0; col < g.w; ++col) {  // laid over what is there
                    const uint8_t* sp = &g.rgba[(src + size_t(col)) * 4];
                    uint8_t* d = &out.colour[(dst + size_t(col)) * 4];
                    // Besides saving work, this keeps the combined alpha above zero for the
                    // division below.
                    if (!sp[3]) continue;
                    float sa = float(sp[3]) / 255, da = float(d[3]) / 255;
                    // The usual source-over blend for straight alpha: a half-opaque pixel over an
                    // opaque one gives alpha 1 and the average of the two colours.
                    float a = sa + da * (1 - sa);
                    for (int c = 0; c < 3; ++c)
                        d[c] = uint8_t(
                            std::lround((float(sp[c]) * sa + float(d[c]) * da * (1 - sa)) / a));
                    d[3] = uint8_t(std::lround(a * 255));
                }
            }
        }
    }

private:
    // Returns an index into fonts_, or -1. Both outcomes are remembered, so a file that cannot be
    // used is not tried again. The key keeps regular and bold requests for one face apart: face 1
    // gives 2 and 3.
    int open(const std::string& file, int index, bool bold, bool fromFontconfig = false) {
        auto key = std::make_pair(file, index * 2 + int(bold));
        if (auto it = opened_.find(key); it != opened_.end()) return it->second;
        auto f = std::make_unique<Font>();
        if (FT_New_Face(lib_, file.c_str(), index, &f->face) != 0) {
            f->face = nullptr;
            opened_[key] = -1;
            return -1;
        }
        // Only bitmap colour faces count as colour here; a scalable face with colour tables is
        // handled as an ordinary outline font.
        f->colour = FT_HAS_COLOR(f->face) && !FT_IS_SCALABLE(f->face);
        if (!FT_IS_SCALABLE(f->face) && !f->colour) {  // a plain bitmap font would look poor
            opened_[key] = -1;
            return -1;
        }
        f->bold = bold;
        // HarfBuzz takes its own reference to the face, which is why the destructor releases both.
        f->hb = hb_ft_font_create_referenced(f->face);
        hb_ft_font_set_load_flags(f->hb, f->loadFlags());
        f->setSize(32);
        fonts_.push_back(std::move(f));
        int idx = int(fonts_.size()) - 1;
        // Only fonts found through fontconfig are listed, so the search through open fallbacks
        // never returns the game's own.
        if (fromFontconfig) fallbackOrder_.push_back(idx);
        opened_[key] = idx;
        return idx;
    }

    // The font that draws cp: the game's unless it lacks it (or an emoji picture is wanted),
    // then a fallback already open, then what fontconfig offers. -1: none has it.
    int pick(char32_t cp, bool bold, bool emoji) {
        const int primary = bold ? boldFont_ : 0;
        if (!emoji && fonts_[size_t(primary)]->has(cp)) return primary;
        // The answer depends on weight and emoji wish as well as the code point, so both go into
        // the low two bits: a bold, plain U+0041 gives 0x106.
        uint64_t key = uint64_t(cp) << 2 | uint64_t(bold) << 1 | uint64_t(emoji);
        if (auto it = fallback_.find(key); it != fallback_.end()) return it->second;
        auto scan = [&](bool colour) {
            for (int f : fallbackOrder_) {
                const Font& font = *fonts_[size_t(f)];
                if (font.bold == bold && font.colour == colour && font.has(cp)) return f;
            }
            return -1;
        };
        // Open fonts of the wanted kind come first, as asking fontconfig is costlier. Only when it
        // too has nothing is the other kind accepted, a plain glyph for an emoji or the reverse.
        int found = scan(emoji);
        if (found < 0) found = ask(cp, bold, emoji);
        if (found < 0) found = scan(!emoji);
        // Reached for an emoji wish no fallback could meet, such as a digit followed by U+FE0F:
        // the game's own glyph is better than a box.
        if (found < 0 && fonts_[size_t(primary)]->has(cp)) found = primary;
        // A failure is stored as well, so a code point that no font has costs one search and not
        // one per line.
        fallback_[key] = found;
        return found;
    }

    int ask(char32_t cp, bool bold, bool emoji) {
        // The font configuration is loaded on the first request, so text the game's fonts cover
        // never pays for it.
        if (!fc_) fc_ = FcInitLoadConfigAndFonts();
        if (!fc_) return -1;
        FcPattern* p = FcPatternCreate();
        FcCharSet* want = FcCharSetCreate();
        FcCharSetAddChar(want, FcChar32(cp));
        FcPatternAddCharSet(p, FC_CHARSET, want);
        FcPatternAddString(p, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(emoji ? "emoji" : "sans-serif"));
        FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(p, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(fc_, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult res;
        // Sorting ranks fonts by closeness to the pattern and does not exclude those lacking the
        // character, so the loop tests each one and stops at the first that works.
        FcFontSet* set = FcFontSort(fc_, p, FcFalse, nullptr, &res);
        int found = -1;
        for (int i = 0; set && i < set->nfont && found < 0; ++i) {
            // This and the file name point into the font set's own patterns: they are not freed
            // here, and the set must outlive the loop.
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                !FcCharSetHasChar(has, FcChar32(cp)) ||
                FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            int f = open(reinterpret_cast<const char*>(file), index, bold, true);
            // The opened face is asked again, since open may refuse the file or its character map
            // may not agree with the listed coverage.
            if (f >= 0 && fonts_[size_t(f)]->has(cp)) found = f;
        }
        if (set) FcFontSetDestroy(set);
        FcCharSetDestroy(want);
        FcPatternDestroy(p);
        return found;
    }

    // Draws a glyph once and returns the cached picture afterwards. The key packs the font above
    // bit 52, then 12 bits of size, 8 of outline width and 32 of glyph index, so the size must
    // stay below 4096 and the width below 256 or keys would run into each other.
    const GlyphImage& glyph(int font, uint32_t gid, int px, int quarters) {
        uint64_t key = uint64_t(font) << 52 | uint64_t(px) << 40 | uint64_t(quarters) << 32 | gid;
        auto it = glyphs_.find(key);
        if (it != glyphs_.end()) return it->second;
        // The entry is made before loading, so a glyph that fails leaves an empty picture that
        // shape skips and that is not tried again.
        GlyphImage& g = glyphs_[key];
        Font& f = *fonts_[size_t(font)];
        f.setSize(px);
        if (FT_Load_Glyph(f.face, gid, f.loadFlags()) != 0) return g;
        FT_GlyphSlot slot = f.face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        int w = int(bm.width), h = int(bm.rows);
        if (w <= 0 || h <= 0) return g;
        std::vector<uint8_t> mask;  // what the outline goes round
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            g.fill.resize(size_t(w) * h);
            // Rows are copied one at a time because the bitmap's pitch can exceed its width. The
            // slot is reused by the next load, so the pixels have to be copied out now.
            for (int row = 0; row < h; ++row)
                std::copy_n(bm.buffer + row * bm.pitch, w, &g.fill[size_t(row) * w]);
            g.left = slot->bitmap_left;
            g.top = -slot->bitmap_top;
            mask = g.fill;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
            // A strike of fixed size, box-filtered down to the wanted one.
            float s = f.scale;
            int tw = std::max(1, int(std::lround(float(w) * s))),
                th = std::max(1, int(std::lround(float(h) * s)));
            g.rgba.assign(size_t(tw) * th * 4, 0);
            mask.assign(size_t(tw) * th, 0);
            for (int ty = 0; ty < th; ++ty)
                for (int tx = 0; tx < tw; ++tx) {
                    // The source pixels under one target pixel: 10 shrunk to 4 gives columns 2 to
                    // 4 for target 1. At least one is always taken, which matters when enlarging,
                    // where the range could be empty.
                    int sx0 = tx * w / tw, sx1 = std::max(sx0 + 1, (tx + 1) * w / tw);
                    int sy0 = ty * h / th, sy1 = std::max(sy0 + 1, (ty + 1) * h / th);
                    float sum[4] = {0, 0, 0, 0};
                    for (int sy = sy0; sy < sy1; ++sy)
                        for (int sx = sx0; sx < sx1; ++sx) {
                            const uint8_t* p =
                                bm.buffer + sy * bm.pitch + sx * 4;  // premultiplied BGRA
                            sum[0] += p[2], sum[1] += p[1], sum[2] += p[0], sum[3] += p[3];
                        }
                    float cnt = float((sx1 - sx0) * (sy1 - sy0));
                    uint8_t* d = &g.rgba[(size_t(ty) * tw + tx) * 4];
                    float a = sum[3] / cnt;
                    // The averages are of premultiplied colour, so transparent pixels do not
                    // darken the edges; dividing by alpha makes them straight. An average of 64 at
                    // alpha 128 becomes 127.
                    for (int c = 0; c < 3; ++c)
                        d[c] =
                            a > 0 ? uint8_t(std::clamp(sum[c] / cnt * 255 / a, 0.0f, 255.0f)) : 0;
                    d[3] = uint8_t(std::lround(a));
                    mask[size_t(ty) * tw + tx] = d[3];
                }
            // Plain coverage stays zero so that the text's colour is not painted over the emoji,
            // while the mask made from its alpha still gives it an outline.
            g.fill.assign(size_t(tw) * th, 0);
            g.left = int(std::lround(float(slot->bitmap_left) * s));
            g.top = -int(std::lround(float(slot->bitmap_top) * s));
            w = tw;
            h = th;
        } else {
            return g;
        }
        g.w = w;
        g.h = h;
        pad(g, mask, quarters);
        return g;
    }

    // What a missing glyph draws: an empty box the width of its advance.
    const GlyphImage& placeholder(bool bold, int px, int quarters, float advance) {
        // Shares the glyph cache by using 0xFFE and 0xFFF in the font's place, so real font
        // indexes must stay below these. The advance is keyed in quarter pixels: 10.3 becomes 41.
        uint64_t key = uint64_t(0xFFE + int(bold)) << 52 | uint64_t(px) << 40 |
                       uint64_t(quarters) << 32 | uint32_t(std::lround(advance * 4));
        auto it = glyphs_.find(key);
        if (it != glyphs_.end()) return it->second;
        GlyphImage& g = glyphs_[key];
        Metrics m = metrics(bold, float(px));
        // An advance of 12 gives a box 10 wide, drawn one pixel in, leaving a pixel free on both
        // sides; the minimum of 3 keeps very narrow ones visible.
        int w = std::max(3, int(std::lround(advance)) - 2),
            h = std::max(3, int(std::lround(m.ascent * 0.8f)));
        int t = std::max(1, px / 14);
        g.fill.assign(size_t(w) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < t || y < t || x >= w - t || y >= h - t) g.fill[size_t(y) * w + x] = 255;
        g.left = 1;
        // The bottom edge rests on the baseline, as y counts down from it.
        g.top = -h;
        g.w = w;
        g.h = h;
        pad(g, g.fill, quarters);
        return g;
    }

    // Adds the outline and enlarges the picture to hold it. For 6 quarters the width is 1.5 and
    // the margin 3, so a 20 by 10 glyph becomes 26 by 16. Without an outline the picture is left
    // as it was.
    static void pad(GlyphImage& g, const std::vector<uint8_t>& mask, int quarters) {
        if (quarters <= 0) return;
        float width = float(quarters) / 4;
        int p = int(std::ceil(width)) + 1;
        // This must come before the growing below: it needs the old width and height, and the
        // placeholder passes its own fill as the mask, which growing replaces.
        g.outline = outlineCoverage(mask, g.w, g.h, p, width);
        int W = g.w + 2 * p, H = g.h + 2 * p;
        auto grow = [&](std::vector<uint8_t>& v, int bytes) {
            if (v.empty()) return;
            std::vector<uint8_t> out(size_t(W) * H * size_t(bytes), 0);
            for (int row = 0; row < g.h; ++row)
                std::copy_n(&v[size_t(row) * g.w * bytes], size_t(g.w) * bytes,
                            &out[(size_t(row + p) * W + p) * bytes]);
            v = std::move(out);
        };
        grow(g.fill, 1);
        grow(g.rgba, 4);
        // The origin moves out by the margin, so the glyph's own pixels keep their place relative
        // to the pen.
        g.left -= p;
        g.top -= p;
        g.w = W;
        g.h = H;
    }

    FT_Library lib_ = nullptr;
    hb_buffer_t* buf_ = nullptr;
    UBiDi* bidi_ = nullptr;
    FcConfig* fc_ = nullptr;
    // Held by pointer so that a Font keeps its address when the list grows. Indexes into this list
    // are part of the glyph keys and the values of the font maps.
    std::vector<std::unique_ptr<Font>> fonts_;
    int boldFont_ = 0;
    std::vector<int> fallbackOrder_;
    std::map<std::pair<std::string, int>, int> opened_;
    std::unordered_map<uint64_t, int> fallback_;
    std::unordered_map<uint64_t, GlyphImage> glyphs_;
};

}  // namespace

std::unique_ptr<TextShaper> makeTextShaper() {
    return std::make_unique<DesktopShaper>();
}

}  // namespace chomp
#endif
