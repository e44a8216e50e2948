#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace chomp {

enum class LogLevel { Debug, Info, Warning, Error };
const char* logLevelName(LogLevel l);

// Single plain lines, each with a level: "[info] text". Goes to standard error and, once
// opened, to a log file. Tests may read back what was written.
class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(LogLevel level, std::string_view text);
    void info(std::string_view t) { write(LogLevel::Info, t); }
    void warning(std::string_view t) { write(LogLevel::Warning, t); }
    void error(std::string_view t) { write(LogLevel::Error, t); }
    void debug(std::string_view t) { write(LogLevel::Debug, t); }

    bool openFile(const std::string& path);
    void setEcho(bool toStderr) { echo_ = toStderr; }
    void setMinLevel(LogLevel l) { min_ = l; }

    // Every line written so far (level + text), kept for tests and the state dump.
    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    FILE* file_ = nullptr;
    bool echo_ = true;
    LogLevel min_ = LogLevel::Info;
};

}  // namespace chomp
