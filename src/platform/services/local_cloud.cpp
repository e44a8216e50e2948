// The local cloud clients: the dependency check reports what the settings say, remote
// values come from a JSON file, analytics events are appended to a JSON-lines file, and
// messages are picked up from a folder. File work runs on the cloud worker; results reach
// the main thread through the executor.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "platform/core/files.hpp"
#include "platform/core/wall_clock.hpp"
#include "platform/data/json.hpp"
#include "platform/services/local.hpp"
#include "platform/store/store.hpp"

namespace chomp {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// ---- Shared helpers ----------------------------------------------------------------------

std::string formatDateTime(DateTime t) {
    // localtime_r fills a struct of the caller's own, where localtime would share one between
    // threads. The text is in the machine's local time zone.
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

// Inverse of dependencyStatusName(), found by trying each value; case matters. It relies on the
// enum running from 0 without gaps to UnavailableOther, so a value added after that one would not
// be recognised. On failure out is left alone.
bool parseDependencyStatus(const std::string& name, DependencyStatus& out) {
    for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i) {
        auto s = DependencyStatus(i);
        if (name == dependencyStatusName(s)) {
            out = s;
            return true;
        }
    }
    return false;
}

// The whole text has to be a number that fits: "42" gives 42, while "42x", " 42", "+42", "4.0", an
// empty text and anything beyond 64 bits give 0.
int64_t ConfigValue::longValue() const {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && p == text.data() + text.size() ? v : 0;
}

double ConfigValue::doubleValue() const {
    double v = 0;
#if defined(__cpp_lib_to_chars)
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && p == text.data() + text.size() ? v : 0.0;
#else
    // A library without the floating-point from_chars (the browser build's): strtod, held to
    // what from_chars takes (no leading blanks or plus sign).
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+')
        return 0.0;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() ? v : 0.0;
#endif
}

// Case does not count, so "TRUE" and "On" are true; any other text, "2" included, is false.
bool ConfigValue::booleanValue() const {
    std::string t = text;
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* yes : {"1", "true", "t", "yes", "y", "on"})
        if (t == yes) return true;
    return false;
}

namespace {

// Writes the number with as few digits as read back to the same value, so 0.1 stays "0.1" where
// std::to_string would give "0.100000".
std::string shortest(double d) {
    char buf[64];
#if defined(__cpp_lib_to_chars)
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, p) : std::to_string(d);
#else
    // The fewest digits that read back as the same number.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
#endif
}

// ---- Dependency check ------------------------------------------------------------------

constexpr const char* kCloud = "Cloud services";

class LocalCloud : public CloudServices {
public:
    LocalCloud(std::shared_ptr<LocalContext> ctx, Worker& w) : ctx_(std::move(ctx)), worker_(w) {
        app_.name = "[DEFAULT]";
    }
    // The status is simply the one named in the settings. An empty name means Available, and so
    // does an unknown one after an error is logged, since a failed parse leaves st as it was.
    Task<DependencyStatus> checkAndFixDependenciesAsync() override {
        DependencyStatus st = DependencyStatus::Available;
        const std::string& name = ctx_->settings->dependencyStatus;
        if (!name.empty() && !parseDependencyStatus(name, st))
            ctx_->error(kCloud, "unknown dependency status \"" + name + "\" in the settings");
        ctx_->debug(kCloud, "checking dependencies");
        TaskSource<DependencyStatus> src(ctx_->executor);
        std::shared_ptr<MainThreadExecutor> ex = ctx_->executor;
        worker_.post([src, st, ex] { ex->post([src, st]() mutable { src.setResult(st); }); });
        return src.task();
    }
    CloudApp& defaultInstance() override { return app_; }

private:
    std::shared_ptr<LocalContext> ctx_;
    Worker& worker_;
    CloudApp app_;
};

// ---- Remote configuration --------------------------------------------------------------

constexpr const char* kRemote = "Remote config";

struct SourceRead {
    bool ok = false;
    std::map<std::string, std::string> values;
    std::string error;
};

