#include "app/app.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/assemble.hpp"
#include "app/race.hpp"
#include "app/replay_files.hpp"
#include "app/replay_run.hpp"
#include "app/replay_screen.hpp"
#include "app/series.hpp"
#include "app/share_link.hpp"
#include "game/match_plan.hpp"
#include "platform/app/main_loop.hpp"
#include "platform/app/script_feed.hpp"
#include "platform/app/setup.hpp"
#include "platform/app/web_page.hpp"
#include "platform/app/window.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/files.hpp"
#include "platform/core/frame_times.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/data/dump.hpp"
#include "platform/services/services.hpp"
#include "platform/store/folder_lock.hpp"
#include "platform/store/prefs_cli.hpp"
#include "platform/store/settings.hpp"
#include "platform/store/write_journal.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

namespace fs = std::filesystem;

static const char* kUsage =
    "usage: chomp [options]\n"
    "       chomp [--data-dir DIR] prefs list | get KEY | set-int KEY N | set-string KEY TEXT |\n"
    "             delete KEY\n"
    "       chomp [--data-dir DIR] notifications    the channels and reminders scheduled\n"
    "options:\n"
    "  --scene NAME        start in this scene (default: the first scene)\n"
    "  --headless          no window: fixed frame time, as fast as the machine allows\n"
    "  --frames N          stop after N frames\n"
    "  --seconds S         stop after S seconds of game time\n"
    "  --seed N            seed the random source\n"
    "  --data-dir DIR      keep the store and the log in DIR\n"
    "  --assets DIR        read scenes and resources from DIR\n"
    "  --dump FILE         at exit, write the scene and the store as JSON\n"
    "  --autopilot         the player's creature steers itself\n"
    "  --careless          with --autopilot: it eats but heeds no threat (for tuning)\n"
    "  --window WxH        window size (default 540x960)\n"
    "  --fullscreen        fill the screen\n"
    "  --screenshot FILE   write the last frame as PNG at exit\n"
    "  --frame-time S      headless frame time in seconds (default 1/60)\n"
    "  --stats             print frame-time percentiles at exit (F3 shows them in a window)\n"
    "  --msaa LEVEL        smooth edges: off, 2x or 4x (kept for the next runs)\n"
    "  --input FILE        play the timed taps, touches, keys and text of a JSON script\n"
    "  --matches N         play N matches in a row through the game's buttons, then stop\n"
    "  --report FILE       with --matches: one JSON line per match\n"
    "  --shopper           with --matches: buy a locked character whenever coins allow\n"
    "  --store-journal F   append a line to F before and after every store write\n"
    "  --record FILE       write the run's last match to FILE as a replay\n"
    "  --replay FILE       play a replay (a window: Enter pauses, Right doubles the speed,\n"
    "                      Home starts again, Escape leaves); it writes nothing to the store\n"
    "  --any-build         with --replay: play one another build recorded (for bisecting)\n"
    "  --ghost FILE|LINK   race a replay (a file or a shared link): its shark runs alongside\n"
    "  --help              this text\n";

// Its text is the one line that runApp prints after the program name. runGame lets it through as
// well when the data folder cannot be used, so any other caller has to catch it.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every numeric option is read the same way: plain decimal digits, nothing before or after
// them (no spaces, no sign '+', no hexadecimal), within the option's range.
static long long parseInteger(const std::string& flag, const std::string& v, long long lo,
                              long long hi) {
    long long x = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    // from_chars stops at the first character it cannot use, so "64a" leaves end short of the
    // text's end and is refused. A number too big for long long sets ec. A minus sign does parse;
    // the range then decides.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || x < lo || x > hi)
        throw UsageError(flag + " takes a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not \"" + v + "\"");
    return x;
}

