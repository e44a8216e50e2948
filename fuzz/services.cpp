// What the local services read back: a message file, a file of remote values and a stored
// reminder entry, each from the same input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common.hpp"
#include "platform/core/log.hpp"
#include "platform/services/local.hpp"
#include "platform/services/notifications.hpp"
#include "platform/store/store.hpp"

using namespace chomp;
namespace fs = std::filesystem;

// The text reaches two readers through a file and the notification code through a store; their
// results are dropped, so only a crash or an escaping exception counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set once per process; the process id keeps the jobs of a -fork run, which share this folder,
    // from overwriting each other's input.
    static const fs::path file = [] {
        fs::path d = fuzz::workDir("services");
        return d / ("input-" + std::to_string(getpid()) + ".json");
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        // The inner block closes the stream, and so flushes it, before the readers open the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string why;
    MessagingMessage m;
    (void)readMessage(file.string(), m, why);
    std::map<std::string, std::string> values;
    (void)readRemoteValues(file.string(), values, why);
    std::error_code ec;
    fs::remove(file, ec);

    Log log;
    log.setEcho(false);
    // In memory and new for each input, so no entry carries over to the next.
    auto store = openSqliteStore(":memory:", log);
    store->setString("Notification.1", text);
    store->setString("Notification.Channel.c", text);
    (void)storedNotifications(*store);
    (void)storedChannels(*store);
    std::ostringstream out, err;
    runNotificationsCommand({}, *store, out, err);
    return 0;
}
