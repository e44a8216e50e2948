/*
 * Plays timed input from a JSON script into the input system. Parsing checks the whole script
 * first and throws InputScriptError at the first bad step, so playing can rely on ordered times
 * and properly paired touches. Each call of feed then releases what the last one pressed and feeds
 * the steps that have come due, with at most one touch change per call. Taps whose target is not
 * found are logged and counted, and screenshot steps are queued in shots_.
 */
#include "platform/input/script.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/data/json.hpp"

namespace chomp {

namespace {

// Serves both the lookup and the list in error messages. F3 and F12 have no entry, so a script
// naming them is refused.
const std::pair<const char*, Key> kKeyNames[] = {
    {"Escape", Key::Escape},
    {"Back", Key::Back},
    {"Enter", Key::Enter},
    {"Backspace", Key::Backspace},
    {"Delete", Key::Delete},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Home", Key::Home},
    {"End", Key::End},
    {"Tab", Key::Tab},
    {"Shift", Key::Shift},
    {"W", Key::W},
    {"A", Key::A},
    {"S", Key::S},
    {"D", Key::D},
    {"Paste", Key::Paste},
    {"Copy", Key::Copy},
    {"Cut", Key::Cut},
    {"SelectAll", Key::SelectAll},
    {"PadA", Key::PadA},
    {"PadStart", Key::PadStart},
};

std::string keyNameList() {
    std::string s;
    for (auto& [name, key] : kKeyNames) s += (s.empty() ? "" : ", ") + std::string(name);
    return s;
}

// Stream formatting keeps messages short: 1.5 prints as "1.5", where std::to_string gives
// "1.500000".
std::string number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Reads checked values out of one step and names that step in each error. It keeps references to
// the label and the JSON, so both must outlive it.
class StepReader {
public:
    StepReader(const std::string& label, int n, const Json& j) : label_(label), n_(n), j_(j) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw InputScriptError(label_ + ": step " + std::to_string(n_) + ": " + what);
    }
    // Both bounds are allowed values. A missing key, a non-number and a value out of range each
    // fail with their own message.
    double real(const char* key, double lo, double hi) const {
        if (!j_.contains(key)) fail(std::string("needs \"") + key + "\"");
        const Json& v = j_[key];
        if (!v.is_number()) fail(std::string("\"") + key + "\" must be a number");
        double x = v.get<double>();
        if (!std::isfinite(x) || x < lo || x > hi)
            fail(std::string("\"") + key + "\" must be from " + number(lo) + " to " + number(hi) +
                 ", not " + number(x));
        return x;
    }
    // Call it only for a key known to be present: unlike real, it does not check, and a const
    // lookup cannot add a missing one.
    std::string text(const char* key) const {
        const Json& v = j_[key];
        if (!v.is_string()) fail(std::string("\"") + key + "\" must be a string");
        std::string s = v.get<std::string>();
        if (s.empty()) fail(std::string("\"") + key + "\" is empty");
        return s;
    }

private:
    const std::string& label_;
    int n_;
    const Json& j_;
};

}  // namespace

// The match is exact, case included: "escape" finds nothing.
std::optional<Key> keyByName(const std::string& name) {
    for (auto& [n, k] : kKeyNames)
        if (name == n) return k;
    return std::nullopt;
}

// Reference points count y downwards from the top of a 1080 x 1920 area, screen pixels upwards
// from the bottom. The area is scaled to fit and centred: on a 540 x 960 screen, (540, 1728) gives
// s = 0.5 and lands at (270, 480 - 384) = (270, 96).
Vec2 referenceToScreen(Vec2 r, Vec2 screen) {
    float s = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
    return {screen.x * 0.5f + (r.x - 540.0f) * s, screen.y * 0.5f + (960.0f - r.y) * s};
}

constexpr double kLatestStep = 86400;

