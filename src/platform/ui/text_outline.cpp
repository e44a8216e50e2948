#include <algorithm>
#include <cmath>

#include "platform/ui/text_shaper.hpp"

namespace chomp {

// Two bytes a pixel: how many shifted copies cover it (k) and, as if each covered it alike,
// by how much (c), so that k copies of c stacked give their union; a see-through outline then
// darkens where copies overlap, as stacked copies do.
std::vector<uint8_t> outlineCoverage(const std::vector<uint8_t>& fill, int w, int h, int pad,
                                     float width) {
    const int W = w + 2 * pad, H = h + 2 * pad;
    auto at = [&](int x, int y) -> float {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : float(fill[size_t(y) * w + x]) / 255;
    };
    auto sample = [&](float x, float y) {
        float fx = std::floor(x), fy = std::floor(y);
        float tx = x - fx, ty = y - fy;
        int ix = int(fx), iy = int(fy);
        return (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
               (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
    };
    const float d = width, e = width * 0.7071f;
    const float shifts[8][2] = {{d, 0}, {-d, 0}, {0, d},  {0, -d},
                                {e, e}, {-e, e}, {e, -e}, {-e, -e}};
    std::vector<uint8_t> out(size_t(W) * H * 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float clear = 1;
            int k = 0;
            for (auto& s : shifts) {
                float c = sample(float(x - pad) - s[0], float(y - pad) - s[1]);
                clear *= 1 - c;
                k += c > 1.0f / 255;
            }
            float each = k ? 1 - std::pow(std::max(clear, 0.0f), 1.0f / float(k)) : 0;
            uint8_t* o = &out[(size_t(y) * W + x) * 2];
            o[0] = uint8_t(std::lround(each * 255));
            o[1] = uint8_t(k * kOutlineCopyStep);
        }
    return out;
}

}  // namespace chomp
