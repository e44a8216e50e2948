#include "platform/ui/text_segment.hpp"

#include <algorithm>

#include "platform/ui/utf8.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>
#else
#include <unicode/ubrk.h>
#endif

namespace chomp::graphemes {

namespace {
// The string as UTF-16 (what both libraries take), with the byte offset each unit starts at;
// a bad byte becomes U+FFFD.
struct Utf16 {
    std::u16string units;
    std::vector<size_t> byteAt;  // one per unit, and one past the end
    explicit Utf16(std::string_view s) {
        for (size_t i = 0; i < s.size();) {
            auto d = utf8::decode(s, i);
            if (d.cp >= 0x10000) {
                units.push_back(char16_t(0xD800 + ((d.cp - 0x10000) >> 10)));
                units.push_back(char16_t(0xDC00 + ((d.cp - 0x10000) & 0x3FF)));
                byteAt.push_back(i);
                byteAt.push_back(i);
            } else {
                units.push_back(char16_t(d.cp));
                byteAt.push_back(i);
            }
            i += d.len;
        }
        byteAt.push_back(s.size());
    }
};
}  // namespace

#ifdef __EMSCRIPTEN__
// Boundaries in UTF-16 units, written as a list of numbers ended by -1 (freed by the caller).
EM_JS(int*, chomp_grapheme_bounds, (const char16_t* units, int n), {
    const s = String.fromCharCode.apply(null, new Uint16Array(HEAPU16.buffer, units, n));
    let b = [];
    if (typeof Intl !== "undefined" && Intl.Segmenter) {
        for (const seg of new Intl.Segmenter(undefined, {granularity: "grapheme"}).segment(s))
            if (seg.index > 0) b.push(seg.index);
    } else {  // an older browser: code points, marks and joiners kept with what they follow
        const B = String.fromCharCode(92);  // backslashes do not survive the way here
        const glue = new RegExp("[" + B + "p{M}" + B + "u200D" + B + "uFE0F" + B + "u{1F3FB}-" + B +
                                "u{1F3FF}" + B + "u{E0020}-" + B + "u{E007F}]", "u");
        let i = 0, prevJoin = false;
        for (const ch of s) {
            if (i > 0 && !glue.test(ch) && !prevJoin) b.push(i);
            prevJoin = ch.charCodeAt(0) === 0x200D;
            i += ch.length;
        }
    }
    b.push(n);
    const out = _malloc((b.length + 1) * 4);
    for (let k = 0; k < b.length; ++k) HEAP32[(out >> 2) + k] = b[k];
    HEAP32[(out >> 2) + b.length] = -1;
    return out;
});
#endif

std::vector<size_t> bounds(std::string_view s) {
    std::vector<size_t> out{0};
    if (s.empty()) return out;
    Utf16 u(s);
#ifdef __EMSCRIPTEN__
    int* b = chomp_grapheme_bounds(u.units.data(), int(u.units.size()));
    for (int* p = b; *p >= 0; ++p) out.push_back(u.byteAt[size_t(*p)]);
    std::free(b);
#else
    // Opening an iterator reads its rules: one is kept and given each text in turn.
    static thread_local UBreakIterator* it = [] {
        UErrorCode err = U_ZERO_ERROR;
        UBreakIterator* b = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err);
        return U_SUCCESS(err) ? b : nullptr;
    }();
    UErrorCode err = U_ZERO_ERROR;
    if (it) ubrk_setText(it, reinterpret_cast<const UChar*>(u.units.data()), int32_t(u.units.size()), &err);
    if (!it || U_FAILURE(err)) {  // no break data: code points
        for (size_t i = utf8::next(s, 0); i <= s.size(); i = utf8::next(s, i)) {
            out.push_back(i);
            if (i == s.size()) break;
        }
        return out;
    }
    ubrk_first(it);
    for (int32_t p = ubrk_next(it); p != UBRK_DONE; p = ubrk_next(it)) out.push_back(u.byteAt[size_t(p)]);
#endif
    // A boundary inside a bad sequence cannot happen, but never give one that is not a
    // code point boundary, nor the same twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.back() != s.size()) out.push_back(s.size());
    return out;
}

size_t count(std::string_view s) {
    return bounds(s).size() - 1;
}

size_t next(std::string_view s, size_t i) {
    for (size_t b : bounds(s))
        if (b > i) return b;
    return s.size();
}

size_t prev(std::string_view s, size_t i) {
    size_t best = 0;
    for (size_t b : bounds(s))
        if (b < i) best = b;
    return best;
}

size_t floor(std::string_view s, size_t i) {
    size_t best = 0;
    for (size_t b : bounds(s))
        if (b <= i) best = b;
    return best;
}

size_t offsetOf(std::string_view s, size_t n) {
    auto b = bounds(s);
    return b[std::min(n, b.size() - 1)];
}

}  // namespace chomp::graphemes
