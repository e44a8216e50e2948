#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chomp {

class Log;

// The persistent key-value store: 32-bit signed integers and strings under string keys,
// kept apart (an integer and a string may share a key). A reader passes the default it
// gets for an absent key. Every write is durable when it returns.
class Store {
public:
    virtual ~Store() = default;
    virtual int32_t getInt(const std::string& key, int32_t def = 0) const = 0;
    virtual void setInt(const std::string& key, int32_t value) = 0;
    virtual std::string getString(const std::string& key, const std::string& def) const = 0;
    std::string getString(const std::string& key) const { return getString(key, ""); }
    virtual void setString(const std::string& key, const std::string& value) = 0;
    // Several integers that belong together (a purchase: coins, the character, the choice):
    // once it returns all are durable, and a crash during it leaves all or none. This
    // default, for stores without transactions, writes them one by one.
    virtual void setInts(const std::vector<std::pair<std::string, int32_t>>& values) {
        for (const auto& [key, value] : values) setInt(key, value);
    }

    // For the command line and the state dump; the game itself never deletes.
    virtual bool hasInt(const std::string& key) const = 0;
    virtual bool hasString(const std::string& key) const = 0;
    virtual void deleteKey(const std::string& key) = 0;
    struct Entry {
        std::string key;
        bool isInt;
        int32_t intValue;
        std::string stringValue;
    };
    virtual std::vector<Entry> entries() const = 0;

    // False when writes go nowhere lasting: the store file could not be opened and this
    // store lives in memory for the run (or ":memory:" was asked for).
    virtual bool persistent() const = 0;
    // The last failure the store reported (an open, a read or a write), one line, or empty.
    virtual std::string lastProblem() const = 0;
};

// SQLite store in one file. A damaged file, or one that is not a database (a file shorter
// than one page included), is moved aside (renamed with a timestamp), one log line says so,
// and a fresh store starts. Opening, moving aside and creating the fresh file happen under
// an exclusive lock on PATH.lock, so among processes that start at once exactly one
// replaces a damaged store and the others open the one it made.
// Pass ":memory:" for a store that lives only as long as the object. A path that cannot be
// used (a folder, a pipe, a link to nothing, an unreadable or unwritable place) gives an
// in-memory store (`persistent()` false) and one error line. `log` must outlive the store.
std::unique_ptr<Store> openSqliteStore(const std::string& path, Log& log);

// $XDG_DATA_HOME/chomp, else ~/.local/share/chomp. Created when missing.
std::string defaultDataDir();

}  // namespace chomp
