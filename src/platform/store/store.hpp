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
// gets for an absent key.
//
// Every write returns true once it is durable. A write that cannot be saved (a full disk, a
// read-only file) returns false and is not lost: the store keeps it, reads see it, and it is
// tried again, in order and in one commit with the writes kept before it, by every later
// write and by `retryPending`. `savingProblem` says why until a write succeeds.
class Store {
public:
    virtual ~Store() = default;
    virtual int32_t getInt(const std::string& key, int32_t def = 0) const = 0;
    virtual bool setInt(const std::string& key, int32_t value) = 0;
    // Adds `delta` to the integer at `key` (absent: 0) in one statement of the file, so
    // several writers never lose each other's counts; the sum stops at the 32-bit limits.
    virtual bool addInt(const std::string& key, int32_t delta) = 0;
    virtual std::string getString(const std::string& key, const std::string& def) const = 0;
    std::string getString(const std::string& key) const { return getString(key, ""); }
    virtual bool setString(const std::string& key, const std::string& value) = 0;
    // Several integers that belong together: once it returns true all are durable, and a
    // crash during it leaves all or none.
    virtual bool setInts(const std::vector<std::pair<std::string, int32_t>>& values) = 0;
    // A purchase: takes `price` from the integer at `key` and writes `values`, in one commit,
    // only if the key holds at least `price` at that moment (read in the same commit, so a
    // count another writer raised meanwhile is neither lost nor spent twice). Nothing is kept
    // for later: a spend that cannot be saved leaves the store as it was.
    enum class Spend { Done, TooLittle, NotSaved };
    virtual Spend spendInt(const std::string& key, int32_t price,
                           const std::vector<std::pair<std::string, int32_t>>& values) = 0;

    // For the command line and the state dump; the game itself deletes only reminders.
    virtual bool hasInt(const std::string& key) const = 0;
    virtual bool hasString(const std::string& key) const = 0;
    virtual bool deleteKey(const std::string& key) = 0;
    struct Entry {
        std::string key;
        bool isInt;
        int32_t intValue;
        std::string stringValue;
        bool operator==(const Entry&) const = default;
    };
    virtual std::vector<Entry> entries() const = 0;

    // False when writes go nowhere lasting: the store file could not be opened and this
    // store lives in memory for the run (or ":memory:" was asked for). A store file that
    // opens only for reading is not persistent either, but its progress is there to read.
    virtual bool persistent() const = 0;
    // The last failure the store reported (an open, a read or a write), one line, or empty.
    virtual std::string lastProblem() const = 0;
    // Empty while every write is saved; else why the kept writes are not, briefly, for the
    // player ("the disk is full", "the store file is read-only").
    virtual std::string savingProblem() const = 0;
    // Tries the kept writes again; true when none is left.
    virtual bool retryPending() = 0;
};

// SQLite store in one file. A damaged file, or one that is not a database (a file shorter
// than one page included), is moved aside (renamed with a timestamp), one log line says so,
// and a fresh store starts. Opening, moving aside and creating the fresh file happen under
// an exclusive lock on PATH.lock, so among processes that start at once exactly one
// replaces a damaged store and the others open the one it made.
// Pass ":memory:" for a store that lives only as long as the object. A path that cannot be
// used (a folder, a pipe, a link to nothing, an unreadable place) gives an in-memory store
// (`persistent()` false) and one error line. A file that can be read but not opened for
// writing (a full disk, a read-only file or folder, a journal file that is not a file) is read
// into that in-memory store: the progress shows, `savingProblem()` says it cannot be saved,
// and every write is kept and tried on the file again. `log` must outlive the store.
std::unique_ptr<Store> openSqliteStore(const std::string& path, Log& log);

// A value as it may be printed (the command line's list, the state dump): a key whose name
// ends in "Token" holds a credential (the messaging token), shown as "<hidden>".
std::string maskedStoreValue(const std::string& key, const std::string& value);

// $XDG_DATA_HOME/chomp, else ~/.local/share/chomp. Created when missing.
std::string defaultDataDir();

}  // namespace chomp
