// Template files as play loads them: the input becomes resources/fuzz/input-PID.json in
// a copy of the real assets (the real resources linked in), is loaded by a fresh engine,
// copied into the scene and played for a few frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/harness.hpp"
#include "common.hpp"

using namespace chomp;
namespace fs = std::filesystem;

namespace {

// A copy of the assets (the real resources linked in) with a folder for inputs, one file per
// process, and the data folder every run shares (its store is opened once per input; a
// fresh one each time would cost a synced commit).
fs::path makeRoot() {
    fs::path root = fuzz::workDir("template");
    std::error_code ec;
    fs::create_directories(root / "data", ec);
    fs::create_directories(root / "scenes", ec);
    fs::create_directories(root / "resources" / "fuzz", ec);
    for (auto& entry : fs::directory_iterator(fs::path(CHOMP_SOURCE_ASSETS) / "resources"))
        fs::create_symlink(entry.path(), root / "resources" / entry.path().filename(), ec);
    return root;
}

// Plain storage: still there when the exit handler runs.
char gInput[4096];

const fs::path& inputFile() {
    static const fs::path file = [] {
        fs::path f =
            makeRoot() / "resources" / "fuzz" / ("input-" + std::to_string(getpid()) + ".json");
        std::snprintf(gInput, sizeof gInput, "%s", f.c_str());
        std::atexit([] { std::remove(gInput); });
        return f;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& file = inputFile();
    const fs::path root = file.parent_path().parent_path().parent_path();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    HarnessOptions o;
    o.assetsDir = root.string();
    o.dataDir = (root / "data").string();
    Harness h(o);
    try {
        TemplateRef t = h.engine.loadTemplate("fuzz/" + file.stem().string());
        h.engine.instantiate(t, Vec3(0), Quat(1, 0, 0, 0));
    } catch (const LoadError&) {
        return 0;
    }
    h.frames(4);
    return 0;
}
