#pragma once
// UTF-8 that never breaks on bad bytes: a byte that does not start a well-formed sequence
// decodes as U+FFFD and counts as one character, so every position reached by stepping
// forward from 0 is a boundary, whatever the string holds.
#include <cstddef>
#include <string>
#include <string_view>

namespace chomp::utf8 {

struct Decoded {
    char32_t cp;  // U+FFFD for a bad byte
    size_t len;   // bytes used, at least 1 (0 only at the end of the string)
    bool valid;
};
Decoded decode(std::string_view s, size_t i);
size_t next(std::string_view s, size_t i);           // the boundary after i
size_t prev(std::string_view s, size_t i);           // the boundary before i (0 at the start)
size_t floorBoundary(std::string_view s, size_t i);  // the last boundary at or before i
size_t count(std::string_view s);                    // characters, bad bytes counting one each
// Byte offset after the first n characters.
size_t offsetOf(std::string_view s, size_t n);
void append(std::string& out, char32_t cp);
// Well-formed characters only: bad bytes and control characters (line breaks and tabs
// included) are dropped, as typing and pasting into a one-line field want.
std::string cleanLine(std::string_view s);
// Text shown on one line (a name in a row): line breaks, tabs and other control characters
// become spaces, bad bytes U+FFFD.
std::string oneLine(std::string_view s);

}  // namespace chomp::utf8
