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
#include <variant>

#include "app/replay.hpp"

namespace chomp {

constexpr const char* kReplayFragment = "#replay=";

std::string base64urlEncode(std::string_view bytes);
// Nothing when `text` holds anything but the alphabet, or a length no encoding gives.
std::optional<std::string> base64urlDecode(std::string_view text);

// `pageAddress` without its query or fragment, then the recording's fragment.
std::string shareLink(std::string_view pageAddress, std::string_view replayBytes);
// True when `text` is a link with a recording in its fragment (not a file's name).
bool isShareLink(std::string_view text);
// The recording's bytes a link carries (at most kMaxReplayBytes); false with a one-line `why`.
bool linkedReplayBytes(std::string_view link, std::string& bytes, std::string& why);
// A replay from a link's text or a file's name (loadReplay), or a one-line reason.
std::variant<Replay, std::string> loadReplayFrom(const std::string& fileOrLink,
                                                 bool anyBuild = false);

}  // namespace chomp
