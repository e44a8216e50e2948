#pragma once
// The whole JSON library, for the files that read or write JSON themselves: the loader, the
// dump, the codecs' own definitions, tests that build scenes from text. Components that only
// describe their fields include platform/data/fields.hpp, which stays cheap.
#include <nlohmann/json.hpp>

#include "platform/data/fields.hpp"
