#pragma once
// Nine-slice pictures: the border a picture carries beside it, and how a rectangle is cut.
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/render/draw_list.hpp"

namespace chomp {

// The border (left, right, top, bottom, picture pixels) in resources/PATH.slice.json, read
// once per file; zero when there is none. A bad file logs one warning and gives zero.
Vec4 loadSliceBorder(const std::string& assetsDir, const std::string& resourcePath,
                     const Picture& picture, Log& log);

struct SliceQuad {
    Vec2 p0, p1;    // screen, bottom left and top right
    Vec2 uv0, uv1;  // top left and bottom right of the picture part
};

// The nine parts of `rect` (x, y, w, h, origin bottom left) for a picture of that size and
// border, the border drawn at `pixelsPerPicturePixel` screen pixels per picture pixel and
// shrunk evenly where the rectangle is smaller than both borders together. Empty parts are
// left out.
std::vector<SliceQuad> nineSlice(Vec4 rect, Vec2 pictureSize, Vec4 border,
                                 float pixelsPerPicturePixel);

}  // namespace chomp
