#pragma once
// User-perceived characters (grapheme clusters: a letter with its marks, an emoji with its
// skin tone or joined sequence) as the Unicode text segmentation rules define them, from the
// platform's own Unicode library (ICU on the desktop, the browser's Intl.Segmenter).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chomp::graphemes {

// Byte offsets of every cluster boundary, 0 and s.size() included (just {0} when empty). A
// bad byte is a cluster of its own, so every boundary is also a boundary of utf8::next.
std::vector<size_t> bounds(std::string_view s);
size_t count(std::string_view s);
size_t next(std::string_view s, size_t i);   // the boundary after i (s.size() at the end)
size_t prev(std::string_view s, size_t i);   // the boundary before i (0 at the start)
size_t floor(std::string_view s, size_t i);  // the last boundary at or before i
// Byte offset after the first n clusters.
size_t offsetOf(std::string_view s, size_t n);

}  // namespace chomp::graphemes
