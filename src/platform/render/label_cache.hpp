#pragma once
// Where the renderer keeps the finished colours of text lines. The text shader composes a
// glyph over its outline at every pixel, every frame; a line drawn at one atlas texel a pixel
// on whole pixels (the game's names and most interface text) gives the same colour at the
// same texel every time, so it is worked out once, by that shader, into a float texture
// (exactly what it would hand the blender), and the line is drawn from there as a plain
// textured quad while its text, size and colours stay. Lines seen in one frame only (a fading
// colour) are not kept. The GL side is the renderer's; this decides what sits where.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/render/draw_list.hpp"

namespace chomp {

struct TexelRect {
    int x = 0, y = 0, w = 0, h = 0;  // y from the picture's top row
};

// Whether six vertices (bl br tr, bl tr tl, as the interface builds a quad) show the texels of
// a pageW x pageH picture one to a pixel, unmirrored, on whole pixels, in one colour and one
// outline colour; and which texels.
bool exactTextQuad(const UiVertex* v, int pageW, int pageH, TexelRect& texels);

class LabelCache {
public:
    // Sizes of the float texture: always kWidth wide, kMinHeight high at first, doubling up to
    // kMaxHeight as lines need room.
    static constexpr int kWidth = 1024, kMinHeight = 128, kMaxHeight = 1024;
    // When full at its largest, the cache starts over at most this often (frames); lines that
    // do not fit meanwhile are drawn as before.
    static constexpr uint64_t kRestartEvery = 120;

    struct Place {
        int x = 0, y = 0;     // bottom left texel in the cache texture (GL's rows, bottom up)
        bool render = false;  // not yet drawn there: the renderer draws it this frame
    };
    // A line of `page`'s texels in a colour and an outline colour, this frame; false: draw it
    // from the atlas as before this frame.
    bool find(const PicturePtr& page, const TexelRect& texels, const Vec4& color,
              const Vec4& outline, Place& out);
    // True once after the cache grew or started over, dropping the places handed out this
    // frame (and finding nothing since): ask again for every line of the frame.
    bool takeRestart() { return std::exchange(restarted_, false); }
    void endFrame();

    int height() const { return height_; }
    size_t lines() const { return entries_.size(); }

private:
    struct Key {
        const Picture* page;
        uint64_t rewrites;
        int x, y, w, h;
        uint32_t color[4], outline[4];
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::weak_ptr<Picture> owner;  // to tell a new picture at a recycled address
        uint64_t first = 0, seen = 0;  // the frames it was first and last drawn in
        int x = -1, y = 0;             // -1: not placed
    };
    bool place(int w, int h, int& x, int& y);
    void startOver(int height);

    std::unordered_map<Key, Entry, KeyHash> entries_;
    uint64_t frame_ = 1;
    uint64_t lastRestart_ = 0;
    int height_ = kMinHeight;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    bool restarted_ = false;
};

}  // namespace chomp
