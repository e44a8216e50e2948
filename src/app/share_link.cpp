/*
 * Packs a recording's bytes into the fragment of a link and takes them out again. shareLink
 * encodes; on the way back loadReplayFrom tells a link from a file name, linkedReplayBytes cuts
 * out and checks the text, base64urlDecode turns it into bytes and decodeReplay reads them. A link
 * refused on the way gives a line of text instead of a replay.
 */
#include "app/share_link.hpp"

namespace chomp {

static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string base64urlEncode(std::string_view bytes) {
    std::string out;
    // Four characters per three bytes, rounded up: 4 bytes give (16 + 2) / 3 = 6 characters.
    out.reserve((bytes.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended over its
        // neighbours.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    size_t left = bytes.size() - i;
    if (left > 0) {
        // The missing bytes count as zero: a lone 'A' (65) gives the values 16 and 16, so "QQ".
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (left == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (left == 2) out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> base64urlDecode(std::string_view text) {
    if (text.size() % 4 == 1) return std::nullopt;  // no byte count encodes to that length
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '-'             ? 62
                : c == '_'             ? 63
                                       : -1;
        if (v < 0) return std::nullopt;
        // Old bits may run off the top of acc, since only the low ones counted by bits are still
        // needed. "QQ" gives 65 with four zero bits left; "QR" leaves 0001 and is refused below.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xff);
        }
    }
    // The bits left over must be zero, as an encoder writes them: one text per recording.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string shareLink(std::string_view pageAddress, std::string_view replayBytes) {
    // The page's query is its command line (a seed, a scene): the link carries none of it.
    std::string_view base = pageAddress.substr(0, pageAddress.find_first_of("?#"));
    return std::string(base) + kReplayFragment + base64urlEncode(replayBytes);
}

bool isShareLink(std::string_view text) {
    return text.find(kReplayFragment) != std::string_view::npos;
}

bool linkedReplayBytes(std::string_view link, std::string& bytes, std::string& why) {
    size_t at = link.find(kReplayFragment);
    if (at == std::string_view::npos) {
        why = "not a link with a recording";
        return false;
    }
    std::string_view code = link.substr(at + std::string_view(kReplayFragment).size());
    // A link pasted from a message may end in a line break or spaces.
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r' || code.back() == ' ' ||
                             code.back() == '\t'))
        code.remove_suffix(1);
    // Measured on the text, so an overlong link is refused before decoding allocates anything.
    if (code.size() > kMaxReplayBytes / 3 * 4 + 4) {
        why = "the link carries more than a recording can hold";
        return false;
    }
    std::optional<std::string> decoded = base64urlDecode(code);
    if (!decoded || decoded->empty()) {
        why = "the link's recording is damaged (not base64url)";
        return false;
    }
    bytes = std::move(*decoded);
    return true;
}

std::variant<Replay, std::string> loadReplayFrom(const std::string& fileOrLink, bool anyBuild) {
    // Anything containing the fragment marker is taken as a link, even if a file has that name.
    if (!isShareLink(fileOrLink)) return loadReplay(fileOrLink, anyBuild);
    std::string bytes, why;
    if (!linkedReplayBytes(fileOrLink, bytes, why)) return "the link: " + why;
    auto r = decodeReplay(bytes, anyBuild);
    if (auto* e = std::get_if<std::string>(&r)) return "the link: " + *e;
    return r;
}

}  // namespace chomp
