#include "game/daily_arena.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/core/files.hpp"
#include "platform/data/json.hpp"

namespace chomp {

namespace fs = std::filesystem;

DailyArena DailyArena::forDay(int64_t day) {
    // splitmix64 of the day: neighbouring days get unrelated seeds. Written out here, since
    // the daily seed is part of what players share and must never change with the library.
    uint64_t z = uint64_t(day) + 0x636F6D70u + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    DailyArena a;
    a.day = day;
    a.seed = z & 0x7fffffffffffffffull;
    int64_t m = day % 6;
    a.stage = int32_t(4 + (m < 0 ? m + 6 : m));
    return a;
}

int64_t DailyArena::dayOf(DateTime t) {
    using namespace std::chrono;
    return floor<days>(t).time_since_epoch().count();
}

std::string DailyArena::dateText(int64_t day) {
    using namespace std::chrono;
    year_month_day ymd{sys_days{days{day}}};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return buf;
}

std::optional<DailyBest> readDailyBest(const std::string& dataDir, int64_t day) {
    std::string text, why;
    if (readBoundedFile((fs::path(dataDir) / DailyArena::kBestInfo).string(), kMaxSettingsBytes,
                        text, why) != FileRead::Ok)
        return std::nullopt;
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object() || !j.value("day", Json()).is_number_integer() ||
        !j.value("score", Json()).is_number_integer() || j["day"].get<int64_t>() != day)
        return std::nullopt;
    DailyBest b;
    b.day = day;
    b.score = j["score"].get<int32_t>();
    b.name = j.value("name", Json()).is_string() ? j["name"].get<std::string>() : "";
    b.replayFile = (fs::path(dataDir) / DailyArena::kBestReplay).string();
    std::error_code ec;
    if (!fs::is_regular_file(b.replayFile, ec)) return std::nullopt;
    return b;
}

bool offerDailyBest(const std::string& dataDir, int64_t day, int32_t score, const std::string& name,
                    const std::string& replayBytes, std::string& why) {
    if (auto kept = readDailyBest(dataDir, day); kept && kept->score >= score) return false;
    // The recording first: a crash between the two leaves the old note, which names another
    // day or a lower score, so the next match simply offers again.
    if (!writeWholeFile((fs::path(dataDir) / DailyArena::kBestReplay).string(), replayBytes, why))
        return false;
    Json info = {{"day", day}, {"score", score}, {"name", name}};
    return writeWholeFile((fs::path(dataDir) / DailyArena::kBestInfo).string(), info.dump(), why);
}

}  // namespace chomp
