#pragma once
// Where the store lives in a browser build: its folder is kept in IndexedDB by the page, which
// copies it out after each commit. Elsewhere these do nothing.
#include <string>

struct sqlite3;

namespace chomp {

// Empty when a store file at `path` is kept across visits, else why it is not.
std::string browserWhyNotKept(const std::string& path);
// Sends each commit on `db` to the browser's storage.
void browserWatchCommits(sqlite3* db);

}  // namespace chomp
