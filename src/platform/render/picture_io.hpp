#pragma once
// Reading and writing PNG files outside the resource folders (screenshots, tests).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/draw_list.hpp"

namespace chomp {

// nullptr when the file is missing or not a PNG.
PicturePtr decodePng(const std::string& file);
// rgba is width * height * 4 bytes, first row at the top. The file is written whole or not
// at all (see writeWholeFile); on failure `why`, when given, says why.
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* why = nullptr);

}  // namespace chomp
