/*
 * Loads the sound setting when constructed and saves it when its value changes. Content that
 * cannot be used as settings is renamed out of the way, so a later save starts a new file.
 */
#include "platform/store/settings.hpp"

#include <filesystem>
#include <fstream>

#include "platform/core/log.hpp"
#include "platform/data/json.hpp"

namespace chomp {

namespace fs = std::filesystem;

Settings::Settings(std::string file, Log& log) : file_(std::move(file)), log_(log) {
    std::error_code ec;
    if (file_.empty() || !fs::exists(file_, ec)) return;
    std::string why;
    try {
        std::ifstream in(file_, std::ios::binary);
        Json j = Json::parse(in);
        if (!j.is_object())
            why = "expected an object such as {\"sound\": true}";
        else if (j.contains("sound") && !j["sound"].is_boolean())
            why = "\"sound\" must be true or false";
        else
            soundOn_ = j.value("sound", true);
    } catch (const Json::exception& e) {
        why = std::string("malformed JSON: ") + e.what();
    }
    if (why.empty()) return;
    soundOn_ = true;
    fs::rename(file_, file_ + ".damaged", ec);
    log_.warning(file_ + ": " + why + "; moved aside as " + file_ +
                 ".damaged, the default settings apply");
}

void Settings::setSoundOn(bool on) {
    // An unchanged value returns early, so repeated calls do not touch the disk.
    if (on == soundOn_) return;
    // Memory changes before the save, so the new value holds for this run even if the file cannot
    // be written.
    soundOn_ = on;
    save();
}

void Settings::save() {
    if (file_.empty()) return;
    Json j = Json::object();
    j["sound"] = soundOn_;
    std::string tmp = file_ + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump() << "\n";
        // Flushed before the check so that an error such as a full disk shows there, while the old
        // file is still in place.
        out.flush();
        if (!out) {
            log_.error("cannot write " + tmp + "; the setting lasts until the game closes");
            return;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file_, ec);
    if (ec) log_.error("cannot replace " + file_ + ": " + ec.message());
}

}  // namespace chomp
