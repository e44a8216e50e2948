#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace chomp::test {

// The whole text of a fixture file ("" when it cannot be read).
inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Fixtures of the arena's threats and pickups: scenes and their resources.
inline const std::string kThreatsDir = std::string(CHOMP_TEST_DATA) + "/game/arena_threats";

}  // namespace chomp::test
