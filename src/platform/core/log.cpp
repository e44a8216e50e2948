/*
 * Turns each message into a single line, keeps it in memory, then sends it to standard error and
 * the log file if its level reaches the minimum.
 */
#include "platform/core/log.hpp"

namespace chomp {

const char* logLevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

Log::Log() = default;
Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::openFile(const std::string& path) {
    if (file_) std::fclose(file_);
    // Appends to an existing file. The previous file is already closed, so a failed open leaves
    // file output off.
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void Log::write(LogLevel level, std::string_view text) {
    // One line each: embedded newlines would let a message forge further lines.
    std::string clean(text);
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
    // Kept before the level check, so lines below min_ can be read back too. Past 100000 lines,
    // new ones are still printed but not kept.
    if (lines_.size() < 100000) lines_.push_back({level, clean});
    if (level < min_) return;
    if (echo_) std::fprintf(stderr, "[%s] %s\n", logLevelName(level), clean.c_str());
    if (file_) {
        std::fprintf(file_, "[%s] %s\n", logLevelName(level), clean.c_str());
        std::fflush(file_);
    }
}

// Compares whole lines, not parts of them.
bool Log::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

}  // namespace chomp
