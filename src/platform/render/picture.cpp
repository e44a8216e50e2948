// Pictures from PNG files (stb_image) and PNG output for screenshots (stb_image_write).
#include <climits>
#include <filesystem>
#include <unordered_map>

#include "platform/core/files.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/picture_io.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace chomp {

namespace fs = std::filesystem;

// Reads the whole file into memory, at most kMaxPictureFileBytes, and leaves the checks and the
// decoding to decodePngBytes, which then fills in `why` itself.
PicturePtr decodePng(const std::string& file, std::string* why) {
    std::string bytes, problem;
    auto fail = [&](const std::string& w) -> PicturePtr {
        if (why) *why = w;
        return nullptr;
    };
    if (readBoundedFile(file, kMaxPictureFileBytes, bytes, problem) != FileRead::Ok)
        return fail(problem.empty() ? "missing" : problem);
    return decodePngBytes(bytes, why);
}

PicturePtr decodePngBytes(std::string_view bytes, std::string* why) {
    auto fail = [&](const std::string& w) -> PicturePtr {
        if (why) *why = w;
        return nullptr;
    };
    // stb_image takes the length as an int, so this must come before the casts below.
    if (bytes.size() > size_t(INT_MAX)) return fail("too large");
    // Every chunk must fit in the file: stb_image sets aside room for a chunk's stated
    // length before reading it, 2 GB for a file of a kilobyte that claims so much.
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum: 12 bytes
        // besides the data. A first chunk with 13 data bytes at offset 8 leads on to 8 + 12 + 13 =
        // 33. The loop condition also keeps the subtraction below from wrapping under zero.
        for (size_t at = 8; at + 12 <= bytes.size();) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
            const size_t length =
                size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3];
            if (length > bytes.size() - at - 12)
                return fail("not a PNG picture (a chunk longer than the file)");
            if (std::string_view(bytes.data() + at + 4, 4) == "IEND") break;
            at += 12 + length;
        }
    }
    const auto* raw = reinterpret_cast<const stbi_uc*>(bytes.data());
    int w = 0, h = 0, n = 0;
    // The size is checked before a single pixel is decoded.
    if (!stbi_info_from_memory(raw, int(bytes.size()), &w, &h, &n))
        return fail("not a PNG picture");
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        return fail(std::to_string(w) + " x " + std::to_string(h) + " pixels, past the limit of " +
                    std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide));
    // The 4 asks for RGBA whatever the file holds; n still receives the file's own channel count.
    unsigned char* data = stbi_load_from_memory(raw, int(bytes.size()), &w, &h, &n, 4);
    if (!data) return fail(std::string("not a PNG picture (") + stbi_failure_reason() + ")");
    auto p = std::make_shared<Picture>();
    p->width = w;
    p->height = h;
    p->rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return p;
}

PicturePtr loadPicture(const std::string& assetsDir, const std::string& resourcePath,
                       std::string* why) {
    // Resource paths stay inside the resources folder.
    if (resourcePath.empty() || resourcePath.find("..") != std::string::npos ||
        resourcePath[0] == '/' || resourcePath.find('\\') != std::string::npos) {
        if (why) *why = "not a resource path";
        return nullptr;
    }
    // A leading slash had to be refused first, as fs::path drops the left side when the right one
    // is absolute.
    fs::path base = fs::path(assetsDir) / "resources";
    fs::path file = base / resourcePath;
    std::error_code ec;
    // "ui/star" becomes ui/star.png. A path that already ends in .png is used as it is when that
    // file exists, and otherwise gets a second .png.
    if (file.extension() != ".png" || !fs::is_regular_file(file, ec))
        file = base / (resourcePath + ".png");
    if (!fs::exists(file, ec)) {
        if (why) *why = "missing";
        return nullptr;
    }

    // Cached by file; a file that changed on disk is read again.
    struct Entry {
        PicturePtr picture;
        fs::file_time_type stamp;
    };
    // One cache for the whole process, without a lock. It shares ownership of its pictures, so
    // they live on after their last user.
    static std::unordered_map<std::string, Entry> cache;
    // The time is taken before the file is read: a write in between leaves an old stamp in the
    // cache, and the next call reads again.
    auto stamp = fs::last_write_time(file, ec);
    std::string key = file.lexically_normal().string();
    if (auto it = cache.find(key); it != cache.end() && it->second.stamp == stamp)
        return it->second.picture;
    // A changed file gives a new Picture, and holders of the old one keep it. Failures are not
    // cached, so the next call tries again.
    PicturePtr p = decodePng(key, why);
    if (p)
        cache[key] = {p, stamp};
    else
        cache.erase(key);
    return p;
}

bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* why) {
    std::string problem;
    // The signs are tested before the casts to size_t, where a negative side would turn huge.
    // Extra bytes in rgba are ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        problem = "not a whole picture";
    } else {
        int len = 0;
        unsigned char* png = stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &len);
        if (!png) {
            problem = "out of memory";
        } else {
            bool ok = writeOutputFile(
                file, std::string_view(reinterpret_cast<const char*>(png), size_t(len)), problem);
            // The buffer came from stb_image_write's allocator, so its own macro frees it, whether
            // or not the write worked.
            STBIW_FREE(png);
            if (ok) return true;
        }
    }
    if (why) *why = problem;
    return false;
}

}  // namespace chomp
