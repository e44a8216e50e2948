#pragma once
// Reading and writing PNG files outside the resource folders (screenshots, tests).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/draw_list.hpp"

namespace chomp {

// Pictures larger than this on either side are refused before they are decoded (a
// 4096 x 4096 picture is 64 MB of pixels).
constexpr int kMaxPictureSide = 4096;

// nullptr when the file is missing, not a regular file of at most kMaxPictureFileBytes, not
// a PNG, or larger than the limit; `why`, when given, says which.
PicturePtr decodePng(const std::string& file, std::string* why = nullptr);
PicturePtr decodePngBytes(std::string_view bytes, std::string* why = nullptr);
// rgba is width * height * 4 bytes, first row at the top. The file is written whole or not
// at all (see writeOutputFile); on failure `why`, when given, says why.
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* why = nullptr);

}  // namespace chomp
