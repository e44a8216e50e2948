#pragma once
// What the fuzz targets share: a working folder beside the fuzz program that every run (and
// every job of a -fork run) reuses, so that a long campaign leaves nothing behind in /tmp.
#include <filesystem>
#include <string>

namespace chomp::fuzz {

// build-fuzz/fuzz/NAME/work, created when missing.
inline std::filesystem::path workDir(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path() / "fuzz" / name / "work";
    fs::create_directories(dir, ec);
    return dir;
}

}  // namespace chomp::fuzz
