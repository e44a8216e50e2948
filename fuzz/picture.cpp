// Pictures: any bytes are decoded as a PNG or refused, and never past the size limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/render/picture_io.hpp"

using namespace chomp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    PicturePtr p =
        decodePngBytes(std::string_view(reinterpret_cast<const char*>(data), size), &why);
    if (p && (p->width > kMaxPictureSide || p->height > kMaxPictureSide)) __builtin_trap();
    return 0;
}