static double parseReal(const std::string& flag, const std::string& v, double lo, double hi) {
    // strtod alone would also take spaces, a '+', hexadecimal and "inf".
    bool plain = !v.empty() && v[0] != '+' && v.find_first_not_of("0123456789.eE+-") == v.npos;
    char* end = nullptr;
    double x = plain ? std::strtod(v.c_str(), &end) : 0;
    // The character test lets "1-2" through, but strtod stops after the 1, so the end check
    // refuses it. An exponent too large, such as "1e999", gives infinity and fails the range.
    if (!plain || end != v.c_str() + v.size() || !(x >= lo && x <= hi)) {
        char range[64];
        // %g keeps small limits short: the range of --frame-time reads "from 0.0001 to 1".
        std::snprintf(range, sizeof range, "from %g to %g", lo, hi);
        throw UsageError(flag + " takes a number " + range + ", not \"" + v + "\"");
    }
    return x;
}

// Hands back the same string it was given, not a copy, so the result lives as long as the
// argument.
static const std::string& nonEmpty(const std::string& flag, const std::string& v) {
    if (v.empty()) throw UsageError(flag + " needs a name, not an empty value");
    return v;
}

AppOptions parseCommandLine(const std::vector<std::string>& args) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        // A folder or file name: an empty one would silently mean "the default".
        auto name = [&]() -> const std::string& { return nonEmpty(a, value()); };
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--autopilot")
            o.autopilot = true;
        else if (a == "--careless")
            o.careless = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--scene")
            o.scene = value();
        else if (a == "--frames")
            o.frames = parseInteger(a, value(), 0, 1000000000LL);
        else if (a == "--seconds")
            o.seconds = parseReal(a, value(), 0, 1e7);
        else if (a == "--frame-time")
            o.frameTime = float(parseReal(a, value(), 1e-4, 1.0));
        else if (a == "--seed")
            o.seed = uint64_t(parseInteger(a, value(), 0, INT64_MAX));
        else if (a == "--data-dir")
            o.dataDir = name();
        else if (a == "--assets")
            o.assetsDir = name();
        else if (a == "--dump")
            o.dumpFile = name();
        else if (a == "--screenshot")
            o.screenshot = name();
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--msaa") {
            o.msaa = parseMsaaLevel(value());
            if (*o.msaa < 0) throw UsageError("--msaa takes off, 2x or 4x");
        } else if (a == "--input")
            o.inputFile = name();
        else if (a == "--matches")
            o.matches = parseInteger(a, value(), 1, 1000000000LL);
        else if (a == "--report")
            o.reportFile = name();
        else if (a == "--shopper")
            o.shopper = true;
        else if (a == "--store-journal")
            o.storeJournal = name();
        else if (a == "--record")
            o.recordFile = name();
        else if (a == "--replay")
            o.replayFile = name();
        else if (a == "--any-build")
            o.anyBuild = true;
        else if (a == "--ghost")
            o.ghostSource = name();
        else if (a == "--window") {
            const std::string& v = value();
            size_t x = v.find('x');
            if (x == std::string::npos) throw UsageError("--window takes WxH, such as 540x960");
            o.width = int(parseInteger(a, v.substr(0, x), 64, 16384));
            o.height = int(parseInteger(a, v.substr(x + 1), 64, 16384));
        } else if (a == "prefs")
            throw UsageError("prefs takes no options but --data-dir (see --help)");
        else
            throw UsageError("unknown option \"" + a + "\" (see --help)");
    }
    if (o.scene && (o.scene->empty() || o.scene->find('/') != std::string::npos ||
                    o.scene->find("..") != std::string::npos))
        throw UsageError("--scene takes a scene name, not \"" + *o.scene + "\"");
    if (o.headless && !o.screenshot.empty())
        throw UsageError(
            "--screenshot needs a window, not --headless (try SDL_VIDEODRIVER=offscreen)");
    for (const auto& [flag, file] : {std::pair{"--dump", &o.dumpFile},
                                     {"--screenshot", &o.screenshot},
                                     {"--report", &o.reportFile},
                                     {"--store-journal", &o.storeJournal},
                                     {"--record", &o.recordFile}})
        if (!file->empty())
            if (std::string why = outputFileProblem(*file); !why.empty())
                throw UsageError(std::string(flag) + " cannot write \"" + *file + "\" (" + why +
                                 ")");
    if (!o.replayFile.empty()) {
        // A replay brings its own match, seed, switches and input, and records nothing.
        for (const auto& [flag, given] : {std::pair{"--scene", bool(o.scene)},
                                          {"--seed", bool(o.seed)},
                                          {"--input", !o.inputFile.empty()},
                                          {"--matches", bool(o.matches)},
                                          {"--autopilot", o.autopilot},
                                          {"--careless", o.careless},
                                          {"--record", !o.recordFile.empty()},
                                          {"--store-journal", !o.storeJournal.empty()}})
            if (given) throw UsageError(std::string(flag) + " cannot go with --replay");
        if (!o.ghostSource.empty()) throw UsageError("--ghost cannot go with --replay");
    } else if (o.anyBuild) {
        throw UsageError("--any-build needs --replay");
    }
    if (!o.ghostSource.empty() && o.matches) throw UsageError("--ghost cannot go with --matches");
    if (!o.matches && (o.shopper || !o.reportFile.empty()))
        throw UsageError(std::string(o.shopper ? "--shopper" : "--report") + " needs --matches");
    return o;
}