// On the worker: the file of remote values, {"key": text, number or boolean, ...}.
SourceRead readSource(const std::string& path) {
    SourceRead r;
    std::string text, why;
    FileRead read = readBoundedFile(path, kMaxServiceFileBytes, text, why);
    if (read != FileRead::Ok) {
        r.error = read == FileRead::Missing ? "no remote values at " + path : path + ": " + why;
        return r;
    }
    Json j = parseJson(text, why);
    if (j.is_discarded() || !j.is_object()) {
        r.error = path + ": " + (why.empty() ? "expected a JSON object of values" : why);
        return r;
    }
    for (auto& [k, v] : j.items()) {
        // is_number() is true of integers too, so they are taken before it and dumped as written:
        // 9007199254740993 passed through a double would come back ending in 2.
        if (v.is_string())
            r.values[k] = v.get<std::string>();
        else if (v.is_boolean())
            r.values[k] = v.get<bool>() ? "true" : "false";
        else if (v.is_number_integer())
            r.values[k] = v.dump();
        else if (v.is_number())
            r.values[k] = shortest(v.get<double>());
        else {
            // One null, array or nested object refuses the whole file, so a fetch never applies
            // half of it.
            r.error = path + ": value \"" + k + "\" is neither text, a number nor a boolean";
            return r;
        }
    }
    r.ok = true;
    return r;
}

// Values pass through three maps: a fetch fills fetched, activateAsync() copies that to active,
// and getValue() looks in active, then in defaults. Fetched values therefore change nothing in the
// game until activated. Jobs under way hold the state weakly, so destroying the client does not
// leave them with a dangling pointer.
class LocalRemoteConfig : public RemoteConfigClient {
public:
    LocalRemoteConfig(std::shared_ptr<LocalContext> ctx, Worker& w)
        : ctx_(std::move(ctx)), worker_(w), state_(std::make_shared<State>()) {}

    // Each default is turned into text, the one form getValue() serves: true becomes "true", 5
    // becomes "5". Keys merge into earlier defaults. The change is made by the executor, so a
    // getValue() straight after this call still sees the old ones; wait for the task.
    Task<Unit> setDefaultsAsync(const std::map<std::string, ConfigDefault>& d) override {
        std::map<std::string, std::string> text;
        for (auto& [k, v] : d)
            text[k] = std::visit(
                [](auto&& x) -> std::string {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        return x;
                    else if constexpr (std::is_same_v<T, bool>)
                        return x ? "true" : "false";
                    else if constexpr (std::is_same_v<T, double>)
                        return shortest(x);
                    else
                        return std::to_string(x);
                },
                v);
        TaskSource<Unit> src(ctx_->executor);
        std::weak_ptr<State> weak = state_;
        std::shared_ptr<MainThreadExecutor> ex = ctx_->executor;
        worker_.post([ex, weak, text, src] {
            ex->post([weak, text, src]() mutable {
                if (auto s = weak.lock())
                    for (auto& [k, v] : text) s->defaults[k] = v;
                src.setResult(Unit{});
            });
        });
        return src.task();
    }

