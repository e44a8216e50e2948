/*
 * Wraps a store so that reads pass straight through, while sets, adds, spends and deletes are
 * bracketed by two journal lines. The first goes out before the wrapped store is called and the
 * second after its result is known, so a reader can tell finished writes from interrupted ones.
 * Callers get the wrapped store's own result: a journal failure does not stop the write, but is
 * remembered and read through storeJournalProblem.
 */
#include "platform/store/write_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/files.hpp"

namespace chomp {

namespace {

// Two digits per byte, high half first: 'C' is 0x43, so 4 then 3 gives "43". The loop variable is
// unsigned because a negative char would index outside the digits.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class JournalStore final : public Store {
public:
    JournalStore(std::unique_ptr<Store> inner, int fd, std::string file)
        : inner_(std::move(inner)), fd_(fd), file_(std::move(file)) {}
    // The wrapper owns the descriptor from construction on.
    ~JournalStore() override { ::close(fd_); }

    int32_t getInt(const std::string& key, int32_t def) const override {
        return inner_->getInt(key, def);
    }
    bool setInt(const std::string& key, int32_t value) override {
        std::string what = "int " + hex(key) + " " + std::to_string(value) + "\n";
        return journaled(what, [&] { return inner_->setInt(key, value); });
    }
    bool addInt(const std::string& key, int32_t delta) override {
        std::string what = "add " + hex(key) + " " + std::to_string(delta) + "\n";
        note("begin " + what);
        // The begin line can hold only the delta, as the sum is not known until the store has
        // added it. Adding 1 to 41 notes "add ... 1", then "int ... 42" read back afterwards.
        bool ok = inner_->addInt(key, delta);
        // Done with the value the key holds then, as a plain write would say it.
        note(ok ? "done int " + hex(key) + " " + std::to_string(inner_->getInt(key, 0)) + "\n"
                : "kept " + what);
        return ok;
    }
    std::string getString(const std::string& key, const std::string& def) const override {
        return inner_->getString(key, def);
    }
    bool setString(const std::string& key, const std::string& value) override {
        std::string what = "string " + hex(key) + " " + hex(value) + "\n";
        return journaled(what, [&] { return inner_->setString(key, value); });
    }
    bool setInts(const std::vector<std::pair<std::string, int32_t>>& values) override {
        std::string what = intsLine(values);
        return journaled(what, [&] { return inner_->setInts(values); });
    }
    Spend spendInt(const std::string& key, int32_t price,
                   const std::vector<std::pair<std::string, int32_t>>& values) override {
        // Noted as the write of several it is once done: the count as it ends, and the rest.
        int32_t before = inner_->getInt(key, 0);
        auto all = values;
        // The paid key goes first so that its value can be replaced at index 0 below. With 50 held
        // and a price of 20, the begin line says 30.
        all.insert(all.begin(), {key, before - price});
        note("begin " + intsLine(all));
        Spend r = inner_->spendInt(key, price, values);
        // Read again because another writer may have changed the count since the first read:
        // raised from 50 to 55 before the spend, it ends at 35, not 30.
        all[0].second = inner_->getInt(key, 0);
        if (r == Spend::Done)
            note("done " + intsLine(all));
        else
            note("kept " + intsLine(all));
        return r;
    }
    bool hasInt(const std::string& key) const override { return inner_->hasInt(key); }
    bool hasString(const std::string& key) const override { return inner_->hasString(key); }
    bool deleteKey(const std::string& key) override {
        std::string what = "delete " + hex(key) + "\n";
        return journaled(what, [&] { return inner_->deleteKey(key); });
    }
    std::vector<Entry> entries() const override { return inner_->entries(); }
    bool persistent() const override { return inner_->persistent(); }
    std::string lastProblem() const override { return inner_->lastProblem(); }
    std::string savingProblem() const override { return inner_->savingProblem(); }
    bool retryPending() override { return inner_->retryPending(); }

    const std::string& problem() const { return problem_; }

private:
    // One line for the whole group, so its values share one begin and one outcome: a=1, b=2 gives
    // "ints 61 1 62 2".
    static std::string intsLine(const std::vector<std::pair<std::string, int32_t>>& values) {
        std::string what = "ints";
        for (const auto& [key, value] : values)
            what += " " + hex(key) + " " + std::to_string(value);
        return what + "\n";
    }
    // "begin" before the write, "done" only for a write that is in the file; one the store
    // kept to try again is "kept".
    template <class Write>
    bool journaled(const std::string& what, Write&& write) {
        // Must come before the write, or a kill between the two could leave a value in the store
        // that no line accounts for.
        note("begin " + what);
        bool ok = write();
        note((ok ? "done " : "kept ") + what);
        return ok;
    }
    // One write(2) per line: with O_APPEND a line is never split by a kill.
    void note(const std::string& line) {
        // Only the first failure is kept; later ones do not overwrite it.
        std::string why;
        if (!writeAll(fd_, line, why) && problem_.empty())
            problem_ = "cannot write the store journal \"" + file_ + "\": " + why;
    }
    std::unique_ptr<Store> inner_;
    int fd_;
    std::string file_;
    std::string problem_;
};

}  // namespace

std::unique_ptr<Store> journalStoreWrites(std::unique_ptr<Store> inner, const std::string& file,
                                          std::string& error) {
    std::string why;
    int fd = openAppendFile(file, why);
    // On failure the wrapped store is destroyed too, since this function already owns it.
    if (fd < 0) {
        error = "cannot open the store journal \"" + file + "\": " + why;
        return nullptr;
    }
    return std::make_unique<JournalStore>(std::move(inner), fd, file);
}

std::string storeJournalProblem(const Store& store) {
    // The pointer form of the cast yields null for another kind of store, which then reports an
    // empty problem.
    auto* j = dynamic_cast<const JournalStore*>(&store);
    return j ? j->problem() : std::string();
}

}  // namespace chomp
