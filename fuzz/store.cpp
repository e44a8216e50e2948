// Store files as the program opens them: the input is written as prefs.db, opened (a
// damaged file is moved aside), read, written and listed; then the folder is emptied.
#include "platform/store/store.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.hpp"

using namespace chomp;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        char tmpl[] = "/tmp/chomp-fuzz-store-XXXXXX";
        return fs::path(mkdtemp(tmpl));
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
