// The files of the data folder read at start: the input is written as settings.json and as
// services.json, and each is read as the program reads it; then both are saved again.
#include "platform/store/settings.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common.hpp"
#include "platform/core/log.hpp"
#include "platform/services/services.hpp"

using namespace chomp;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        fs::path d = fuzz::workDir("settings") / std::to_string(getpid());
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fuzz::workDir("settings") / std::to_string(getpid()), ec);
        });
        return d;
    }();
    for (const char* name : {"settings.json", "services.json"}) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Log log;
    log.setEcho(false);
    {
        Settings s((dir / "settings.json").string(), log);
        s.setSoundOn(!s.soundOn());
        s.setMsaa(s.msaa() + 2);
    }
    (void)readServiceSettings(dir.string(), log);
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    return 0;
}
