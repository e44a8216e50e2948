/*
 * Decorates a store so that each write leaves a trace in a text file, while reads pass straight
 * through to the wrapped store. A write builds its line once, notes it as begun, forwards the
 * call, then notes the same text as done, so the two lines can be matched. The wrapper owns both
 * the inner store and the descriptor that the factory at the end opens for it.
 */
#include "platform/store/write_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace chomp {

namespace {

// An empty string gives no digits, so a line for an empty value ends in a space after the key.
std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    // Unsigned, since a byte such as 0xe9 in a signed char would give a negative index; here it
    // yields "e9".
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class JournalStore final : public Store {
public:
    JournalStore(std::unique_ptr<Store> inner, int fd) : inner_(std::move(inner)), fd_(fd) {}
    ~JournalStore() override { ::close(fd_); }

    int32_t getInt(const std::string& key, int32_t def) const override {
        return inner_->getInt(key, def);
    }
    void setInt(const std::string& key, int32_t value) override {
        std::string what = "int " + hex(key) + " " + std::to_string(value) + "\n";
        note("begin " + what);
        inner_->setInt(key, value);
        note("done " + what);
    }
    std::string getString(const std::string& key, const std::string& def) const override {
        return inner_->getString(key, def);
    }
    void setString(const std::string& key, const std::string& value) override {
        std::string what = "string " + hex(key) + " " + hex(value) + "\n";
        note("begin " + what);
        inner_->setString(key, value);
        note("done " + what);
    }
    // Forwarded as one call, because the inherited default would go through setInt pair by pair
    // and lose the inner store's grouping.
    void setInts(const std::vector<std::pair<std::string, int32_t>>& values) override {
        std::string what = "ints";
        for (const auto& [key, value] : values)
            what += " " + hex(key) + " " + std::to_string(value);
        what += "\n";
        note("begin " + what);
        inner_->setInts(values);
        note("done " + what);
    }
    bool hasInt(const std::string& key) const override { return inner_->hasInt(key); }
    bool hasString(const std::string& key) const override { return inner_->hasString(key); }
    void deleteKey(const std::string& key) override {
        note("begin delete " + hex(key) + "\n");
        inner_->deleteKey(key);
        note("done delete " + hex(key) + "\n");
    }
    std::vector<Entry> entries() const override { return inner_->entries(); }
    bool persistent() const override { return inner_->persistent(); }
    std::string lastProblem() const override { return inner_->lastProblem(); }

private:
    // One write(2) per line: with O_APPEND a line is never split by a kill.
    void note(const std::string& line) {
        const char* p = line.data();
        size_t left = line.size();
        // A short write resumes where it stopped: if 25 of 40 bytes went out, the next pass sends
        // the other 15.
        while (left > 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // a journal that cannot be written only weakens the test
            p += n;
            left -= size_t(n);
        }
    }
    std::unique_ptr<Store> inner_;
    int fd_;
};

}  // namespace

std::unique_ptr<Store> journalStoreWrites(std::unique_ptr<Store> inner, const std::string& file,
                                          std::string& error) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // `inner` was taken by value, so on failure it is destroyed here and the caller no longer has
    // a store.
    if (fd < 0) {
        error = "cannot open the store journal \"" + file + "\": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<JournalStore>(std::move(inner), fd);
}

}  // namespace chomp
