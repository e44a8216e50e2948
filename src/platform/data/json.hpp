#pragma once
// The whole JSON library, for the files that read or write JSON themselves: the loader, the
// dump, the codecs' own definitions, tests that build scenes from text. Components that only
// describe their fields include platform/data/fields.hpp, which stays cheap.
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/data/fields.hpp"

namespace chomp {

// Parses JSON text read from a file. A key given twice in one object is refused (the library
// would silently keep the last), like bad syntax. On failure the result is discarded and
// `why` says what is wrong, briefly.
Json parseJson(std::string_view text, std::string& why);

// Parses the text of a scene or template file. Anything the JSON library refuses (bad
// syntax, a number past the range of a double) is a LoadError naming `label`.
Json parseDataText(const std::string& text, const std::string& label);

}  // namespace chomp
