#pragma once
// The cloud clients that come from one service: remote configuration, analytics and
// messaging, with the dependency check they share. The local clients (local_cloud.cpp) do
// the work on this machine; a phone's SDK would implement the same interfaces.
//
// Threads: calls are made on the main thread; asynchronous calls return a Task whose
// continuation runs on the main thread; messaging events are raised on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/wall_clock.hpp"
#include "platform/services/executor.hpp"

namespace chomp {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus s);
// false for a name that is not a status
bool parseDependencyStatus(const std::string& name, DependencyStatus& out);

// The service's app instance the clients belong to.
struct CloudApp {
    std::string name;
};

class CloudServices {
public:
    virtual ~CloudServices() = default;
    virtual Task<DependencyStatus> checkAndFixDependenciesAsync() = 0;
    virtual CloudApp& defaultInstance() = 0;
};

// ---- Remote configuration --------------------------------------------------------------

enum class LastFetchStatus { Success, Failure, Pending };
// Why the last fetch failed; Invalid while it has not failed.
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Success;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    DateTime fetchTime{};  // of the last successful fetch (the epoch before any)
    DateTime throttledEndTime{};
};

enum class ValueSource { Static, Default, Remote };

// A value as text, read as the type asked for; text that is not of that type reads 0,
// 0.0 or false.
struct ConfigValue {
    std::string text;
    ValueSource source = ValueSource::Static;
    std::string stringValue() const { return text; }
    int64_t longValue() const;
    double doubleValue() const;
    bool booleanValue() const;  // "1", "true", "t", "yes", "y", "on" (any case)
};

using ConfigDefault = std::variant<std::string, int32_t, int64_t, double, bool>;

class RemoteConfigClient {
public:
    virtual ~RemoteConfigClient() = default;
    virtual Task<Unit> setDefaultsAsync(const std::map<std::string, ConfigDefault>& d) = 0;
    // Fetches values newer than cacheExpiration (0: always fetch).
    virtual Task<Unit> fetchAsync(Duration cacheExpiration) = 0;
    // Makes the last fetched values the ones read; the result tells whether any changed.
    virtual Task<bool> activateAsync() = 0;
    virtual ConfigValue getValue(const std::string& key) const = 0;
    virtual ConfigInfo info() const = 0;
};

// ---- Analytics --------------------------------------------------------------------------

using AnalyticsValue = std::variant<std::string, int64_t, double>;
struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
};

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    static constexpr const char* kEventLogin = "login";
    virtual void logEvent(const std::string& name,
                          const std::vector<AnalyticsParameter>& params = {}) = 0;
};

// ---- Messaging --------------------------------------------------------------------------

struct TokenReceivedEventArgs {
    std::string token;
};

struct MessagingMessage {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
    std::string notificationTitle;
    std::string notificationBody;
};

struct MessageReceivedEventArgs {
    MessagingMessage message;
};

using TokenHandler = std::function<void(const void* sender, const TokenReceivedEventArgs&)>;
using MessageHandler = std::function<void(const void* sender, const MessageReceivedEventArgs&)>;

// Subscribing to an event starts its delivery: each token subscriber hears the device's
// registration token, message subscribers hear every message that arrives from then on
// (messages that came before the first subscriber wait for it). The sender is the client.
class MessagingClient {
public:
    virtual ~MessagingClient() = default;
    virtual void subscribeTokenReceived(TokenHandler h) = 0;
    virtual void subscribeMessageReceived(MessageHandler h) = 0;
};

// "YYYY-MM-DD HH:MM:SS" in local time, the platform's date-and-time text.
std::string formatDateTime(DateTime t);

}  // namespace chomp