    // One of three things happens: a fresh enough earlier result is reused, the hourly quota
    // refuses the call, or the file is read. All three answer through the worker and then the
    // executor, and the status is Pending until then.
    Task<Unit> fetchAsync(Duration cacheExpiration) override {
        TaskSource<Unit> src(ctx_->executor);
        State& s = *state_;
        DateTime now = ctx_->engine ? ctx_->engine->clock().now() : DateTime{};
        // Numbers the calls, so that when several overlap only the newest writes its outcome to
        // info; an older one still completes its own task.
        uint64_t id = ++s.latestFetch;
        s.info.lastFetchStatus = LastFetchStatus::Pending;
        auto hour = std::chrono::hours(1);
        // Keeps a sliding window of one hour. Starts are added in time order, so dropping from the
        // front is enough; a start exactly one hour old no longer counts.
        while (!s.recentFetches.empty() && s.recentFetches.front() + hour <= now)
            s.recentFetches.pop_front();

        std::weak_ptr<State> weak = state_;
        std::shared_ptr<LocalContext> ctx = ctx_;
        std::shared_ptr<MainThreadExecutor> ex = ctx_->executor;
        // An expiration of zero skips this reuse. With 12 hours, a result from 5 minutes ago is
        // reused, and as nothing is added to recentFetches the call costs no quota. hasFetched
        // guards fetchTime, which means nothing before the first success.
        if (cacheExpiration.count() > 0 && s.hasFetched &&
            now - s.info.fetchTime <
                std::chrono::duration_cast<DateTime::duration>(cacheExpiration)) {
            worker_.post([ex, weak, id, src] {
                ex->post([weak, id, src]() mutable {
                    if (auto st = weak.lock(); st && id == st->latestFetch)
                        st->info.lastFetchStatus = LastFetchStatus::Success;
                    src.setResult(Unit{});
                });
            });
            return src.task();
        }
        // At least one: with a quota of 0 an empty deque would pass the test below, and front() on
        // an empty deque is undefined.
        int quota = std::max(1, ctx_->settings->fetchesPerHour);
        if (int(s.recentFetches.size()) >= quota) {
            // The next place frees when the oldest start leaves the window. With a quota of 5 and
            // starts at minutes 0, 10, 20, 30 and 40, a call at minute 50 is refused until minute
            // 60.
            DateTime until = s.recentFetches.front() + hour;
            ctx_->debug(kRemote, "fetch throttled");
            worker_.post([ex, weak, id, src, until] {
                ex->post([weak, id, src, until]() mutable {
                    if (auto st = weak.lock(); st && id == st->latestFetch) {
                        st->info.lastFetchStatus = LastFetchStatus::Failure;
                        st->info.lastFetchFailureReason = FetchFailureReason::Throttled;
                        st->info.throttledEndTime = until;
                    }
                    src.setError("throttled");
                });
            });
            return src.task();
        }
        // Counted before the file is read, so a failed fetch uses up quota as well.
        s.recentFetches.push_back(now);
        std::string path = ctx_->settings->remoteConfigFile;
        if (path.empty()) {
            // The player's own file wins; without one the values shipped with the game stand
            // in, so a fresh install fetches cleanly.
            path = (fs::path(ctx_->settings->dataDir) / "remote_config.json").string();
            std::error_code ec;
            if (!fs::exists(path, ec) && ctx_->engine && !ctx_->engine->assetsDir().empty())
                path = (fs::path(ctx_->engine->assetsDir()) / "remote_config.json").string();
        }
        ctx_->debug(kRemote, "fetching");
        // The worker gets just a path and hands back a SourceRead; the state is touched only in
        // the posted part, on the main thread, and so needs no lock.
        worker_.post([ctx, ex, weak, id, src, path] {
            SourceRead r = readSource(path);
            ex->post([ctx, weak, id, src, r]() mutable {
                auto st = weak.lock();
                // With the client gone there is nowhere to put the values, so the task is
                // cancelled.
                if (!st) return src.cancel();
                bool latest = id == st->latestFetch;
                if (r.ok) {
                    // Replaces the whole map: a key taken out of the file is gone after the next
                    // activation and falls back to its default.
                    st->fetched = r.values;
                    st->hasFetched = true;
                    if (latest) {
                        st->info.lastFetchStatus = LastFetchStatus::Success;
                        st->info.lastFetchFailureReason = FetchFailureReason::Invalid;
                        st->info.fetchTime = ctx->engine ? ctx->engine->clock().now() : DateTime{};
                    }
                    ctx->debug(kRemote, "fetched " + std::to_string(r.values.size()) + " values");
                    src.setResult(Unit{});
                } else {
                    if (latest) {
                        st->info.lastFetchStatus = LastFetchStatus::Failure;
                        st->info.lastFetchFailureReason = FetchFailureReason::Error;
                    }
                    ctx->debug(kRemote, "fetch failed: " + r.error);
                    src.setError(r.error);
                }
            });
        });
        return src.task();
    }

    // Does its work during the call, so getValue() sees the new values right after it. The
    // comparison has to come before the copy; activating twice in a row gives false the second
    // time.
    Task<bool> activateAsync() override {
        State& s = *state_;
        bool changed = s.fetched != s.active;
        s.active = s.fetched;
        ctx_->debug(kRemote, changed ? "activated fetched values" : "activated: nothing new");
        TaskSource<bool> src(ctx_->executor);
        src.setResult(changed);
        return src.task();
    }

    // An unknown key is no error: it gives empty text, which reads as 0 or false, and its Static
    // source tells it from a value that was set to empty text.
    ConfigValue getValue(const std::string& key) const override {
        const State& s = *state_;
        if (auto it = s.active.find(key); it != s.active.end())
            return {it->second, ValueSource::Remote};
        if (auto it = s.defaults.find(key); it != s.defaults.end())
            return {it->second, ValueSource::Default};
        return {"", ValueSource::Static};
    }

    ConfigInfo info() const override { return state_->info; }

private:
    // Main thread only; the worker reads files and hands back what it read.
    struct State {
        std::map<std::string, std::string> defaults, fetched, active;
        ConfigInfo info;
        uint64_t latestFetch = 0;
        bool hasFetched = false;
        std::deque<DateTime> recentFetches;  // started in the last hour
    };
    std::shared_ptr<LocalContext> ctx_;
    Worker& worker_;
    std::shared_ptr<State> state_;
};

// ---- Analytics --------------------------------------------------------------------------

constexpr const char* kAnalytics = "Analytics";

