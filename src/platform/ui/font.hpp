#pragma once
// Fonts for the UI: TrueType files rasterised with stb_truetype into one glyph atlas that
// grows on demand (its Picture's version bumps whenever glyphs are added).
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
    // in pixels (uv0 top left). False when it has no pixels (a space).
    struct Quad {
        Vec2 p0, p1;
        Vec2 uv0, uv1;
    };
    bool glyph(bool bold, float px, char32_t cp, Quad& out);
    const PicturePtr& atlas() const { return atlas_; }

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

    std::unique_ptr<Face> regular_, bold_;
    std::string path_;
    PicturePtr atlas_;
    std::unordered_map<uint64_t, Entry> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace chomp
