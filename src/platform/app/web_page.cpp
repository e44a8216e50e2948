/*
 * Carries input, text, canvas size and queries between the program and the browser page that hosts
 * it. Calls to the page go through small JavaScript functions; those that use window.chompPage do
 * nothing when the page has not set it. Calls from the page enter through the exported chomp_web_
 * functions, which answer from the callbacks registered with the webOn functions and from the view
 * last given to webSetView. The strings they return sit in static buffers, each valid until the
 * next call of the same function. Outside a browser only webRenderScale computes anything; the
 * rest are stubs.
 */
#include "platform/app/web_page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/data/json.hpp"
#include "platform/input/input.hpp"
#include "platform/store/store.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

// JavaScript, which the C++ formatter would mangle.
// clang-format off
EM_JS(char*, chomp_page_take_input, (), {
    var s = window.chompPage ? window.chompPage.takeInput() : "";
    if (!s) return 0;
    var n = lengthBytesUTF8(s) + 1;
    var out = _malloc(n);
    stringToUTF8(s, out, n);
    return out;
});
// The rest goes in front of what the page already holds, so older characters still come out first.
EM_JS(void, chomp_page_put_back, (const char* rest), {
    if (window.chompPage) window.chompPage.input = UTF8ToString(rest) + window.chompPage.input;
});
EM_JS(void, chomp_page_want_text, (int on, const char* text), {
    if (window.chompPage) window.chompPage.wantText(!!on, on ? UTF8ToString(text) : "");
});
EM_JS(void, chomp_page_leave, (), {
    if (window.chompPage) window.chompPage.leave();
});
EM_JS(void, chomp_page_vibrate, (int ms), {
    if (window.chompPage) window.chompPage.vibrate(ms);
});
EM_JS(void, chomp_page_share, (const char* link), {
    if (window.chompPage) window.chompPage.share(UTF8ToString(link));
});
EM_JS(void, chomp_page_offer_race, (), {
    if (window.chompPage) window.chompPage.offerRace();
});
// The copy is allocated with malloc on the program's heap, and the caller must free it.
EM_JS(char*, chomp_page_address, (), {
    var s = String(location.href);
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
EM_JS(void, chomp_page_frame_drawn, (), {
    if (window.chompPage) window.chompPage.frameDrawn();
});
// Takes only the plain spelling of a whole number: "50" gives 50, while "050", "5e1" and an absent
// parameter give -1.
EM_JS(int, chomp_page_render_scale_param, (), {
    var v = new URLSearchParams(location.search).get("render-scale");
    var n = Number(v);
    return v !== null && v !== "" && Number.isInteger(n) && String(n) === v ? n : -1;
});
// clang-format on
#endif

namespace chomp {

// With no stored percent, a ratio of 3 gives min(1, 0.5) = 0.5, or 1.5 canvas pixels per CSS
// pixel; a ratio of 1 gives 1, never an enlargement. In software a ratio of 2 gives min(0.5, 0.75)
// = 0.5.
double webRenderScale(int storedPercent, double dpr, bool softwareRenderer) {
    // Written as a negation so that NaN is caught too, before the division below.
    if (!(dpr > 0)) dpr = 1;
    if (storedPercent >= 25 && storedPercent <= 100) return storedPercent / 100.0;
    // Phones have 2 to 4 device pixels per CSS pixel; past 1.5 the picture gains little and the
    // frame rate drops with every pixel filled. A software rasteriser fills every pixel on the
    // CPU: it gets a quarter of them.
    return std::min(softwareRenderer ? 0.5 : 1.0, 1.5 / dpr);
}

#ifdef __EMSCRIPTEN__

// "ab", Backspace, "c" typed within one frame takes three calls: the text "ab", then the key, then
// "c". What is left over waits on the page in between.
void webTakeInput(InputSystem& in) {
    char* raw = chomp_page_take_input();
    if (!raw) return;
    std::string s = raw;
    std::free(raw);
    // One frame takes either a run of text or one key, and leaves the rest for the next: a
    // field sees its keys and text in the order they were typed.
    auto key = [](char c) -> std::optional<Key> {
        if (c == '\b') return Key::Backspace;
        if (c == '\r') return Key::Enter;
        if (c == '\x1b') return Key::Back;
        if (c == '\x01') return Key::SelectAll;
        return std::nullopt;
    };
    size_t used = 0;
    // The string has a first character here, since the page's side returns null for an empty one.
    if (std::optional<Key> k = key(s[0])) {
        // The page sends characters without releases, so the press and the release are both fed at
        // once.
        in.keyDown(*k);
        in.keyUp(*k);
        used = 1;
    } else {
        while (used < s.size() && !key(s[used])) ++used;
        in.typeText(s.substr(0, used));
    }
    // The cut falls next to a one-byte control character, which never occurs inside a longer UTF-8
    // sequence, so no character is split.
    if (used < s.size()) chomp_page_put_back(s.c_str() + used);
}

void webWantText(bool on, const std::string& text) {
    chomp_page_want_text(on, text.c_str());
}

bool webLeaveInstead() {
    chomp_page_leave();
    return true;
}

void webVibrate(int ms) {
    chomp_page_vibrate(ms);
}

bool webCanShare() {
    return true;
}

void webShare(const std::string& link) {
    chomp_page_share(link.c_str());
}

void webOfferRace() {
    chomp_page_offer_race();
}

std::string webPageAddress() {
    char* s = chomp_page_address();
    std::string out = s ? s : "";
    free(s);
    return out;
}

namespace {
bool& pageHidden() {
    static bool hidden = false;
    return hidden;
}
std::function<std::optional<WebField>(Vec2)>& fieldSource() {
    static std::function<std::optional<WebField>(Vec2)> f;
    return f;
}
}  // namespace

// Reading clears the flag, so one hiding is reported once, and several between two calls count as
// one.
bool webTakePageHidden() {
    bool was = pageHidden();
    pageHidden() = false;
    return was;
}

extern "C" EMSCRIPTEN_KEEPALIVE void chomp_web_page_hidden() {
    pageHidden() = true;
}

void webOnFieldAt(std::function<std::optional<WebField>(Vec2)> at) {
    fieldSource() = std::move(at);
}

void webFitCanvas(Store* store, bool softwareRenderer) {
    // Kept between calls: once it is zero or more, neither the address nor the store is read
    // again, so a later change of "renderScale" has no effect until the page is reloaded. A first
    // call without a store settles on 0, the automatic scale.
    static int percent = -1;
    if (percent < 0) {
        int asked = chomp_page_render_scale_param();
        if (store && asked >= 25 && asked <= 100) store->setInt("renderScale", asked);
        percent = store ? store->getInt("renderScale", 0) : 0;
    }
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS)
        return;
    const double dpr = emscripten_get_device_pixel_ratio();
    // Canvas pixels per CSS pixel. At a ratio of 3 with the automatic scale on a graphics card
    // this is 3 * 0.5 = 1.5, so a canvas 400 CSS pixels wide gets 600.
    const double scale = dpr * webRenderScale(percent, dpr, softwareRenderer);
    const int w = std::max(1, int(std::lround(cssW * scale)));
    const int h = std::max(1, int(std::lround(cssH * scale)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    // Setting a canvas's size clears it and renews its drawing buffer even when the numbers are
    // the same, so it is done only on a change.
    if (cw != w || ch != h) emscripten_set_canvas_element_size("#canvas", w, h);
}

void webFrameDrawn() {
    chomp_page_frame_drawn();
}

namespace {
std::function<std::string()>& dumpSource() {
    static std::function<std::string()> f;
    return f;
}
}  // namespace

void webOnDump(std::function<std::string()> dump) {
    dumpSource() = std::move(dump);
}

namespace {
std::function<std::optional<Vec2>(const std::string&)>& locateSource() {
    static std::function<std::optional<Vec2>(const std::string&)> f;
    return f;
}
// The view's rectangle and the whole canvas, both in canvas pixels. The canvas size is a divisor
// below, hence the defaults of 1 and the clamping in webSetView.
struct View {
    int x = 0, y = 0, w = 1, h = 1, drawW = 1, drawH = 1;
};
View& view() {
    static View v;
    return v;
}
}  // namespace

void webOnLocate(std::function<std::optional<Vec2>(const std::string& path)> locate) {
    locateSource() = std::move(locate);
}

void webSetView(int x, int y, int w, int h, int drawW, int drawH) {
    view() = View{x, y, w, h, std::max(1, drawW), std::max(1, drawH)};
}

// "[x, y]" in the canvas's CSS pixels (origin top left), or "" when there is no such object.
extern "C" EMSCRIPTEN_KEEPALIVE const char* chomp_web_locate(const char* path) {
    static std::string last;
    last.clear();
    std::optional<Vec2> p = locateSource() ? locateSource()(path ? path : "") : std::nullopt;
    double cssW = 0, cssH = 0;
    if (p &&
        emscripten_get_element_css_size("#canvas", &cssW, &cssH) == EMSCRIPTEN_RESULT_SUCCESS) {
        const View& v = view();
        // From view to canvas pixels by adding the view's corner, then to CSS pixels. With the
        // view at x 100 in a canvas 1200 wide shown at 400, a point at 200 lands at 300 * 400 /
        // 1200 = 100.
        double x = (v.x + p->x) * cssW / v.drawW;
        // The y axis is flipped as well, since the page counts from the top.
        double y = (v.drawH - (v.y + p->y)) * cssH / v.drawH;
        last = "[" + std::to_string(x) + "," + std::to_string(y) + "]";
    }
    return last.c_str();
}

// `xy` is "[x, y]" in the canvas's CSS pixels (origin top left); the answer the field's text
// and box in the same pixels as JSON, or "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* chomp_web_field_at(const char* xy) {
    static std::string last;
    last.clear();
    double x = 0, y = 0, cssW = 0, cssH = 0;
    // A size of zero, as for a canvas that is not laid out, must stop here because the scales
    // below divide by it.
    if (!xy || std::sscanf(xy, "[%lf,%lf]", &x, &y) != 2 || !fieldSource() ||
        emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssW <= 0 || cssH <= 0)
        return last.c_str();
    const View& v = view();
    const double sx = v.drawW / cssW, sy = v.drawH / cssH;
    // The reverse of the mapping in chomp_web_locate: scale to canvas pixels, flip y, then
    // subtract the view's corner.
    Vec2 p(float(x * sx - v.x), float(v.drawH - y * sy - v.y));
    std::optional<WebField> f = fieldSource()(p);
    if (!f) return last.c_str();
    Json j;
    j["text"] = f->text;
    j["x"] = (v.x + f->box.x) / sx;
    // The page wants the top edge, while box.y is the bottom one, so the height is added before
    // the flip. With a canvas 800 high, the view at 0, a box at 500 of height 60 and sy 2, this is
    // (800 - 560) / 2 = 120.
    j["y"] = (v.drawH - (v.y + f->box.y + f->box.w)) / sy;
    j["w"] = f->box.z / sx;
    j["h"] = f->box.w / sy;
    // Invalid UTF-8 in the field's text becomes replacement characters; the default handler would
    // throw.
    last = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return last.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* chomp_web_dump() {
    static std::string last;
    // The text is kept in the static string because the callback's result is a temporary that
    // would be gone before the page reads it.
    last = dumpSource() ? dumpSource()() : std::string();
    return last.c_str();
}

#else

void webTakeInput(InputSystem&) {}
void webWantText(bool, const std::string&) {}
void webOnFieldAt(std::function<std::optional<WebField>(Vec2)>) {}
// False tells the caller that no page took over the leaving, so the program has to quit by itself.
bool webLeaveInstead() {
    return false;
}
bool webTakePageHidden() {
    return false;
}
void webVibrate(int) {}
bool webCanShare() {
    return false;
}
void webShare(const std::string&) {}
void webOfferRace() {}
std::string webPageAddress() {
    return {};
}
void webFitCanvas(Store*, bool) {}
void webFrameDrawn() {}
void webOnDump(std::function<std::string()>) {}
void webOnLocate(std::function<std::optional<Vec2>(const std::string&)>) {}
void webSetView(int, int, int, int, int, int) {}

#endif

}  // namespace chomp