class LocalAnalytics : public AnalyticsClient {
public:
    LocalAnalytics(std::shared_ptr<LocalContext> ctx, Worker& w)
        : ctx_(std::move(ctx)), worker_(w) {}
    // The line is built during the call, so it carries the time of the event and not of the write.
    // With no data folder the event only reaches the debug log.
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override {
        Json line;
        line["name"] = name;
        DateTime now = ctx_->engine ? ctx_->engine->clock().now() : DateTime{};
        line["time"] = formatDateTime(now);
        line["timeMs"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        // Made an object up front so that an event without parameters writes {} and not null.
        Json p = Json::object();
        for (auto& a : params) std::visit([&](auto&& v) { p[a.name] = v; }, a.value);
        line["params"] = p;
        ctx_->debug(kAnalytics, "event " + name);
        if (ctx_->settings->dataDir.empty()) return;
        std::string file = (fs::path(ctx_->settings->dataDir) / "analytics.jsonl").string();
        // Without an indent the dump stays on one line, and line breaks inside texts are escaped,
        // so one event is one line. Bytes that are not valid UTF-8 are replaced; by default dump()
        // would throw on them.
        std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        std::shared_ptr<LocalContext> ctx = ctx_;
        worker_.post([ctx, file, text] {
            // Never waits on what is at the name (a FIFO nobody reads is refused).
            std::string why;
            int fd = openAppendFile(file, why);
            bool ok = fd >= 0 && writeAll(fd, text, why);
            // close() runs whenever the file was opened, also after a failed write, because it
            // stands before the test of ok. Its own error is reported only if the write went well,
            // so the first reason is kept.
            if (fd >= 0 && ::close(fd) != 0 && ok) {
                ok = false;
                why = std::strerror(errno);
            }
            if (!ok)
                ctx->executor->post([ctx, file, why] {
                    ctx->error(kAnalytics, "cannot append to " + file + " (" + why + ")");
                });
        });
    }

private:
    std::shared_ptr<LocalContext> ctx_;
    Worker& worker_;
};

}  // namespace

// Reads on the calling thread. When it returns false, values may still hold the entries read
// before a bad one, so test the result first.
bool readRemoteValues(const std::string& path, std::map<std::string, std::string>& values,
                      std::string& error) {
    SourceRead r = readSource(path);
    values = std::move(r.values);
    error = std::move(r.error);
    return r.ok;
}

// The worker is held by reference and has to outlive the client; the same goes for the two makers
// below.
std::unique_ptr<CloudServices> makeLocalCloud(std::shared_ptr<LocalContext> ctx, Worker& w) {
    return std::make_unique<LocalCloud>(std::move(ctx), w);
}
std::unique_ptr<RemoteConfigClient> makeLocalRemoteConfig(std::shared_ptr<LocalContext> ctx,
                                                          Worker& w) {
    return std::make_unique<LocalRemoteConfig>(std::move(ctx), w);
}
std::unique_ptr<AnalyticsClient> makeLocalAnalytics(std::shared_ptr<LocalContext> ctx, Worker& w) {
    return std::make_unique<LocalAnalytics>(std::move(ctx), w);
}

// ---- Messaging --------------------------------------------------------------------------

namespace {
constexpr const char* kMessaging = "Messaging";
constexpr const char* kTokenKey = "MessagingToken";

// 40 hex digits, each from the low four bits of one draw.
std::string newToken() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 40; ++i) t += hex[rd() & 15];
    return t;
}

// On the worker: one message file, {"from": ..., "messageId": ..., "data": {k: text},
// "notification": {"title": ..., "body": ...}}.
bool readMessageFile(const fs::path& file, MessagingMessage& m, std::string& why) {
    std::string bytes;
    if (readBoundedFile(file.string(), kMaxServiceFileBytes, bytes, why) != FileRead::Ok) {
        if (why.empty()) why = "gone before it was read";
        return false;
    }
    Json j = parseJson(bytes, why);
    if (j.is_discarded() || !j.is_object()) {
        if (why.empty() || why.rfind("malformed", 0) == 0) why = "not a JSON object";
        return false;
    }
    // A missing key is fine and leaves out as it was; a key that is there but is not text fails
    // the message.
    auto text = [&](const Json& o, const char* k, std::string& out) {
        if (!o.contains(k)) return true;
        if (!o[k].is_string()) {
            why = std::string("\"") + k + "\" is not text";
            return false;
        }
        out = o[k].get<std::string>();
        return true;
    };
    if (!text(j, "from", m.from) || !text(j, "messageId", m.messageId)) return false;
    if (j.contains("data")) {
        if (!j["data"].is_object()) {
            why = "\"data\" is not an object";
            return false;
        }
        // Handlers get text for every entry: a string as it is, anything else as JSON, so 5
        // arrives as "5" and [1,2] as "[1,2]".
        for (auto& [k, v] : j["data"].items())
            m.data[k] = v.is_string() ? v.get<std::string>() : v.dump();
    }
    if (j.contains("notification")) {
        const Json& n = j["notification"];
        if (!n.is_object() || !text(n, "title", m.notificationTitle) ||
            !text(n, "body", m.notificationBody)) {
            if (why.empty()) why = "\"notification\" is not an object";
            return false;
        }
    }
    // Falls back on the file's name without its ending: "hello.json" becomes "hello".
    if (m.messageId.empty()) m.messageId = file.stem().string();
    return true;
}
}  // namespace

