/*
 * Saves a finished match's replay, trims the folder to the newest match files and replaces the
 * best one when the score beats it. The replay is encoded once, and the same bytes go to both
 * files. The match file comes first: if it cannot be written, the function returns before it
 * prunes or looks at the best file.
 */
#include "app/replay_files.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/core/files.hpp"

namespace chomp {

namespace fs = std::filesystem;

// Fixed-width, zero-padded UTC fields make names sort by time: 1500000000 ns gives
// 19700101-000001-500.
static std::string stampOf(int64_t ns) {
    std::time_t secs = std::time_t(ns / 1000000000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  int((ns / 1000000) % 1000 + 1000) % 1000);
    return buf;
}

std::string keepMatchReplay(const std::string& dataDir, const Replay& r, Log& log) {
    fs::path dir = fs::path(dataDir) / "replays";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        log.error("cannot keep the match's replay: no folder " + dir.string());
        return {};
    }
    const std::string bytes = encodeReplay(r);
    std::string base = "match-" + stampOf(r.wallClockNs);
    fs::path file = dir / (base + ".chrp");
    // symlink_status does not follow links, so even a dangling link counts as a taken name. A
    // second match with the same stamp gets "-2".
    for (int n = 2; fs::exists(fs::symlink_status(file, ec)); ++n)
        file = dir / (base + "-" + std::to_string(n) + ".chrp");
    std::string why;
    if (!writeWholeFile(file.string(), bytes, why)) {
        log.error("cannot keep the match's replay " + file.string() + " (" + why + ")");
        return {};
    }
    log.info("Replay of this match (" + describeResult(r.result) + "): " + file.string());

    // The last ten: their names sort by when they were played.
    std::vector<fs::path> kept;
    for (const auto& en : fs::directory_iterator(dir, ec)) {
        std::string name = en.path().filename().string();
        if (en.is_regular_file(ec) && name.starts_with("match-") && name.ends_with(".chrp"))
            kept.push_back(en.path());
    }
    std::sort(kept.begin(), kept.end());
    // Adding on the left avoids unsigned wrap-around: 12 files lose the first two, 7 lose none.
    for (size_t i = 0; i + kKeptReplays < kept.size(); ++i) fs::remove(kept[i], ec);

    // The best: a best file that cannot be read is replaced.
    fs::path best = dir / "best.chrp";
    auto old = loadReplay(best.string(), true);
    const Replay* was = std::get_if<Replay>(&old);
    // Strictly greater, so a tie keeps the earlier best.
    if (!was || r.result.score > was->result.score) {
        if (writeWholeFile(best.string(), bytes, why))
            log.info("It is the best match so far: " + best.string());
        else
            log.error("cannot keep the best match's replay " + best.string() + " (" + why + ")");
    }
    return file.string();
}

}  // namespace chomp
