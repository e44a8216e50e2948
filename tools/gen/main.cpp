/*
 * Settles on one existing assets folder, then runs the linked generator on it and turns its
 * outcome into an exit code.
 */
#include <exception>
#include <filesystem>
#include <iostream>

#include "gen/generator.hpp"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(CHOMP_SOURCE_ASSETS);
    // The built-in default path is checked too, since it may be missing at run time.
    if (argc > 2 || !fs::is_directory(assets)) {
        std::cerr << "usage: " << gen::kName << " [ASSETS_DIR]  (an existing assets folder)\n";
        return 2;
    }
    try {
        gen::generate(assets);
    } catch (const std::exception& e) {
        std::cerr << gen::kName << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
