// The store on SQLite: one file, two tables (integers and strings), WAL journal with a full
// sync on every commit, so a value is on disk when its write returns. Keys and values are
// always bound as parameters.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/store/browser_store.hpp"
#include "platform/store/store.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;

// Long enough to outwait another process's commit, short enough not to hang the game.
constexpr int kBusyTimeoutMs = 5000;
// SQLite's smallest page: a shorter file holds no store, though SQLite would take it for an
// empty database and write over it.
constexpr uintmax_t kMinStoreBytes = 512;

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ints("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value INTEGER NOT NULL"
    "  CHECK(typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS strings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value TEXT NOT NULL"
    ") WITHOUT ROWID;";

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// A prepared statement kept for the life of the connection.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s_); }
    int prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
    }
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Binds for one use and resets when the scope ends, so no read keeps a transaction open.
class Use {
public:
    explicit Use(const Statement& st) : s_(st.get()) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Use& text(int i, const std::string& v) {
        sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
        return *this;
    }
    Use& integer(int i, int32_t v) {
        sqlite3_bind_int(s_, i, v);
        return *this;
    }
    int step() { return sqlite3_step(s_); }
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

std::string columnText(sqlite3_stmt* s, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, col))) : std::string();
}

// A value written outside the game could be out of range or of the wrong kind: such a
// value reads as absent.
bool columnInt32(sqlite3_stmt* s, int col, int32_t& out) {
    if (sqlite3_column_type(s, col) != SQLITE_INTEGER) return false;
    sqlite3_int64 v = sqlite3_column_int64(s, col);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

// Busy: another process holds a lock that the busy timeout cannot wait out (two processes
// setting up one file at once can each wait on the other); trying again later succeeds.
enum class Fault { None, Damaged, Busy, Failed };

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

struct Connection {
    // Declared first so it is closed last, after the statements are finalized.
    std::unique_ptr<sqlite3, CloseDb> handle;
    sqlite3* db = nullptr;
    Statement getInt, setInt, addInt, getString, setString, delInt, delString, allInts, allStrings;
    Statement begin, commit, rollback;
};

Fault classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Fault::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Fault::Busy;
        default:
            return Fault::Failed;
    }
}

