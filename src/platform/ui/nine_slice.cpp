/*
 * Reads the border stored beside a picture and cuts a rectangle into at most nine quads by it.
 * Left, right, top and bottom sit in x, y, z and w of the Vec4, an order both functions rely on. A
 * zero border, the result for an absent or bad file, gives one quad that stretches the whole
 * picture.
 */
#include "platform/ui/nine_slice.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/data/json.hpp"

namespace chomp {

namespace fs = std::filesystem;

Vec4 loadSliceBorder(const std::string& assetsDir, const std::string& resourcePath,
                     const Picture& picture, Log& log) {
    std::string path = resourcePath;
    // ui/panel.png and ui/panel both lead to ui/panel.slice.json.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0)
        path.resize(path.size() - 4);
    fs::path file = fs::path(assetsDir) / "resources" / (path + ".slice.json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Vec4(0);

    struct Entry {
        Vec4 border;
        fs::file_time_type stamp;
    };
    // Kept between calls; an entry serves until the file's time stamp changes. Bad files are
    // stored too, with a zero border, so their warning is not repeated on each call.
    static std::map<std::string, Entry> cache;
    auto stamp = fs::last_write_time(file, ec);
    std::string key = file.lexically_normal().string();
    if (auto it = cache.find(key); it != cache.end() && it->second.stamp == stamp)
        return it->second.border;

    Vec4 border(0);
    auto bad = [&](const std::string& why) {
        log.warning(key + ": " + why + "; the picture stretches whole");
        border = Vec4(0);
    };
    try {
        std::string text, why;
        if (readBoundedFile(file.string(), 64 << 10, text, why) != FileRead::Ok)
            throw std::runtime_error(why.empty() ? "cannot be read" : why);
        Json j = parseJson(text, why);
        if (j.is_discarded()) throw std::runtime_error(why);
        const Json* b = j.is_object() && j.contains("border") ? &j["border"] : nullptr;
        if (!b || !b->is_array() || b->size() != 4) {
            bad("expected {\"border\": [left, right, top, bottom]}");
        } else {
            for (int i = 0; i < 4; ++i) {
                if (!(*b)[i].is_number() || (*b)[i].get<double>() < 0) {
                    bad("border values must be numbers of pixels, 0 or more");
                    break;
                }
                border[i] = (*b)[i].get<float>();
            }
            // After a bad value the border is already zero and passes here, so no second warning
            // follows. For a picture 48 wide, 20 + 30 is refused, while 24 + 24 is accepted and
            // leaves no middle column.
            if (border.x + border.y > float(picture.width) ||
                border.z + border.w > float(picture.height))
                bad("the border is larger than the picture");
        }
    } catch (const std::exception& e) {
        bad(e.what());
    }
    cache[key] = {border, stamp};
    return border;
}

std::vector<SliceQuad> nineSlice(Vec4 r, Vec2 size, Vec4 border, float scale) {
    std::vector<SliceQuad> out;
    if (size.x <= 0 || size.y <= 0 || r.z <= 0 || r.w <= 0) return out;
    float l = border.x * scale, rt = border.y * scale, t = border.z * scale, b = border.w * scale;
    // Borders of 20 and 20 in a width of 30 give k 0.75, so 15 each. The texture coordinates below
    // keep the full border, so corners are squeezed, not cropped.
    if (l + rt > r.z) {
        float k = r.z / (l + rt);
        l *= k;
        rt *= k;
    }
    if (t + b > r.w) {
        float k = r.w / (t + b);
        t *= k;
        b *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.z - rt, r.x + r.z};
    const float us[4] = {0, border.x / size.x, 1 - border.y / size.x, 1};
    const float ys[4] = {r.y, r.y + b, r.y + r.w - t, r.y + r.w};  // bottom up
    // v runs against y: the bottom edge of the rectangle has v 1, the top edge 0.
    const float vs[4] = {1, 1 - border.w / size.y, border.z / size.y, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            out.push_back(
                {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}});
        }
    return out;
}

}  // namespace chomp