std::vector<InputStep> parseInputScript(const std::string& jsonText, const std::string& label) {
    std::string what;
    Json doc = parseJson(jsonText, what);
    if (doc.is_discarded()) {  // bad syntax, a number past a double, a key given twice
        // nlohmann's text starts with its own "[json.exception...]" tag: keep what follows.
        if (auto p = what.find("] "); p != std::string::npos)
            what = "malformed JSON: " + what.substr(p + 2);
        throw InputScriptError(label + ": " + what);
    }
    if (!doc.is_array()) throw InputScriptError(label + ": expected a JSON array of steps");

    static const char* kActions[] = {"tap", "touch", "key", "text", "screenshot"};
    std::vector<InputStep> steps;
    int touchOpenedAt = 0;  // the step that began a touch still held, 0 when none
    for (size_t i = 0; i < doc.size(); ++i) {
        const Json& j = doc[i];
        InputStep s;
        s.number = int(i) + 1;
        StepReader r(label, s.number, j);
        if (!j.is_object())
            r.fail("expected an object such as {\"at\": 1.5, \"tap\": \"Canvas/Start\"}");
        const char* action = nullptr;
        // The search goes on after a match so that a second action in the same step is caught.
        for (const char* a : kActions) {
            if (!j.contains(a)) continue;
            if (action)
                r.fail(std::string("has both \"") + action + "\" and \"" + a +
                       "\"; one action per step");
            action = a;
        }
        if (!action) r.fail("needs one of \"tap\", \"touch\", \"key\", \"text\", \"screenshot\"");
        std::string act = action;
        // A misspelt or misplaced key is an error, not silently ignored; "x" and "y" belong to
        // touch steps only.
        for (auto& [key, value] : j.items()) {
            bool known =
                key == "at" || key == act || (act == "touch" && (key == "x" || key == "y"));
            if (!known) r.fail("unknown key \"" + key + "\"");
        }
        // A day at most: a later step would keep a headless run going for months.
        s.at = r.real("at", 0, kLatestStep);
        // Equal times are fine. An earlier one is refused because feed stops at the first step not
        // yet due and would play it late.
        if (!steps.empty() && s.at < steps.back().at)
            r.fail("\"at\" " + number(s.at) + " is before the step before it (" +
                   number(steps.back().at) + ")");

        if (act == "tap") {
            s.kind = InputStep::Kind::Tap;
            s.target = r.text("tap");
            if (touchOpenedAt)
                r.fail("a tap while the touch begun at step " + std::to_string(touchOpenedAt) +
                       " is held");
        } else if (act == "touch") {
            // A phase that is not a string becomes empty and so gets the same message as an
            // unknown word.
            std::string phase = j["touch"].is_string() ? j["touch"].get<std::string>() : "";
            if (phase == "begin")
                s.kind = InputStep::Kind::TouchBegin;
            else if (phase == "move")
                s.kind = InputStep::Kind::TouchMove;
            else if (phase == "end")
                s.kind = InputStep::Kind::TouchEnd;
            else
                r.fail("\"touch\" must be \"begin\", \"move\" or \"end\"");
            s.position = {float(r.real("x", 0, 1080)), float(r.real("y", 0, 1920))};
            if (s.kind == InputStep::Kind::TouchBegin && touchOpenedAt)
                r.fail("a touch begins while the one begun at step " +
                       std::to_string(touchOpenedAt) + " is held");
            // Together with the check above, this makes touches strictly begin, move any number of
            // times, then end.
            if (s.kind != InputStep::Kind::TouchBegin && !touchOpenedAt)
                r.fail("touch \"" + phase + "\" without a touch begun");
            if (s.kind == InputStep::Kind::TouchBegin) touchOpenedAt = s.number;
            if (s.kind == InputStep::Kind::TouchEnd) touchOpenedAt = 0;
        } else if (act == "key") {
            if (!j["key"].is_string()) r.fail("\"key\" must be a key name: " + keyNameList());
            std::string name = j["key"].get<std::string>();
            auto k = keyByName(name);
            if (!k) r.fail("unknown key \"" + name + "\" (known: " + keyNameList() + ")");
            s.kind = InputStep::Kind::Key;
            s.key = *k;
        } else if (act == "text") {
            s.kind = InputStep::Kind::Text;
            s.text = r.text("text");
        } else {
            s.kind = InputStep::Kind::Screenshot;
            s.text = r.text("screenshot");
        }
        steps.push_back(std::move(s));
    }
    // Without an end step the touch would stay held after the script has run out.
    if (touchOpenedAt)
        throw InputScriptError(label + ": step " + std::to_string(touchOpenedAt) +
                               ": the touch begun here never ends");
    return steps;
}

