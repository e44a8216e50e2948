/*
 * Runs one store command from words already split by the shell, and turns the outcome into an exit
 * status: 0 done, 1 for a missing entry or a store that failed, 2 for bad usage. The path overload
 * opens the store and hands it to the other one, which checks the shape of the command, then the
 * key, then the store, before touching an entry. Results go to `out`, complaints to `err`.
 */
#include "platform/store/prefs_cli.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>

#include "platform/core/log.hpp"
#include "platform/store/store.hpp"

namespace chomp {

const char* const kPrefsUsage =
    "usage: chomp prefs list | get KEY | set-int KEY N | set-string KEY TEXT | delete KEY";

namespace {

const char* const kUsage = kPrefsUsage;

// The whole string must be the number: "12x" stops at the x, so p != end, and "2147483648" is out
// of range; both give nullopt, as do "+5" and " 5", which from_chars does not accept.
std::optional<int32_t> parseInt32(const std::string& s) {
    int32_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

// One entry, one line: control characters would break that.
std::string printable(const std::string& s) {
    std::string out;
    // Unsigned, so that the bytes of UTF-8 text (0x80 and up) do not compare as negative, fall
    // under 0x20 and come out escaped.
    for (unsigned char ch : s) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else if (ch == '\t')
            out += "\\t";
        else if (ch < 0x20 || ch == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else
            out += char(ch);
    }
    return out;
}

// A non-empty string whose key ends in "Token" prints as <hidden>, for `get` as well as `list`.
void printEntry(std::ostream& out, const Store::Entry& e) {
    out << printable(e.key);
    if (e.isInt)
        out << " int " << e.intValue << "\n";
    else
        out << " string " << printable(maskedStoreValue(e.key, e.stringValue)) << "\n";
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args, Store& store, std::ostream& out,
                    std::ostream& err) {
    auto usage = [&] {
        err << kUsage << "\n";
        return 2;
    };
    if (args.empty()) return usage();
    const std::string& cmd = args[0];
    const size_t n = args.size();

    if (cmd == "help" || cmd == "--help") {
        out << kUsage << "\n";
        return 0;
    }
    // Whatever it would read or write, a store that lives in memory only would mislead.
    const bool known = (cmd == "list" && n == 1) || ((cmd == "get" || cmd == "delete") && n == 2) ||
                       ((cmd == "set-int" || cmd == "set-string") && n == 3);
    // Checked before the store's state, so an empty key is a usage error (2) even when the store
    // did not open.
    if (known && n >= 2 && args[1].empty()) {
        err << "chomp prefs: a key cannot be empty\n";
        return 2;
    }
    if (known && !store.persistent()) {
        err << "chomp prefs: " << store.lastProblem() << "\n";
        return 1;
    }
    // The store logs a failed write; the exit status and this line tell the shell.
    auto notSaved = [&](const char* what, const std::string& key) {
        std::string problem = store.lastProblem();
        err << "chomp prefs: "
            << (problem.empty() ? std::string(what) + " " + printable(key) : printable(problem))
            << "\n";
        return 1;
    };
    if (cmd == "list" && n == 1) {
        for (auto& e : store.entries()) printEntry(out, e);
        return 0;
    }
    if (cmd == "get" && n == 2) {
        const std::string& key = args[1];
        // Integers and strings are separate tables, so one key can have both; `get` then prints
        // two lines, the integer first as in `list`.
        bool isInt = store.hasInt(key), isString = store.hasString(key);
        if (!isInt && !isString) {
            err << "chomp prefs: no entry " << printable(key) << "\n";
            return 1;
        }
        if (isInt) printEntry(out, {key, true, store.getInt(key, 0), {}});
        if (isString) printEntry(out, {key, false, 0, store.getString(key)});
        return 0;
    }
    if (cmd == "set-int" && n == 3) {
        auto v = parseInt32(args[2]);
        if (!v) {
            err << "chomp prefs: not a 32-bit integer: " << printable(args[2]) << "\n";
            return 2;
        }
        if (!store.setInt(args[1], *v)) return notSaved("could not save", args[1]);
        return 0;
    }
    if (cmd == "set-string" && n == 3) {
        if (!store.setString(args[1], args[2])) return notSaved("could not save", args[1]);
        return 0;
    }
    if (cmd == "delete" && n == 2) {
        const std::string& key = args[1];
        // Deleting an absent key succeeds in SQL, so without this look the command would return 0
        // for a mistyped key.
        if (!store.hasInt(key) && !store.hasString(key)) {
            err << "chomp prefs: no entry " << printable(key) << "\n";
            return 1;
        }
        if (!store.deleteKey(key)) return notSaved("could not delete", key);
        return 0;
    }
    return usage();
}

// The log is made before the store, which keeps a reference to it, and so outlives it. Only
// warnings logged while opening are passed on: after a damaged file is moved aside, `list` warns,
// prints no entries and returns 0.
int runPrefsCommand(const std::vector<std::string>& args, const std::string& storePath,
                    std::ostream& out, std::ostream& err) {
    Log log;
    log.setEcho(false);
    auto store = openSqliteStore(storePath, log);
    for (auto& l : log.lines())
        if (l.level == LogLevel::Warning) err << "[warning] " << l.text << "\n";
    return runPrefsCommand(args, *store, out, err);
}

}  // namespace chomp
