#pragma once
// Output files the user asked for (screenshots, the state dump).
#include <string>
#include <string_view>

namespace chomp {

// Writes `bytes` to `path` whole or not at all: into a new file beside it, synced, then
// renamed over the name, so a full disk or any other failure leaves no partial file (and an
// older file of that name as it was). On failure `why` says what went wrong, briefly.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace chomp
