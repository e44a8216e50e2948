/*
 * Connects the store to the web page in an Emscripten build: one function asks the page why a path
 * is not kept, the other has SQLite notify it of commits.
 */
#include "platform/store/browser_store.hpp"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

// The page's side is chompStore in src/platform/web/pre.js.
// JavaScript, which the C++ formatter would mangle.
// clang-format off
EM_JS(char*, chomp_store_why_not_kept, (const char* path), {
    var s = Module["chompStore"];
    var why = s ? s.whyNotKept(UTF8ToString(path)) : "the page keeps no storage";
    var n = lengthBytesUTF8(why) + 1;
    var out = _malloc(n);
    stringToUTF8(why, out, n);
    return out;
});
EM_JS(void, chomp_store_committed, (), {
    if (Module["chompStore"]) Module["chompStore"].schedule();
});
// clang-format on
#endif

namespace chomp {

std::string browserWhyNotKept(const std::string& path) {
#ifdef __EMSCRIPTEN__
    char* why = chomp_store_why_not_kept(path.c_str());
    std::string out = why ? why : "";
    // The script allocated this text with _malloc, so it is freed here once copied.
    std::free(why);
    return out;
#else
    (void)path;
    return {};
#endif
}

void browserWatchCommits(sqlite3* db) {
#ifdef __EMSCRIPTEN__
    // The hook returns 0 because any other value would make SQLite turn the commit into a
    // rollback.
    sqlite3_commit_hook(
        db,
        [](void*) {
            chomp_store_committed();
            return 0;
        },
        nullptr);
#else
    (void)db;
#endif
}

}  // namespace chomp
