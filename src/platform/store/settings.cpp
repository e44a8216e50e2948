/*
 * Checks the whole file before taking either choice from it, and writes both back whenever a
 * setter changes one. An empty file_ turns saving off, and msaa_ stays -1 until a level is read or
 * set.
 */
#include "platform/store/settings.hpp"

#include <filesystem>
#include <fstream>

#include "platform/core/files.hpp"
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

Settings::Settings(std::string file, Log& log) : file_(std::move(file)), log_(log) {
    std::error_code ec;
    if (file_.empty()) return;
    std::string why, text;
    FileRead r = readBoundedFile(file_, kMaxSettingsBytes, text, why);
    if (r == FileRead::Missing) return;
    if (r == FileRead::Refused) {
        // Not a file of ours (a folder, a FIFO, something huge): left as it is.
        log_.warning(file_ + ": " + why + "; the default settings apply");
        // With no path, save() does nothing, so a later change cannot replace the refused file.
        file_.clear();
        return;
    }
    try {
        Json j = parseJson(text, why);
        if (j.is_discarded())
            ;
        else if (!j.is_object())
            why = "expected an object such as {\"sound\": true}";
        else if (j.contains("sound") && !j["sound"].is_boolean())
            why = "\"sound\" must be true or false";
        else if (j.contains("msaa") &&
                 !(j["msaa"].is_string() && parseMsaaLevel(j["msaa"].get<std::string>()) >= 0))
            why = "\"msaa\" must be \"off\", \"2x\" or \"4x\"";
        else {
            soundOn_ = j.value("sound", true);
            if (j.contains("msaa")) msaa_ = parseMsaaLevel(j["msaa"].get<std::string>());
        }
    } catch (const Json::exception& e) {
        why = e.what();
    }
    // `why` carries the verdict: empty means the values were taken, and any text leads to the
    // defaults.
    if (why.empty()) return;
    soundOn_ = true;
    msaa_ = -1;
    fs::rename(file_, file_ + ".damaged", ec);
    log_.warning(file_ + ": " + why + "; moved aside as " + file_ +
                 ".damaged, the default settings apply");
}

void Settings::setSoundOn(bool on) {
    if (on == soundOn_) return;
    soundOn_ = on;
    save();
}

void Settings::setMsaa(int samples) {
    // Rounds up to a level the file can name: 1 gives 2, 3 gives 4, 8 is cut to 4. Negative counts
    // mean off, not the default.
    samples = samples <= 0 ? 0 : samples <= 2 ? 2 : 4;
    if (samples == msaa_) return;
    msaa_ = samples;
    save();
}

void Settings::save() {
    if (file_.empty()) return;
    Json j = Json::object();
    j["sound"] = soundOn_;
    // An unset level is left out, so changing only the sound does not pin the default as the
    // player's choice.
    if (msaa_ >= 0) j["msaa"] = msaa_ == 0 ? "off" : msaa_ == 2 ? "2x" : "4x";
    std::string tmp = file_ + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump() << "\n";
        // Flushed before the check, since a full disk may show only when the buffer is written
        // out. On failure the old file stays, and the block closes the stream before the rename.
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
