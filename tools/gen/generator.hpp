#pragma once
// What a generator of shipped data defines; tools/gen/main.cpp is the one `main` they share:
//
//   NAME [ASSETS_DIR]     (default: the source tree's assets folder)
//
// The folder must exist. A failure is thrown, reported as "NAME: what" and exits 1; a wrong
// command line exits 2.
#include <filesystem>

namespace gen {

extern const char* const kName;
void generate(const std::filesystem::path& assets);

}  // namespace gen