// Tries the names in order of preference and returns the first that exists, or an empty string,
// which runGame reports as a missing scene.
std::string firstScene(const Engine& e) {
    for (const char* s : {"splash", "main", "game", "demo"})
        if (e.sceneExists(s)) return s;
    return {};
}

static Json dumpStore(Store& s) {
    Json j = Json::object();
    for (auto& en : s.entries()) {
        if (en.isInt)
            j[en.key]["int"] = en.intValue;
        else
            j[en.key]["string"] = maskedStoreValue(en.key, en.stringValue);
    }
    return j;
}

// What --dump writes and a page's tests read: the scene and the store.
static Json dumpState(Engine& e, Store& s) {
    Json j = dumpScene(e);
    j["store"] = dumpStore(s);
    return j;
}

static std::string prepareDataDir(const AppOptions& o) {
    std::string dir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    std::error_code ec;
    // The error code is not examined: the folder may exist already. The check below decides, and
    // it also catches a plain file standing in the way.
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) throw UsageError("cannot use data folder \"" + dir + "\"");
    return dir;
}

// Where the sub-command (prefs, notifications) stands, when there is one: the first word that is
// not --data-dir or its value. The data folder may be given before or after it.
static std::optional<size_t> prefsCommand(const std::vector<std::string>& args) {
    // Steps in pairs, so a folder named "prefs" is not taken for the command: in "--data-dir
    // prefs" index 0 is skipped and index 2 is past the end. "--data-dir d prefs list" gives 2.
    for (size_t i = 0; i < args.size(); i += 2) {  // --data-dir and its value
        if (args[i] == "prefs" || args[i] == "notifications") return i;
        if (args[i] != "--data-dir") return std::nullopt;
    }
    return std::nullopt;
}

int runApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // chomp prefs ...: read and edit the store from a shell; chomp notifications lists
        // reminders.
        if (auto at = prefsCommand(args)) {
            AppOptions o;
            std::vector<std::string> rest;
            // Collects what belongs to the sub-command: "prefs get coins --data-dir d" leaves
            // "get" and "coins" in rest, and d becomes the folder. Before the command there can be
            // only --data-dir pairs, as prefsCommand has made sure.
            for (size_t i = 0; i < args.size(); ++i) {
                if (i == *at) continue;
                if (args[i] == "--data-dir") {
                    if (i + 1 >= args.size()) throw UsageError("--data-dir needs a value");
                    o.dataDir = nonEmpty(args[i], args[i + 1]);
                    ++i;
                } else if (i > *at)
                    rest.push_back(args[i]);
            }
            std::string dir = prepareDataDir(o);
            const std::string storePath = (fs::path(dir) / "prefs.db").string();
            if (args[*at] == "notifications") {
                // Declared before the store that is opened with it, so it is destroyed after the
                // store.
                Log log;
                auto store = openSqliteStore(storePath, log);
                return runNotificationsCommand(rest, *store, std::cout, std::cerr);
            }
            return runPrefsCommand(rest, storePath, std::cout, std::cerr);
        }
        AppOptions o = parseCommandLine(args);
        if (o.help) {
            std::cout << kUsage;
            return 0;
        }
        return runGame(o, argc > 0 ? argv[0] : "chomp");
    } catch (const UsageError& e) {
        std::cerr << "chomp: " << e.what() << "\n";
        return 2;
    }
}

