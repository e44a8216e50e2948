// Template files as play loads them: the input becomes assets/resources/fuzz/input.json in
// a copy of the real assets (the real resources linked in), is loaded by a fresh engine,
// copied into the scene and played for a few frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/harness.hpp"

using namespace chomp;
namespace fs = std::filesystem;

namespace {

// The copy of the assets, and the data folder every run shares (its store is opened once per
// input; a fresh one each time would cost a synced commit).
fs::path makeRoot() {
    char tmpl[] = "/tmp/chomp-fuzz-template-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "data");
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "resources" / "fuzz");
    for (auto& entry : fs::directory_iterator(fs::path(CHOMP_SOURCE_ASSETS) / "resources"))
        fs::create_symlink(entry.path(), root / "resources" / entry.path().filename());
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = makeRoot();
    static const fs::path file = root / "resources" / "fuzz" / "input.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    HarnessOptions o;
    o.assetsDir = root.string();
    o.dataDir = (root / "data").string();
    Harness h(o);
    try {
        TemplateRef t = h.engine.loadTemplate("fuzz/input");
        h.engine.instantiate(t, Vec3(0), Quat(1, 0, 0, 0));
    } catch (const LoadError&) {
        return 0;
    }
    h.frames(4);
    return 0;
}
