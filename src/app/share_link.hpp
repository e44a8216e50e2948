#pragma once
// A recorded match as a link a player sends: the page's address, then the recording's bytes
// in the fragment as base64url (RFC 4648 §5, no padding), so the server never sees them:
//
//   https://example.org/chomp/#replay=Q0hPTVAB...
//
// The page opens such a link by playing the recording; `chomp --replay` and `--ghost` take the
// same text on the desktop, or a file's name.
#include <optional>
#include <string>
#include <string_view>

namespace chomp {

constexpr const char* kReplayFragment = "#replay=";
// The most a link may carry, decoded (a 90-second match is a few kilobytes).
constexpr size_t kMaxLinkedReplayBytes = 256u << 10;

std::string base64urlEncode(std::string_view bytes);
// Nothing when `text` holds anything but the alphabet, or a length no encoding gives.
std::optional<std::string> base64urlDecode(std::string_view text);

// `pageAddress` with any fragment of its own replaced by the recording's.
std::string shareLink(std::string_view pageAddress, std::string_view replayBytes);
// True when `text` is a link with a recording in its fragment (not a file's name).
bool isShareLink(std::string_view text);
// The recording a link or a file holds: a link is decoded, anything else is read as a file
// (a regular file of at most kMaxLinkedReplayBytes). False with a one-line `why`.
bool readReplaySource(const std::string& fileOrLink, std::string& bytes, std::string& why);

}  // namespace chomp
