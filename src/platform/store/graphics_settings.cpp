/*
 * Reads and writes the small JSON file that holds the player's edge-smoothing choice. Reading
 * turns the level's text into a sample count, or -1 when there is none to use; writing fills a
 * temporary file first, so a failed write leaves the old choice in place.
 */
#include "platform/store/graphics_settings.hpp"

#include <filesystem>
#include <fstream>

#include "platform/core/log.hpp"
#include "platform/data/json.hpp"

namespace chomp {

namespace fs = std::filesystem;

int parseMsaaLevel(const std::string& level) {
    if (level == "off") return 0;
    if (level == "2x") return 2;
    if (level == "4x") return 4;
    return -1;
}

int readMsaaSetting(const std::string& file, Log& log) {
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return -1;
    std::string why;
    try {
        std::ifstream in(file, std::ios::binary);
        Json j = Json::parse(in);
        if (!j.is_object()) {
            why = "expected an object such as {\"msaa\": \"4x\"}";
        } else if (j.contains("msaa")) {
            const Json& m = j["msaa"];
            // A value that is not text becomes -1 here, so {"msaa": 4} gets the same warning as an
            // unknown level.
            int samples = m.is_string() ? parseMsaaLevel(m.get<std::string>()) : -1;
            if (samples >= 0) return samples;
            why = "\"msaa\" must be \"off\", \"2x\" or \"4x\"";
        }
    } catch (const Json::exception& e) {
        why = std::string("malformed JSON: ") + e.what();
    }
    // An object without the key leaves `why` empty and so returns the default without a warning.
    if (!why.empty()) log.warning(file + ": " + why + "; the default applies");
    return -1;
}

bool writeMsaaSetting(const std::string& file, int samples, Log& log) {
    Json j = Json::object();
    j["msaa"] = samples == 0 ? "off" : samples == 2 ? "2x" : "4x";
    std::string tmp = file + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump() << "\n";
        // Flushing brings a late write error into the stream state tested next, before the rename
        // can replace the old file.
        out.flush();
        if (!out) {
            log.error("cannot write " + tmp + "; the graphics setting is not kept");
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        log.error("cannot replace " + file + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace chomp
