#pragma once
// Fonts for the UI: each line of text is shaped by the platform's text stack (see
// text_shaper.hpp) and drawn once into a text atlas, so that a label whose text has not
// changed costs one textured quad a line (two where it holds emoji, which keep their own
// colours in an atlas of their own). The text atlas keeps the coverage in red and, for
// outlined text, the outline's in green and blue, so that an outlined line is one quad drawn
// once (the renderer's text shader mixes the two colours).
//
// A line is kept at its raster size (exact below 24 px, then in steps) and outline width in
// 1024 x 1024 pages: eight text pages and two colour ones at most, and when all are full the
// one used longest ago starts over. Shaped lines, layouts and fits are kept per string and
// size and forgotten 600 frames after their last use. A text that must fit shrinks to 60 % of
// its size, then each line too long is cut between clusters with "…", never to nothing; a
// right-to-left line mirrors its alignment, so a Hebrew or Arabic name starts at its cell's
// right edge.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/draw_list.hpp"

namespace chomp {

class TextShaper;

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
    // The advance of one line at pixel size px.
    float lineWidth(std::string_view utf8Line, bool bold, float px);

    // Text laid out in lines, each drawn as one or two quads relative to its line's start
    // on the baseline (y up; uv in 0..1 of its picture). Kept between frames: labels whose
    // text does not change are not laid out again. Valid until the next call.
    struct Quad {
        Vec2 p0, p1, uv0, uv1;
        PicturePtr picture;
    };
    struct Line {
        std::vector<Quad> quads;  // the text in its colour, then emoji in theirs
        float width = 0;
        bool rtl = false;  // a right-to-left paragraph: its alignment mirrors
        // Cluster boundaries (byte offsets into the line) and the caret's x at each.
        std::vector<uint32_t> bounds;
        std::vector<float> carets;
    };
    struct Shaped;
    struct Layout {
        std::vector<Line> lines;
        std::vector<std::pair<size_t, uint64_t>> pages;  // (page, its generation) drawn from
        std::vector<Shaped*> shaped;
        uint64_t used = 0;
        bool built = false;
    };
    const Layout& layout(std::string_view text, bool bold, float px, float outlinePx);

    // Text that fits a width: drawn smaller, down to minScale of its size, and past that cut
    // with an ellipsis between clusters (each line on its own). Kept between frames.
    struct Fitted {
        std::string text;
        float scale = 1;
        bool cut = false;
        uint64_t used = 0;
    };
    const Fitted& fit(std::string_view text, bool bold, float px, float width, float minScale);

    // Code points no font has, each once, since the last call.
    std::vector<char32_t> takeMissing();
    // Forgets what was not asked for in a while (call once a frame).
    void endFrame();
    size_t pageCount() const;

private:
    struct Page;
    struct Slot {
        size_t page = 0;
        uint64_t generation = 0;
        int x = 0, y = 0;
    };
    struct Image {
        int left = 0, top = 0, w = 0, h = 0;
        float scale = 1;  // a line too long for a page is drawn smaller and stretched
        Slot fill, colour;
        bool hasColour = false;
    };
    Shaped& shaped(std::string_view line, bool bold, int raster, bool measure = true);
    const Image& image(Shaped& s, std::string_view line, bool bold, int raster, int quarters);
    Slot place(bool colour, int w, int h);
    bool fresh(const Slot& s) const;
    void checkEpoch();
    void forgetAll();

    std::unique_ptr<TextShaper> shaper_;
    std::string path_;
    std::vector<Page> pages_;
    std::unordered_map<std::string, Shaped> shaped_;
    std::unordered_map<std::string, Layout> layouts_;
    std::unordered_map<std::string, Fitted> fits_;
    std::unordered_set<char32_t> warned_;
    std::vector<char32_t> missing_;
    uint64_t tick_ = 0;
    uint64_t epoch_ = 0;
};

}  // namespace chomp
