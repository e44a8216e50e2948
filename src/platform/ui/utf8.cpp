/*
 * Decodes UTF-8 one character at a time and builds stepping, counting, cutting and cleaning on
 * that one decoder. decode judges the bytes; next moves by the length it reports, and the other
 * position helpers step through next, so they agree on where characters start. append goes the
 * other way, from code point to bytes. Nothing is remembered between calls: finding an earlier
 * boundary walks again from byte 0, so its cost grows with the offset.
 */
#include "platform/ui/utf8.hpp"

namespace chomp::utf8 {

namespace {
bool cont(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

Decoded decode(std::string_view s, size_t i) {
    if (i >= s.size()) return {0, 0, false};
    // Reads past the end give 0, which is no continuation byte, so a sequence cut short by the end
    // of the string fails the checks below.
    auto b = [&](size_t k) -> unsigned char { return i + k < s.size() ? s[i + k] : 0; };
    unsigned char c = b(0);
    const Decoded bad{0xFFFD, 1, false};
    if (c < 0x80) return {c, 1, true};
    // C0 and C1 could only start overlong forms, so they fall through to bad. C3 A9 gives 3 << 6 |
    // 0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF) {
        if (!cont(b(1))) return bad;
        return {char32_t((c & 0x1F) << 6 | (b(1) & 0x3F)), 2, true};
    }
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned char c1 = b(1);
        // No overlong forms and no surrogates.
        unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        if (c1 < lo || c1 > hi || !cont(b(2))) return bad;
        return {char32_t((c & 0x0F) << 12 | (c1 & 0x3F) << 6 | (b(2) & 0x3F)), 3, true};
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned char c1 = b(1);
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // 0x10FFFF.
        unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        if (c1 < lo || c1 > hi || !cont(b(2)) || !cont(b(3))) return bad;
        return {char32_t((c & 0x07) << 18 | (c1 & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F)),
                4, true};
    }
    return bad;
}

size_t next(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    return i + decode(s, i).len;
}

size_t floorBoundary(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    size_t p = 0;
    while (true) {
        size_t n = next(s, p);
        // Ends because next moves at least one byte and i is inside the string. In a two-byte
        // character at 0, i = 1 gives n = 2, so the answer is 0.
        if (n > i) return p;
        p = n;
    }
}

size_t prev(std::string_view s, size_t i) {
    if (i == 0) return 0;
    return floorBoundary(s, i - 1);
}

size_t count(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i = next(s, i)) ++n;
    return n;
}

size_t offsetOf(std::string_view s, size_t n) {
    size_t i = 0;
    while (n-- > 0 && i < s.size()) i = next(s, i);
    return i;
}

void append(std::string& out, char32_t cp) {
    // Surrogates and values past the Unicode range have no UTF-8 form, so U+FFFD is written
    // instead.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string cleanLine(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        Decoded d = decode(s, i);
        bool control = d.cp < 0x20 || (d.cp >= 0x7F && d.cp < 0xA0);
        if (d.valid && !control) out.append(s.substr(i, d.len));
        i += d.len;
    }
    return out;
}

std::string oneLine(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        Decoded d = decode(s, i);
        bool control =
            d.cp < 0x20 || (d.cp >= 0x7F && d.cp < 0xA0) || d.cp == 0x2028 || d.cp == 0x2029;
        if (control)
            out += ' ';
        else if (!d.valid)
            append(out, 0xFFFD);
        else
            out.append(s.substr(i, d.len));
        i += d.len;
    }
    return out;
}

}  // namespace chomp::utf8
