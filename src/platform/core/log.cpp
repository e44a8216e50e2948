/*
 * Turns each message into a single line for an in-memory list, standard error and a file opened on
 * request. The list is filled ahead of the level filter, so it also holds lines that are never
 * printed. The descriptor belongs to the log: negative means no file, and the destructor closes
 * it.
 */
#include "platform/core/log.hpp"

#include <unistd.h>

#include <cstdio>

#include "platform/core/files.hpp"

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
    if (fd_ >= 0) ::close(fd_);
}

bool Log::openFile(const std::string& path, std::string* why) {
    // The earlier file is closed first, so a failed open leaves the log with no file.
    if (fd_ >= 0) ::close(fd_);
    std::string problem;
    fd_ = openAppendFile(path, problem);
    if (fd_ < 0 && why) *why = problem;
    return fd_ >= 0;
}

void Log::write(LogLevel level, std::string_view text) {
    // One line each: embedded newlines would let a message forge further lines.
    std::string clean(text);
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
    // Past 100000 lines the list stops growing, while printing goes on.
    if (lines_.size() < 100000) lines_.push_back({level, clean});
    if (level < min_) return;
    if (echo_) std::fprintf(stderr, "[%s] %s\n", logLevelName(level), clean.c_str());
    // The first failure's reason is kept; later lines are still tried.
    if (fd_ >= 0) {
        std::string why;
        // One write per line, so lines of two processes never interleave.
        if (!writeAll(fd_, "[" + std::string(logLevelName(level)) + "] " + clean + "\n", why) &&
            fileProblem_.empty())
            fileProblem_ = why;
    }
}

bool Log::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

}  // namespace chomp
