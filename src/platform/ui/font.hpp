#pragma once
// Fonts for the UI: TrueType files rasterised with stb_truetype into one glyph atlas that
// grows on demand (its Picture's version bumps whenever glyphs are added). The atlas keeps
// the glyph's coverage in red and, for outlined text, the outline's coverage in green, so that
// an outlined glyph is one quad drawn once (the renderer's text shader mixes the two colours).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_list.hpp"

namespace chomp {

class FontSet {
public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Where DejaVu Sans is looked for, in order.
    static std::vector<std::string> defaultCandidates(const std::string& assetsDir);
    // Loads the first regular font file that exists and reads, with its "-Bold" sibling
    // (else the regular face serves for bold too). False when none does.
    bool load(const std::vector<std::string>& regularFiles);
    const std::string& path() const { return path_; }

    struct Metrics {
        float ascent, descent, lineHeight;  // pixels; descent is negative
    };
    Metrics metrics(bool bold, float px) const;
    // How far the pen moves for cp after prev (0: no kerning) at pixel size px.
    float advance(bool bold, float px, char32_t prev, char32_t cp) const;
    float kern(bool bold, float px, char32_t a, char32_t b) const;
    float lineWidth(std::string_view utf8Line, bool bold, float px) const;

    // A glyph's quad relative to the pen on the baseline (y up) and its place in the atlas
    // in pixels (uv0 top left). False when it has no pixels (a space). With outlinePx > 0
    // the quad grows by the outline and the atlas holds the outline's coverage too.
    struct Quad {
        Vec2 p0, p1;
        Vec2 uv0, uv1;
    };
    bool glyph(bool bold, float px, char32_t cp, Quad& out, float outlinePx = 0);
    const PicturePtr& atlas() const { return atlas_; }
    // Text laid out in lines, each glyph's quad relative to its line's start on the
    // baseline (pen positions rounded to whole pixels). Kept between frames: labels whose
    // text does not change are not laid out again. Valid until the next call.
    struct Laid {
        Vec2 p0, p1, uv0, uv1;
    };
    struct Layout {
        std::vector<Laid> glyphs;
        std::vector<size_t> lineEnds;  // one past each line's last glyph
        std::vector<float> widths;     // each line's advance
        uint64_t generation = 0;
        uint64_t used = 0;
    };
    const Layout& layout(std::string_view utf8, bool bold, float px, float outlinePx);
    // Forgets layouts not asked for in a while (call once a frame).
    void endFrame();

    // Moves whenever the atlas starts over, so that glyph places kept elsewhere go stale.
    uint64_t generation() const { return generation_; }

private:
    struct Face;
    struct Entry {
        bool pixels = false;
        int x = 0, y = 0, w = 0, h = 0;
        int ix0 = 0, iy0 = 0;
        int raster = 0;
    };
    const Face& face(bool bold) const;
    bool place(int w, int h, int& x, int& y);
    void resetAtlas();
    bool rasterise(const Face& f, int raster, int outlineQuarters, char32_t cp, Entry& e);
    void writeCoverage(const Entry& e, const std::vector<unsigned char>& fill,
                       const std::vector<unsigned char>& outline);

    std::unique_ptr<Face> regular_, bold_;
    std::string path_;
    PicturePtr atlas_;
    std::unordered_map<uint64_t, Entry> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    uint64_t generation_ = 0;
    std::unordered_map<std::string, Layout> layouts_;
    uint64_t tick_ = 0;
};

}  // namespace chomp