int runGame(const AppOptions& o, const std::string& argv0) {
    std::string dataDir = prepareDataDir(o);
    // One game per data folder: a second would count coins and spend them against the first.
    std::string lockWhy;
    std::shared_ptr<FolderLock> folderLock = FolderLock::take(dataDir, lockWhy);
    if (!folderLock) {
        std::cerr << "chomp: " << lockWhy << "\n";
        if (!o.headless) showStartProblem("Chomp", lockWhy);
        return 2;
    }
    std::string assets = o.assetsDir.empty() ? findAssetsDir(argv0) : o.assetsDir;
    std::error_code ec;
    if (assets.empty() || !fs::is_directory(fs::path(assets) / "scenes", ec)) {
        std::cerr << "chomp: no assets folder found"
                  << (o.assetsDir.empty() ? "" : " at \"" + assets + "\"")
                  << " (use --assets DIR)\n";
        return 2;
    }

    // A replay to play or a ghost to race: a file or a shared link; a bad one is one line.
    auto loadInto = [](std::optional<Replay>& into, const std::string& source, bool anyBuild,
                       const char* what) {
        auto loaded = loadReplayFrom(source, anyBuild);
        if (auto* why = std::get_if<std::string>(&loaded)) {
            std::cerr << "chomp: " << what << *why << "\n";
            return false;
        }
        into = std::move(std::get<Replay>(loaded));
        return true;
    };
    std::optional<Replay> replay, ghost;
    if (!o.replayFile.empty() && !loadInto(replay, o.replayFile, o.anyBuild, "")) return 2;
    if (!o.ghostSource.empty() && !loadInto(ghost, o.ghostSource, false, "--ghost: ")) return 2;

    std::unique_ptr<InputScript> script;
    if (!o.inputFile.empty()) {
        try {
            script = std::make_unique<InputScript>(loadInputScript(o.inputFile));
        } catch (const InputScriptError& e) {
            std::cerr << "chomp: " << e.what() << "\n";
            return 2;
        }
        if (const InputStep* shot = script->firstScreenshot(); shot && o.headless) {
            std::cerr << "chomp: " << o.inputFile << ": step " << shot->number
                      << ": a screenshot needs a window, and --headless has none (leave it out; "
                         "SDL_VIDEODRIVER=offscreen draws without a display)\n";
            return 2;
        }
    }

    // Everything the frames use lives as long as they run: in a browser, past this call.
    struct Run {
        explicit Run(const std::string& assets) : engine(EngineOptions{assets}) {}
        Log log;
        std::unique_ptr<Store> store;
        DrivenClock drivenClock;
        Engine engine;
        std::unique_ptr<Window> window;
        std::unique_ptr<InputScript> script;
        uint64_t frame = 0;
        double pausedFor = 0;  // unscaled seconds of frames that left game time still
        std::chrono::steady_clock::time_point last;
        FrameTimes frameTimes;
        std::shared_ptr<FolderLock> folderLock;
        std::ostringstream report;  // --report, one line per match, written at the end
        std::unique_ptr<MatchSeries> series;
        // A windowed run's frames are whole milliseconds of the steady clock, which the wall
        // clock follows (so a recorded match plays back the same).
        std::chrono::steady_clock::time_point started;
        int64_t msSoFar = 0;
        ReplayRecorder* recorder = nullptr;
        std::optional<Replay> lastRecorded;  // for --record and the results card's Replay
        std::unique_ptr<ReplayScreen> replays;
        bool raceOffered = false;
        // The run's own clocks, which a replay's frames do not set back: unscaled seconds of
        // its steps (an input script's time) and game seconds run (--seconds).
        double ranFor = 0, gameTime = 0;
    };
    auto run = std::make_shared<Run>(assets);
    Log& log = run->log;
    Engine& engine = run->engine;
    run->script = std::move(script);
    run->folderLock = folderLock;
    if (std::string why; !log.openFile((fs::path(dataDir) / "chomp.log").string(), &why)) {
        std::cerr << "chomp: cannot write the log " << (fs::path(dataDir) / "chomp.log").string()
                  << " (" << why << ")\n";
        return 2;
    }
    if (const char* level = std::getenv("CHOMP_LOG"); level && std::string(level) == "debug")
        log.setMinLevel(LogLevel::Debug);
    // A replay plays on a store of its own: no coins twice, no best score.
    run->store =
        openSqliteStore(replay ? ":memory:" : (fs::path(dataDir) / "prefs.db").string(), log);
    if (!o.storeJournal.empty()) {
        std::string error;
        run->store = journalStoreWrites(std::move(run->store), o.storeJournal, error);
        if (!run->store) {
            std::cerr << "chomp: " << error << "\n";
            return 2;
        }
    }
    // Headless runs and window captures (--frames, --screenshot) step a fixed frame time and
    // drive the wall clock with it, so a capture shows the same moment however slowly the
    // machine renders.
    const bool fixedFrames = o.headless || o.frames || !o.screenshot.empty();
    engine.setFlag("autopilot", o.autopilot);
    engine.setFlag("careless", o.careless);
    engine.setFlag("headless", o.headless);
    // The edge setting is read (and a new choice kept) even with no window to use it.
    int msaa = chooseMsaa(dataDir, o.msaa, log);
    EngineParts parts{.log = &log,
                      .store = run->store.get(),
                      .clock = &run->drivenClock,
                      .seed = o.seed,
                      .dataDir = dataDir,
                      .window = std::nullopt};
    if (!o.headless) parts.window = WindowOptions{o.width, o.height, o.fullscreen, "Chomp", msaa};
    run->window = assembleEngine(engine, parts);
    if (parts.window && !run->window) return 1;  // the window has said why, in one log line

    std::string scene = replay ? replay->scene : o.scene ? *o.scene : firstScene(engine);
    if (scene.empty() || !engine.sceneExists(scene)) {
        std::cerr << "chomp: no scene \"" << scene << "\" in " << assets << "/scenes\n";
        return 2;
    }
    if (!replay) {
        // Every match records itself into the data folder.
        run->recorder = engine.addSystem(
            std::make_unique<ReplayRecorder>(engine, !fixedFrames, o.frameTime,
                                             [weak = std::weak_ptr<Run>(run), dataDir](Replay&& r) {
                                                 auto self = weak.lock();
                                                 if (!self) return;
                                                 keepMatchReplay(dataDir, r, self->log);
                                                 keepDailyBest(dataDir, r, self->log);
                                                 self->lastRecorded = std::move(r);
                                             }));
        // A race (--ghost) starts at once; a shared link played (--replay) is offered on the
        // menu's Race.
        setUpRaces(engine,
                   {.assetsDir = assets,
                    .dataDir = dataDir,
                    .recorder = run->recorder,
                    .shared = ghost,
                    .raceNow = ghost.has_value(),
                    .windowed = !o.headless,
                    .lastMatch = [weak = std::weak_ptr<Run>(run)]() -> std::optional<Replay> {
                        auto self = weak.lock();
                        if (!self || !self->recorder) return std::nullopt;
                        self->recorder->finish();
                        return self->lastRecorded;
                    }});
        if (ghost && !o.scene) scene = MatchPlan::kGameScene;
    }
    run->replays = std::make_unique<ReplayScreen>(engine, run->drivenClock, run->window != nullptr);
    try {
        if (replay) {
            log.info("Playing the replay " + o.replayFile);
            if (recordedRace(*replay))
                log.info(
                    "The replay is of a race: the ghost raced is not in it, so it plays alone");
            run->replays->play(std::move(*replay));
        } else {
            engine.loadSceneNow(scene);
        }
    } catch (const LoadError& e) {
        std::cerr << "chomp: " << e.what() << "\n";
        return 1;
    }
    // The results card's Replay: the match just finished plays in this engine and its exit
    // comes back to the card.
    if (run->recorder && run->window)
        run->replays->offerResultsReplay(*run->recorder, [weak = std::weak_ptr<Run>(run)] {
            auto r = weak.lock();
            return r && r->lastRecorded ? &*r->lastRecorded : nullptr;
        });
    // Where the UI's objects stand, and what --dump writes, for a page's tests to read at any
    // moment.
    webOnLocate([weak = std::weak_ptr<Run>(run)](const std::string& path) -> std::optional<Vec2> {
        auto r = weak.lock();
        return r ? locateUiObject(r->engine, path) : std::nullopt;
    });
    webOnFieldAt([weak = std::weak_ptr<Run>(run)](Vec2 p) -> std::optional<WebField> {
        auto r = weak.lock();
        UiSystem* ui = r ? r->engine.system<UiSystem>() : nullptr;
        Vec4 box(0);
        InputField* f = ui ? ui->fieldAt(r->engine, p, &box) : nullptr;
        if (!f) return std::nullopt;
        return WebField{f->text, box};
    });
    webOnDump([weak = std::weak_ptr<Run>(run)] {
        auto r = weak.lock();
        if (!r) return std::string();
        return dumpState(r->engine, *r->store).dump();
    });

    if (o.matches) {
        SeriesOptions so;
        so.matches = *o.matches;
        so.shopper = o.shopper;
        so.seed = o.seed;
        so.report = o.reportFile.empty() ? nullptr : &run->report;
        run->series =
            std::make_unique<MatchSeries>(engine, so, [&engine](InputScript& s, float dt) {
                feedScript(engine, s, engine.time().unscaledTime + double(dt));
            });
    }

    // Headless runs without a limit stop after ten seconds of game time.
    // With a script, until a second after its last step; a series, after its last match.
    std::optional<double> seconds = o.seconds;
    // A replay, after its last frame.
    if (o.headless && !o.frames && !seconds && !run->script && !run->series &&
        !run->replays->playing())
        seconds = 10.0;
    std::optional<double> untilUnscaled;
    if (o.headless && !o.frames && !o.seconds && run->script)
        untilUnscaled = run->script->lastTime() + 1;
    run->last = run->started = std::chrono::steady_clock::now();
    auto frame = [run, o, seconds, untilUnscaled, fixedFrames]() -> bool {
        Run& r = *run;
        Engine& engine = r.engine;
        // Back on the main menu: a browser's page does what Back does to any page instead.
        if (engine.quitRequested()) {
            if (!webLeaveInstead()) return false;
            engine.cancelQuit();
        }
        if (o.frames && r.frame >= uint64_t(*o.frames)) return false;
        if (untilUnscaled && r.ranFor >= *untilUnscaled - 1e-9) return false;
        if (seconds && r.gameTime >= *seconds - 1e-9) return false;
        // Time spent paused counts toward --seconds, so a paused run still ends.
        if (seconds && r.gameTime + r.pausedFor >= *seconds - 1e-9) return false;
        if (r.window && !r.window->pumpEvents(engine)) return false;
        if (!r.replays->beforeFrame()) return false;  // --replay's exit
        ReplayPlayer* player = r.replays->player();
        if (player) {
            // A headless playback ends with its last frame; a window shows it until left (a
            // page then offers to race it).
            if (player->finished() && !r.window) return false;
            if (player->finished() && !r.raceOffered && isShareLink(o.replayFile)) {
                r.raceOffered = true;
                webOfferRace();
            }
        }
        // This step of the run: a replay's frames keep their own times and move the wall
        // clock themselves.
        float dt = o.frameTime;
        int64_t longMs = 0;  // a long frame's time past the game's step
        if (!fixedFrames && r.window) {
            auto now = std::chrono::steady_clock::now();
            int64_t total =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - r.started).count();
            int64_t step = total - r.msSoFar, ms = std::clamp<int64_t>(step, 0, 100);
            r.msSoFar = total;
            dt = float(ms) / 1000.0f;
            longMs = step - ms;  // the game steps at most 0.1 s, the clock all of it
            if (longMs > 0 && r.recorder && !player)
                r.recorder->clockStep(int32_t(std::min<int64_t>(longMs, INT32_MAX)));
        }
        if (player) {
            r.replays->wallClockPassed(double(dt) + double(longMs) / 1000.0);
        } else if (fixedFrames || r.window) {
            r.drivenClock.advance(dt);
            if (longMs > 0) r.drivenClock.advance(double(longMs) / 1000.0);
        }
        const double now = r.ranFor + dt;
        if (r.script) feedScript(engine, *r.script, now);
        if (r.series) r.series->beforeFrame(dt);
        auto start = std::chrono::steady_clock::now();
        const double before = r.gameTime;
        if (player) {
            r.gameTime += r.replays->runFrames();
        } else {
            engine.frame(dt);
            r.gameTime += engine.time().deltaTime;
        }
        r.ranFor = now;
        if (r.gameTime == before) r.pausedFor += dt;
        if (r.window) r.window->present(engine);
        if (r.script)
            for (const InputStep& shot : r.script->takeScreenshots())
                if (!r.window || !r.window->screenshot(shot.text)) r.script->countFailure();
                    // A window whose swaps do not wait for the display (offscreen, vsync off) would
                    // draw as fast as the machine allows: held to 60 frames a second, unless frames
                    // are stepped.
#ifndef __EMSCRIPTEN__  // a page's frames come from the browser, at the display's pace
        if (r.window && !fixedFrames && !r.window->paced())
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
#endif
        if (o.stats)
            r.frameTimes.add(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++r.frame;
        if (r.series) {
            r.series->afterFrame();
            if (r.series->finished() || !r.series->problem().empty()) return false;
        }
        return true;
    };
    auto done = [run, o]() -> int {
        Run& r = *run;
        int status = 0;
        if (r.recorder) r.recorder->finish();
        if (ReplayPlayer* p = r.replays->player(); p && p->finished()) {
            const ReplayResult got = p->result(), want = p->replay().result;
            std::string line = describeResult(got);
            if (got == want) {
                r.log.info("The replay ended as recorded: " + line);
            } else {
                std::cerr << "chomp: the replay ended differently: " << line << " (recorded "
                          << describeResult(want) << ")\n";
                status = 1;
            }
        }
        if (!o.recordFile.empty()) {
            std::string why;
            if (!r.lastRecorded) {
                std::cerr << "chomp: --record: no match was played\n";
                status = 1;
            } else if (!writeOutputFile(o.recordFile, encodeReplay(*r.lastRecorded), why)) {
                std::cerr << "chomp: cannot write " << o.recordFile << " (" << why << ")\n";
                status = 1;
            }
        }
        if (r.series && !r.series->problem().empty()) {
            std::cerr << "chomp: " << r.series->problem() << "\n";
            status = 1;
        }
        if (r.script && r.script->failures() > 0) {
            std::cerr << "chomp: " << r.script->failures()
                      << " input step(s) failed (see the log)\n";
            status = 1;
        }
        if (o.stats) std::cout << "chomp: " << r.frameTimes.summary() << "\n";
        if (r.window && !o.screenshot.empty() && !r.window->screenshot(o.screenshot)) status = 1;
        auto output = [&](const std::string& file, bool ok, const std::string& why) {
            if (ok) return;
            std::cerr << "chomp: cannot write " << file << " (" << why << ")\n";
            status = 1;
        };
        if (std::string why; !o.dumpFile.empty())
            output(o.dumpFile,
                   writeOutputFile(o.dumpFile, dumpText(dumpState(r.engine, *r.store)) + "\n", why),
                   why);
        if (std::string why; !o.reportFile.empty())
            output(o.reportFile, writeOutputFile(o.reportFile, r.report.str(), why), why);
        if (!r.log.fileProblem().empty()) output("the log chomp.log", false, r.log.fileProblem());
        if (std::string why = storeJournalProblem(*r.store); !why.empty())
            output(o.storeJournal, false, why);
        if (std::string why = r.store->savingProblem(); !why.empty() && !r.store->retryPending()) {
            std::cerr << "chomp: progress of this run could not be saved (" << why << ")\n";
            status = 1;
        }
        return status;
    };
    return runMainLoop(std::move(frame), std::move(done), !o.headless);
}

}  // namespace chomp
