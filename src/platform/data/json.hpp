#pragma once
// The whole JSON library, for the files that read or write JSON themselves: the loader, the
// dump, the codecs' own definitions, tests that build scenes from text. Components that only
// describe their fields include platform/data/fields.hpp, which stays cheap.
#include <nlohmann/json.hpp>

#include "platform/data/fields.hpp"

namespace chomp {

// Parses the text of a scene or template file. Anything the JSON library refuses (bad
// syntax, a number past the range of a double) is a LoadError naming `label`.
Json parseDataText(const std::string& text, const std::string& label);

}  // namespace chomp