// The path doubles as the label, so parse errors name the file. A failed read throws the same
// InputScriptError as a bad step.
std::vector<InputStep> loadInputScript(const std::string& file) {
    std::string text, why;
    FileRead r = readBoundedFile(file, kMaxInputScriptBytes, text, why);
    if (r != FileRead::Ok)
        throw InputScriptError(file + ": cannot read the file" +
                               (why.empty() ? "" : " (" + why + ")"));
    return parseInputScript(text, file);
}

// The pointer leads into steps_ and lasts only as long as that vector is left unchanged; null when
// the script takes no screenshot.
const InputStep* InputScript::firstScreenshot() const {
    for (auto& s : steps_)
        if (s.kind == InputStep::Kind::Screenshot) return &s;
    return nullptr;
}

// Call it once per frame. Releases left from the previous call go first, then the due steps in
// script order.
void InputScript::feed(InputSystem& in, double now, const Locate& locate, Log& log) {
    in.beginFeed();
    bool touchChanged = false;
    // A scripted key is thus held from one feed to the next, which lets a frame see it as held.
    for (Key k : keyUps_) in.keyUp(k);
    keyUps_.clear();
    // The release uses up this frame's touch change: a tap presses in one frame, lifts in the
    // next, and a touch step after it waits for the third.
    if (tapEnd_) {
        in.pointerUp(*tapEnd_);
        tapEnd_.reset();
        touchChanged = true;
    }
    const Vec2 screen = in.screenSize();
    // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to just under
    // 1, yet a step at 1 should still play.
    for (; next_ < steps_.size() && steps_[next_].at <= now + 1e-9; ++next_) {
        const InputStep& s = steps_[next_];
        bool touches = s.kind != InputStep::Kind::Key && s.kind != InputStep::Kind::Text &&
                       s.kind != InputStep::Kind::Screenshot;
        // The input system holds a single touch phase, so a move and an end fed together would
        // show only the end. next_ stays on this step, and later key or text steps wait behind it
        // too.
        if (touches && touchChanged) break;  // one touch change a frame, in order
        switch (s.kind) {
            case InputStep::Kind::Tap: {
                // The target is looked up when the tap is due, not when the script is loaded. With
                // no locate function each tap counts as a failure.
                std::optional<Vec2> at = locate ? locate(s.target) : std::nullopt;
                if (!at) {
                    log.error("input step " + std::to_string(s.number) + ": no object \"" +
                              s.target + "\" on screen to tap");
                    ++failures_;
                    // Moves on to the next step without setting touchChanged, so a failed tap does
                    // not hold up a touch step due in the same frame.
                    continue;
                }
                in.pointerDown(*at);
                tapEnd_ = *at;
                break;
            }
            case InputStep::Kind::TouchBegin:
                in.pointerDown(lastTouch_ = referenceToScreen(s.position, screen));
                break;
            case InputStep::Kind::TouchMove:
                in.pointerMove(lastTouch_ = referenceToScreen(s.position, screen));
                break;
            case InputStep::Kind::TouchEnd:
                in.pointerUp(lastTouch_ = referenceToScreen(s.position, screen));
                break;
            case InputStep::Kind::Key:
                in.keyDown(s.key);
                // Released at the start of the next feed.
                keyUps_.push_back(s.key);
                break;
            case InputStep::Kind::Text:
                in.typeText(s.text);
                break;
            case InputStep::Kind::Screenshot:
                shots_.push_back(s);
                break;
        }
        if (touches) touchChanged = true;
    }
}

}  // namespace chomp