struct LocalMessaging::State {
    std::vector<MessageHandler> handlers;  // main thread only
    std::vector<TokenHandler> tokenHandlers;
    std::string folder;  // fixed before the worker first looks at it
    bool polling = false;
};

LocalMessaging::LocalMessaging(std::shared_ptr<LocalContext> ctx, Store& store, Worker& w)
    : ctx_(std::move(ctx)), store_(store), worker_(w), state_(std::make_shared<State>()) {}

LocalMessaging::~LocalMessaging() = default;

// The token is made at the first subscription that finds none in the store, and read back from
// there in later runs. Each subscriber is told it once, by a job posted to the main thread and not
// inside this call.
void LocalMessaging::subscribeTokenReceived(TokenHandler h) {
    if (token_.empty()) {
        token_ = store_.getString(kTokenKey, "");
        if (token_.empty()) {
            token_ = newToken();
            store_.setString(kTokenKey, token_);
            ctx_->debug(kMessaging, "registration token made and kept");
        }
    }
    // Like a phone's client, the token comes a moment later, from the client's thread.
    const void* sender = this;
    std::shared_ptr<MainThreadExecutor> ex = ctx_->executor;
    std::string token = token_;
    worker_.post([ex, h, sender, token] {
        ex->post([h, sender, token] { h(sender, TokenReceivedEventArgs{token}); });
    });
}

// The first subscriber starts the scanning; later ones only join the list. Without a data folder
// nothing is scanned, though the handler is kept.
void LocalMessaging::subscribeMessageReceived(MessageHandler h) {
    state_->handlers.push_back(std::move(h));
    if (state_->polling || ctx_->settings->dataDir.empty()) return;
    state_->polling = true;
    state_->folder = (fs::path(ctx_->settings->dataDir) / "messages").string();
    std::error_code ec;
    fs::create_directories(state_->folder, ec);
    std::weak_ptr<State> weak = state_;
    std::string folder = state_->folder;
    std::shared_ptr<LocalContext> ctx = ctx_;
    const void* sender = this;
    auto scan = [weak, folder, ctx, sender] {
        std::error_code e;
        // The names are collected before a file is touched, as removing or renaming during the
        // walk may change what it yields. Other endings are passed over, "a.json.bad" among them.
        std::vector<fs::path> files;
        for (auto& entry : fs::directory_iterator(folder, e))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
        // Messages are delivered in order of file name, compared as text: "10.json" comes before
        // "2.json".
        std::sort(files.begin(), files.end());
        for (auto& f : files) {
            MessagingMessage m;
            std::string why;
            if (readMessageFile(f, m, why)) {
                // Removed before the message is posted, so that the next scan does not find it
                // again.
                fs::remove(f, e);
                ctx->executor->post([weak, m, sender] {
                    auto s = weak.lock();
                    if (!s) return;
                    // Loops over a copy, as a handler may subscribe another one, and growing the
                    // vector would invalidate the loop.
                    auto hs = s->handlers;
                    for (auto& handler : hs) handler(sender, MessageReceivedEventArgs{m});
                });
            } else {
                // The ending is added, not swapped: "a.json" becomes "a.json.bad", which later
                // scans ignore while its content stays available.
                fs::path bad = f;
                bad += ".bad";
                fs::rename(f, bad, e);
                std::string name = f.filename().string();
                ctx->executor->post([ctx, name, why] {
                    ctx->error(kMessaging, "message " + name + " set aside: " + why);
                });
            }
        }
    };
    scanFn_ = scan;
    // One scan right away, so that messages already in the folder do not wait for the first
    // interval.
    worker_.post(scan);
    worker_.setPeriodic(scan, ctx_->settings->messagePollSeconds);
}

// Does nothing until a subscription has set up the scanning.
void LocalMessaging::scanNow() {
    if (scanFn_) worker_.post(scanFn_);
}

// Reads on the calling thread and leaves the file where it is: removing and renaming belong to the
// scan.
bool readMessage(const std::string& file, MessagingMessage& m, std::string& why) {
    return readMessageFile(fs::path(file), m, why);
}

}  // namespace chomp