// Runs a statement that may return rows; collects the first column of each.
int execRows(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        if (rows) rows->push_back(columnText(s, 0));
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int prepareAll(Connection& c) {
    struct {
        Statement* st;
        const char* sql;
    } statements[] = {
        {&c.getInt, "SELECT value FROM ints WHERE key = ?1"},
        {&c.setInt,
         "INSERT INTO ints(key, value) VALUES(?1, ?2)"
         " ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&c.addInt,
         "INSERT INTO ints(key, value) VALUES(?1, ?2)"
         " ON CONFLICT(key) DO UPDATE SET"
         " value = max(-2147483648, min(2147483647, value + excluded.value))"},
        {&c.getString, "SELECT value FROM strings WHERE key = ?1"},
        {&c.setString,
         "INSERT INTO strings(key, value) VALUES(?1, ?2)"
         " ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&c.delInt, "DELETE FROM ints WHERE key = ?1"},
        {&c.delString, "DELETE FROM strings WHERE key = ?1"},
        {&c.allInts, "SELECT key, value FROM ints"},
        {&c.allStrings, "SELECT key, value FROM strings"},
        {&c.begin, "BEGIN IMMEDIATE"},
        {&c.commit, "COMMIT"},
        {&c.rollback, "ROLLBACK"},
    };
    for (auto& s : statements)
        if (int rc = s.st->prepare(c.db, s.sql); rc != SQLITE_OK) return rc;
    return SQLITE_OK;
}

// Opens and checks one store file. On failure `why` says what went wrong.
Fault openConnection(const std::string& path, Connection& c, std::string& why) {
    const bool memory = path == ":memory:";
    int rc =
        sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    c.handle.reset(c.db);
    auto fail = [&](int code) {
        why = c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(code);
        return classify(code);
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(c.db, 1);
    // Closing must not fold a journal into a file that turns out to be damaged.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);

    // Reads every page of the tables, so a truncated or scribbled file is caught here and
    // not in the middle of a match.
    std::vector<std::string> check;
    if ((rc = execRows(c.db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check.size() != 1 || check[0] != "ok") {
        why = check.empty() ? "integrity check gave no answer" : check[0];
        return Fault::Damaged;
    }
    // Nothing is written before the file is known to be empty or a store of ours: a file
    // that is neither is moved aside as it stands.
    std::vector<std::string> tables;
    if ((rc = execRows(c.db, "SELECT name FROM sqlite_schema", &tables)) != SQLITE_OK)
        return fail(rc);
    const bool fresh = tables.empty();
    if (!fresh && (rc = prepareAll(c)) != SQLITE_OK) {
        if ((rc & 0xff) != SQLITE_ERROR) return fail(rc);
        why = std::string("not a store of this game: ") + sqlite3_errmsg(c.db);
        return Fault::Damaged;
    }
    if (!memory) {
#ifdef __EMSCRIPTEN__
        // In a browser the page copies the file out after each commit and never closes the
        // store: a rollback journal leaves every committed state whole in the one file, where
        // a write-ahead log would keep it in a second file that is never folded back.
        const char* journal = "PRAGMA journal_mode=DELETE";
#else
        // WAL: one sync per commit, and readers in other processes do not block a writer.
        const char* journal = "PRAGMA journal_mode=WAL";
#endif
        if ((rc = execRows(c.db, journal, nullptr)) != SQLITE_OK) return fail(rc);
    }
    if ((rc = execRows(c.db, "PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK) return fail(rc);
    if (fresh) {
        // Both tables or neither, even if another process creates them at the same moment.
        std::string create = std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;";
        if ((rc = sqlite3_exec(c.db, create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc);
        if ((rc = prepareAll(c)) != SQLITE_OK) return fail(rc);
    }
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Fault::None;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames the damaged file, and the journal files that belong to it, to a name not yet
// taken. Returns the new name, or empty when the rename failed.
std::string moveAside(const std::string& path, std::string& why) {
    std::error_code ec;
    const std::string base = path + ".damaged-" + timestamp();
    std::string target = base;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        why = ec.message();
        return {};
    }
    // The journal belongs to the damaged file: it goes with it, and the fresh file starts
    // without one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
    return target;
}

// Why SQLite must not be pointed at this path, or empty when it may: it would wait on a
// pipe forever, or create a file at the far end of a link to nothing.
std::string unusableKind(const std::string& path) {
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return {};
    fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return "a link to nothing";
    if (fs::is_directory(st)) return "a folder, not a file";
    if (st.type() != fs::file_type::none && !fs::is_regular_file(st)) return "not a regular file";
    return {};
}

// Why the journal files beside a store may not be used, or empty when they may: SQLite
// would wait on a FIFO, or fail on a folder, at its first read.
std::string journalFilesUsable(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::file_status st = fs::symlink_status(path + suffix, ec);
        if (st.type() != fs::file_type::not_found && !fs::is_regular_file(st))
            return path + suffix + " is not a regular file";
    }
    return {};
}

// An exclusive lock on PATH.lock, held while a store file is opened, checked, moved aside
// and created afresh, so two processes never both replace it. Not held when the lock file
// cannot be made (a read-only folder, where no fresh file could be made either) or another
// process keeps it past the deadline.
class SetupLock {
public:
    SetupLock(const std::string& file, std::chrono::steady_clock::time_point deadline) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            why_ = "cannot make " + file + ": " + std::strerror(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                why_ = "another process holds " + file;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        held_ = true;
    }
    ~SetupLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    SetupLock(const SetupLock&) = delete;
    SetupLock& operator=(const SetupLock&) = delete;
    bool held() const { return held_; }
    const std::string& why() const { return why_; }  // when not held

private:
    int fd_ = -1;
    bool held_ = false;
    std::string why_;
};

// A write kept because it could not be saved, to be tried again.
struct Op {
    enum Kind { SetInt, AddInt, SetString, Delete } kind;
    std::string key;
    int32_t number = 0;
    std::string text;
};

using Unit = std::vector<Op>;  // the writes of one call: saved in one commit or kept

int32_t clampedSum(int32_t a, int32_t b) {
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// What the player is told while writes are kept.
std::string savingReason(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return "the store file is read-only";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program holds the store";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "the store file is damaged";
        default:
            return std::string("the store failed (") + sqlite3_errstr(rc) + ")";
    }
}

// The same for a store file that would not open for writing, from what the open said.
std::string openReason(const std::string& why) {
    auto has = [&](const char* w) { return why.find(w) != std::string::npos; };
    if (has("full")) return "the disk is full";
    if (has("readonly") || has("read-only") || has("ermission"))
        return "the store file is read-only";
    return "the store file cannot be written";
}

class SqliteStore final : public Store {
public:
    // `onFile` false: `c` is an in-memory copy of what the file at `path` held, and every
    // write is kept until the file opens for writing.
    SqliteStore(std::unique_ptr<Connection> c, std::string path, Log& log, bool persistent,
                std::string problem = {}, bool onFile = true)
        : c_(std::move(c)),
          path_(std::move(path)),
          log_(log),
          persistent_(persistent),
          onFile_(onFile),
          lastProblem_(std::move(problem)) {
        if (!onFile_) savingProblem_ = openReason(lastProblem_);
    }

    bool persistent() const override { return persistent_; }
    std::string lastProblem() const override { return lastProblem_; }
    std::string savingProblem() const override {
        return pending_.empty() && onFile_ ? "" : savingProblem_;
    }

    int32_t getInt(const std::string& key, int32_t def) const override {
        std::optional<int32_t> v = storedInt(key);
        bool present = v.has_value();
        int32_t value = v.value_or(0);
        overlayInt(key, present, value);
        return present ? value : def;
    }

    std::string getString(const std::string& key, const std::string& def) const override {
        std::optional<std::string> v = storedString(key);
        overlayString(key, v);
        return v ? *v : def;
    }

    bool hasInt(const std::string& key) const override {
        std::optional<int32_t> v = storedInt(key);
        bool present = v.has_value();
        int32_t value = v.value_or(0);
        overlayInt(key, present, value);
        return present;
    }

    bool hasString(const std::string& key) const override {
        std::optional<std::string> v = storedString(key);
        overlayString(key, v);
        return v.has_value();
    }

    bool setInt(const std::string& key, int32_t value) override {
        return write({{Op::SetInt, key, value, {}}}, key);
    }
    bool addInt(const std::string& key, int32_t delta) override {
        return write({{Op::AddInt, key, delta, {}}}, key);
    }
    bool setString(const std::string& key, const std::string& value) override {
        return write({{Op::SetString, key, 0, value}}, key);
    }
    bool setInts(const std::vector<std::pair<std::string, int32_t>>& values) override {
        Unit ops;
        std::string keys;
        for (const auto& [key, value] : values) {
            ops.push_back({Op::SetInt, key, value, {}});
            keys += (keys.empty() ? "" : ", ") + key;
        }
        return write(std::move(ops), keys);
    }
    bool deleteKey(const std::string& key) override {
        return write({{Op::Delete, key, 0, {}}}, key);
    }

    Spend spendInt(const std::string& key, int32_t price,
                   const std::vector<std::pair<std::string, int32_t>>& values) override {
        if (!retryPending()) return Spend::NotSaved;
        int rc = Use(c_->begin).step();
        int32_t held = 0;
        bool enough = false;
        if (rc == SQLITE_DONE) {
            Use q(c_->getInt);
            q.text(1, key);
            rc = q.step();
            if (rc == SQLITE_ROW && columnInt32(q.get(), 0, held)) enough = held >= price;
            if (rc == SQLITE_ROW) rc = SQLITE_DONE;
        }
        if (rc == SQLITE_DONE && enough) {
            rc = Use(c_->setInt).text(1, key).integer(2, held - price).step();
            for (size_t i = 0; rc == SQLITE_DONE && i < values.size(); ++i)
                rc = Use(c_->setInt).text(1, values[i].first).integer(2, values[i].second).step();
        }
        if (rc == SQLITE_DONE) rc = Use(c_->commit).step();
        if (rc != SQLITE_DONE) {
            rollback();
            writeFailed(key, rc);
            return Spend::NotSaved;
        }
        return enough ? Spend::Done : Spend::TooLittle;
    }

    bool retryPending() override {
        if (!onFile_ && !reopen()) return false;
        if (pending_.empty()) return true;
        // Each kept write in its own commit, in order. One that fails holds back the later
        // writes of its keys only, so a write that can never fit does not stop the rest.
        std::vector<Unit> kept;
        std::vector<uint64_t> keptIds;
        std::vector<std::string> held;
        int failed = SQLITE_DONE;
        for (size_t u = 0; u < pending_.size(); ++u) {
            Unit& unit = pending_[u];
            bool blocked = false;
            for (const auto& op : unit)
                blocked = blocked || std::find(held.begin(), held.end(), op.key) != held.end();
            int rc = blocked ? SQLITE_DONE : applyUnit(unit);
            if (blocked || rc != SQLITE_DONE) {
                if (!blocked) failed = rc;
                for (const auto& op : unit) held.push_back(op.key);
                kept.push_back(std::move(unit));
                keptIds.push_back(pendingIds_[u]);
            }
        }
        pending_ = std::move(kept);
        pendingIds_ = std::move(keptIds);
        if (!pending_.empty()) {
            if (failed != SQLITE_DONE) savingProblem_ = savingReason(failed);
            return false;
        }
        savingProblem_.clear();
        if (failing_) log_.info("store: saving works again; the kept writes are in " + path_);
        failing_ = false;
        return true;
    }

    std::vector<Entry> entries() const override {
        std::vector<Entry> out;
        int rc = SQLITE_DONE;
        {
            Use q(c_->allInts);
            while ((rc = q.step()) == SQLITE_ROW) {
                int32_t v;
                if (columnInt32(q.get(), 1, v))
                    out.push_back({columnText(q.get(), 0), true, v, {}});
            }
        }
        if (rc == SQLITE_DONE) {
            Use q(c_->allStrings);
            while ((rc = q.step()) == SQLITE_ROW)
                out.push_back({columnText(q.get(), 0), false, 0, columnText(q.get(), 1)});
        }
        readOk("(all)", rc);
        if (!pending_.empty()) {
            // The kept writes show as if saved.
            std::vector<std::string> keys;
            for (const auto& unit : pending_)
                for (const auto& op : unit) keys.push_back(op.key);
            std::erase_if(out, [&](const Entry& e) {
                return std::find(keys.begin(), keys.end(), e.key) != keys.end();
            });
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            for (const auto& key : keys) {
                if (hasInt(key)) out.push_back({key, true, getInt(key, 0), {}});
                if (hasString(key)) out.push_back({key, false, 0, getString(key, "")});
            }
        }
        std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.isInt && !b.isInt;
        });
        return out;
    }

private:
    std::optional<int32_t> storedInt(const std::string& key) const {
        Use q(c_->getInt);
        q.text(1, key);
        int rc = q.step();
        int32_t v;
        if (!readOk(key, rc) || rc != SQLITE_ROW || !columnInt32(q.get(), 0, v)) return {};
        return v;
    }
    std::optional<std::string> storedString(const std::string& key) const {
        Use q(c_->getString);
        q.text(1, key);
        int rc = q.step();
        if (!readOk(key, rc) || rc != SQLITE_ROW) return {};
        return columnText(q.get(), 0);
    }
    void overlayInt(const std::string& key, bool& present, int32_t& value) const {
        for (const auto& unit : pending_)
            for (const auto& op : unit) {
                if (op.key != key) continue;
                if (op.kind == Op::SetInt) {
                    present = true;
                    value = op.number;
                } else if (op.kind == Op::AddInt) {
                    value = clampedSum(present ? value : 0, op.number);
                    present = true;
                } else if (op.kind == Op::Delete) {
                    present = false;
                }
            }
    }
    void overlayString(const std::string& key, std::optional<std::string>& v) const {
        for (const auto& unit : pending_)
            for (const auto& op : unit) {
                if (op.key != key) continue;
                if (op.kind == Op::SetString) v = op.text;
                if (op.kind == Op::Delete) v.reset();
            }
    }

    int apply(const Op& op) {
        switch (op.kind) {
            case Op::SetInt:
                return Use(c_->setInt).text(1, op.key).integer(2, op.number).step();
            case Op::AddInt:
                return Use(c_->addInt).text(1, op.key).integer(2, op.number).step();
            case Op::SetString:
                return Use(c_->setString).text(1, op.key).text(2, op.text).step();
            case Op::Delete: {
                int rc = Use(c_->delInt).text(1, op.key).step();
                return rc == SQLITE_DONE ? Use(c_->delString).text(1, op.key).step() : rc;
            }
        }
        return SQLITE_MISUSE;
    }

    // The writes of one call, in one commit.
    int applyUnit(const Unit& unit) {
        int rc = Use(c_->begin).step();
        for (size_t i = 0; rc == SQLITE_DONE && i < unit.size(); ++i) rc = apply(unit[i]);
        if (rc == SQLITE_DONE) rc = Use(c_->commit).step();
        if (rc != SQLITE_DONE) rollback();
        return rc;
    }

    void rollback() {
        if (!sqlite3_get_autocommit(c_->db)) Use(c_->rollback).step();
    }

    // Keeps the new writes after the older kept ones and tries them all.
    bool write(Unit ops, const std::string& keys) {
        // Counts kept for the same key add up in one entry.
        if (ops.size() == 1 && ops[0].kind == Op::AddInt && !pending_.empty() &&
            pending_.back().size() == 1 && pending_.back()[0].kind == Op::AddInt &&
            pending_.back()[0].key == ops[0].key) {
            pending_.back()[0].number = clampedSum(pending_.back()[0].number, ops[0].number);
            pendingIds_.back() = ++lastId_;
        } else {
            pending_.push_back(std::move(ops));
            pendingIds_.push_back(++lastId_);
        }
        const uint64_t mine = pendingIds_.back();
        if (retryPending()) return true;
        // Saved unless kept: the kept writes stay in order, so this one would be the last.
        if (pendingIds_.back() != mine) return true;
        lastProblem_ = "could not save " + quoted(keys) + " in " + path_ + " (" + savingProblem_ +
                       "); kept for this run and tried again with the next write";
        if (!failing_) log_.error("store: " + lastProblem_);
        failing_ = true;
        return false;
    }

    void writeFailed(const std::string& key, int rc) {
        lastProblem_ =
            "could not save " + quoted(key) + " in " + path_ + " (" + savingReason(rc) + ")";
        log_.error("store: " + lastProblem_);
    }

    // A store read from a file that would not open for writing: tries that file again, at
    // most once a second.
    bool reopen();

    // A read that fails would fail every frame: say it once until reads work again.
    bool readOk(const std::string& key, int rc) const {
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            readFailing_ = false;
            return true;
        }
        lastProblem_ =
            "could not read " + quoted(key) + " from " + path_ + " (" + sqlite3_errstr(rc) + ")";
        if (!readFailing_) log_.error("store: " + lastProblem_ + "; using defaults");
        readFailing_ = true;
        return false;
    }

    std::unique_ptr<Connection> c_;
    std::string path_;
    Log& log_;
    bool persistent_;
    bool onFile_;
    std::vector<Unit> pending_;
    std::vector<uint64_t> pendingIds_;  // one for each kept unit, in order
    uint64_t lastId_ = 0;
    std::string savingProblem_;
    bool failing_ = false;
    std::chrono::steady_clock::time_point lastReopen_{};
    mutable std::string lastProblem_;
    mutable bool readFailing_ = false;
};

bool SqliteStore::reopen() {
    auto now = std::chrono::steady_clock::now();
    if (now - lastReopen_ < std::chrono::seconds(1)) return false;
    lastReopen_ = now;
    if (!journalFilesUsable(path_).empty()) return false;
    auto c = std::make_unique<Connection>();
    std::string why;
    if (openConnection(path_, *c, why) != Fault::None) return false;
    browserWatchCommits(c->db);
    c_ = std::move(c);
    onFile_ = true;
    persistent_ = true;
    log_.info("store: " + path_ + " opens for writing again");
    return true;
}

std::unique_ptr<Connection> memoryConnection(Log& log) {
    auto c = std::make_unique<Connection>();
    std::string why;
    if (openConnection(":memory:", *c, why) != Fault::None) {
        // Only an out-of-memory gets here; there is nothing sensible left to do.
        log.error("store: cannot start an in-memory store (" + why + ")");
        std::abort();
    }
    return c;
}

std::unique_ptr<Store> inMemory(Log& log, std::string problem = {}) {
    return std::make_unique<SqliteStore>(memoryConnection(log), ":memory:", log, false,
                                         std::move(problem));
}

// Copies what the store file at `path` holds into an in-memory connection, reading it
// without writing anything (not even its journal files); false when it cannot be read.
bool readSnapshot(const std::string& path, Connection& into) {
    sqlite3* raw = nullptr;
    std::string uri = "file:" + path + "?mode=ro&immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (rc != SQLITE_OK) return false;
    bool ok = true;
    for (const char* table : {"ints", "strings"}) {
        std::string sql = std::string("SELECT key, value FROM ") + table;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) return false;
        Statement& set = std::string(table) == "ints" ? into.setInt : into.setString;
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            const std::string key = columnText(q, 0), text = columnText(q, 1);
            Use w(set);
            w.text(1, key);
            int32_t v;
            if (set.get() == into.setInt.get()) {
                if (!columnInt32(q, 1, v)) continue;
                w.integer(2, v);
            } else {
                w.text(2, text);
            }
            w.step();
        }
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(q);
    }
    return ok;
}

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, Log& log) {
    if (path == ":memory:") return inMemory(log);
    if (std::string why = browserWhyNotKept(path); !why.empty()) {
        log.error("store: this browser keeps no storage for " + path + " (" + why +
                  "); progress will not be kept this run");
        return inMemory(log);
    }

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    SetupLock lock(path + ".lock", deadline);
    bool movedAside = false;
    std::string why;
    for (;;) {
        why = unusableKind(path);
        if (why.empty()) why = journalFilesUsable(path);
        if (!why.empty()) break;
        auto c = std::make_unique<Connection>();
        Fault f = Fault::None;
        const bool existed = fs::is_regular_file(path, ec);
        uintmax_t size = existed ? fs::file_size(path, ec) : kMinStoreBytes;
        if (existed && !ec && size < kMinStoreBytes) {
            why = (size == 1 ? std::string("1 byte") : std::to_string(size) + " bytes") +
                  " long, too short to be a store";
            f = Fault::Damaged;
        } else {
            f = openConnection(path, *c, why);
        }
        if (f == Fault::None) {
            browserWatchCommits(c->db);
            return std::make_unique<SqliteStore>(std::move(c), path, log, true);
        }
        c.reset();  // closed before the file is renamed
        // A store that could not be made (a full disk) leaves no empty file behind, which the
        // next start would take for a damaged one.
        if (!existed && lock.held())
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                if (fs::file_size(path + suffix, ec) == 0 && !ec) fs::remove(path + suffix, ec);
        if (f == Fault::Busy && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (f == Fault::Damaged && !movedAside) {
            // Without the lock another process could be replacing it at this very moment.
            std::string renameWhy = lock.why();
            std::string aside = lock.held() ? moveAside(path, renameWhy) : std::string();
            if (!aside.empty()) {
                log.warning("store: " + path + " is damaged (" + why + "); moved it to " + aside +
                            " and started a fresh store");
                movedAside = true;
                continue;
            }
            why += "; could not move it aside: " + renameWhy;
        }
        break;
    }
    std::string problem = "cannot open " + path + " (" + why + ")";
    if (fs::is_regular_file(path, ec)) {
        auto c = memoryConnection(log);
        if (readSnapshot(path, *c)) {
            log.error("store: " + problem + "; showing the progress it holds, which cannot be " +
                      "saved until it opens");
            return std::make_unique<SqliteStore>(std::move(c), path, log, false, problem, false);
        }
    }
    log.error("store: " + problem + "; progress will not be kept this run");
    return inMemory(log, problem);
}

std::string maskedStoreValue(const std::string& key, const std::string& value) {
    const std::string_view suffix = "Token";
    return key.size() >= suffix.size() && key.ends_with(suffix) && !value.empty() ? "<hidden>"
                                                                                  : value;
}

std::string defaultDataDir() {
    fs::path dir;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is to be ignored.
    if (xdg && xdg[0] == '/')
        dir = fs::path(xdg) / "chomp";
    else if (home && home[0])
        dir = fs::path(home) / ".local" / "share" / "chomp";
    else
        dir = fs::path(".chomp");
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

}  // namespace chomp
