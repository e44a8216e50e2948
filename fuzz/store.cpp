// Store files as the program opens them: the input is written as prefs.db, opened (a
// damaged file is moved aside), read, written and listed; then the folder is emptied.
#include "platform/store/store.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common.hpp"
#include "platform/core/log.hpp"

using namespace chomp;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder per process: a -fork run's jobs must not open each other's inputs.
    static const fs::path dir = [] {
        fs::path d = fuzz::workDir("store") / std::to_string(getpid());
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fuzz::workDir("store") / std::to_string(getpid()), ec);
        });  // builds its path afresh: `dir` is gone by then
        return d;
    }();
    const fs::path db = dir / "prefs.db";
    {
        std::ofstream out(db, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        Log log;
        log.setEcho(false);
        auto store = openSqliteStore(db.string(), log);
        for (auto& e : store->entries()) {
            if (e.isInt)
                store->setInt(e.key, e.intValue + (e.intValue < INT32_MAX ? 1 : 0));
            else
                store->setString(e.key, e.stringValue + "!");
        }
        store->setInt("bestScore", store->getInt("bestScore", 0));
        store->setString("playerName", store->getString("playerName", "Shark"));
        store->deleteKey("stage");
        (void)store->entries();
    }
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    return 0;
}
