/*
 * Connects recordings to the match plan through callbacks. setUpRaces installs what seeds a match,
 * what the menu offers to race and what Share sends; they run later, so they capture copies of the
 * settings, and the recorder by pointer, which must still be alive then. keepDailyBest works
 * separately, on a finished recording, and writes the file that the race offer reads back.
 */
#include "app/race.hpp"

#include <chrono>

#include "app/ghost_run.hpp"
#include "app/replay_run.hpp"
#include "app/share_link.hpp"
#include "game/daily_arena.hpp"
#include "game/match_plan.hpp"
#include "platform/app/web_page.hpp"

namespace chomp {

static DateTime startOf(const Replay& r) {
    return DateTime(
        std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds(r.wallClockNs)));
}

void keepDailyBest(const std::string& dataDir, const Replay& r, Log& log) {
    // The day comes from the recording's own wall clock, not from the moment of this call.
    DailyArena day = DailyArena::on(startOf(r));
    // An end frame of 0 means the match was not over, so it is turned away whatever its score.
    if (r.seed != day.seed || r.stage != day.stage || r.result.endFrame == 0) return;
    std::string name;
    for (const Store::Entry& en : r.store)
        if (!en.isInt && en.key == "yourName") name = en.stringValue;
    std::string why;
    // False with an empty `why` is no error: the recording was not kept, and nothing is logged.
    if (offerDailyBest(dataDir, day.day, r.result.score, name, encodeReplay(r), why))
        log.info("The daily arena's best of " + DailyArena::dateText(day.day) +
                 " is kept: " + describeResult(r.result));
    else if (!why.empty())
        log.error("cannot keep the daily arena's best (" + why + ")");
}

void setUpRaces(Engine& e, RaceSetUp s) {
    MatchPlan* plan = MatchPlan::of(e);
    if (!plan) return;
    if (ReplayRecorder* rec = s.recorder)
        plan->seedMatch = [rec](Engine&, uint64_t seed) { rec->setArenaSeed(seed); };
    // A shared recording first; else the day's best, read afresh each time the menu opens.
    auto shared = s.shared
                      ? std::optional<GhostEntry>(ghostEntryOf(*s.shared, s.assetsDir, s.dataDir))
                      : std::nullopt;
    plan->raceOffer = [shared, assets = s.assetsDir,
                       dir = s.dataDir](Engine& en) -> std::optional<GhostEntry> {
        // A shared recording is offered whatever the day, and the daily file is not read.
        if (shared) return shared;
        DailyArena day = DailyArena::on(en.clock().now());
        std::optional<DailyBest> best = readDailyBest(dir, day.day);
        if (!best) return std::nullopt;
        // The default refuses a recording made by another build, so after an update the day's best
        // may go unoffered, with a warning.
        auto r = loadReplay(best->replayFile);
        if (auto* why = std::get_if<std::string>(&r)) {
            en.log().warning("the daily arena's best cannot be raced: " + *why);
            return std::nullopt;
        }
        return ghostEntryOf(std::get<Replay>(r), assets, dir);
    };
    if (shared && s.raceNow) plan->planRace(*shared);
    if (webCanShare() && s.windowed && s.lastMatch)
        plan->share = [last = s.lastMatch](Engine& en) {
            // Fetched when Share is used, not at set-up, so it is the latest match.
            std::optional<Replay> r = last();
            if (!r) {
                en.log().warning("Share: no match was recorded");
                return;
            }
            std::string link = shareLink(webPageAddress(), encodeReplay(*r));
            en.log().info("Share: a link of " + std::to_string(link.size()) + " characters");
            webShare(link);
        };
}

}  // namespace chomp
