#pragma once
// The platform's text stack behind the UI's fonts: one line of text in, shaped (ligatures,
// joining, marks, clusters), laid out by the Unicode bidirectional algorithm and, when asked,
// drawn into a small image. The game's own font comes first, then fallback fonts for what it
// lacks: on the desktop HarfBuzz and FreeType with fontconfig's fonts and ICU's bidi; in the
// browser its own 2D canvas text with the system's fonts.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace chomp {

struct ShapedLine {
    float width = 0;   // the pen's advance, pixels
    bool rtl = false;  // the paragraph's direction, from its first strong character
    // Cluster boundaries (byte offsets into the line, 0 and its end included) and where a
    // caret stands at each, in pixels from the line's left end.
    std::vector<uint32_t> bounds;
    std::vector<float> carets;
    // When pixels are asked for: a box relative to the pen's start on the baseline (y down),
    // the text's coverage, its outline as pairs (each copy's coverage, copies times 31), and
    // glyphs of their own colour (emoji) as straight RGBA, empty when there are none.
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<uint8_t> fill, outline, colour;
    std::vector<char32_t> missing;  // code points that no font has, drawn as a box
};

class TextShaper {
public:
    virtual ~TextShaper() = default;
    // The game's own font, regular and bold (empty: the regular face serves). False when the
    // regular one cannot be read.
    virtual bool load(const std::string& regular, const std::string& bold) = 0;
    struct Metrics {
        float ascent, descent, lineHeight;  // pixels; descent is negative
    };
    // The game's font's: lines keep its spacing whatever script they hold.
    virtual Metrics metrics(bool bold, float px) const = 0;
    // outlineQuarters: the outline's width in quarter pixels (0: none).
    virtual void shape(std::string_view line, bool bold, int px, int outlineQuarters, bool pixels,
                       ShapedLine& out) = 0;
    // Moves when fonts arrive after text was shaped (the browser loads the game's font late).
    virtual uint64_t epoch() const { return 0; }
};

std::unique_ptr<TextShaper> makeTextShaper();

// The outline of a coverage image of w x h, grown by pad on each side: what the coverage
// covers shifted by width in eight directions, as pairs for the text shader.
std::vector<uint8_t> outlineCoverage(const std::vector<uint8_t>& fill, int w, int h, int pad,
                                     float width);
constexpr int kOutlineCopyStep = 31;  // the outline's copy count, scaled into a byte

}  // namespace chomp
