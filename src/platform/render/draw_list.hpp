#pragma once
// What the user interface hands the renderer each frame: triangles in screen pixels (origin
// bottom left), each batch with one RGBA picture. The renderer uploads a picture once and
// again whenever its version changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace chomp {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, first row at the top
    uint64_t version = 1;       // bump after changing the pixels
    uint64_t rewrites = 0;      // bump too when pixels drawn from before change
    bool filterLinear = true;
    // A font atlas: red is a glyph's coverage, green and blue its outline's, drawn in the
    // vertex's colour and outline colour; otherwise an image tinted by the vertex colour.
    bool coverage = false;
};
using PicturePtr = std::shared_ptr<Picture>;

struct UiVertex {
    Vec2 pos;         // screen pixels
    Vec2 uv;          // 0..1, v = 0 at the top row of the picture
    Vec4 color;       // multiplied with the picture
    Vec4 outline{0};  // text only: the outline's colour under the glyph
};

struct UiBatch {
    PicturePtr picture;              // nullptr: plain colour
    std::vector<UiVertex> vertices;  // triangles, three vertices each
    Vec4 clip{0, 0, 0, 0};           // x, y, w, h in screen pixels; w == 0: no clipping
};

struct UiDrawList {
    std::vector<UiBatch> batches;  // drawn in order, after the 3D scene
    // Empties the list but keeps the vertex storage for the next frame's batches.
    void clear() {
        for (auto& b : batches) {
            b.vertices.clear();
            spare.push_back(std::move(b.vertices));
        }
        batches.clear();
    }
    // A new batch at the end, reusing storage from earlier frames.
    UiBatch& add(PicturePtr picture, Vec4 clip) {
        batches.push_back(UiBatch{std::move(picture), {}, clip});
        if (!spare.empty()) {
            batches.back().vertices = std::move(spare.back());
            spare.pop_back();
        }
        return batches.back();
    }
    std::vector<std::vector<UiVertex>> spare;
};

// Pictures by resource path (PNG), cached; nullptr when the file is missing or bad, with
// `why`, when given, saying which (see decodePng).
PicturePtr loadPicture(const std::string& assetsDir, const std::string& resourcePath,
                       std::string* why = nullptr);

}  // namespace chomp
