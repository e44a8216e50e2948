// The SDL2 window: portrait 9:16 view letterboxed in a resizable, high-DPI aware window,
// input fed to the InputSystem, frames drawn by the OpenGL renderer.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/app/gamepads_sdl.hpp"
#include "platform/app/web_page.hpp"
#include "platform/app/window.hpp"
#include "platform/core/frame_times.hpp"
#include "platform/input/input.hpp"
#include "platform/render/gl_context.hpp"
#include "platform/render/picture_io.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/ui.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
// A phone's browser (its own word for it, else its name, else a finger for a pointer).
EM_JS(int, chomp_page_is_phone, (), {
    if (navigator.userAgentData && navigator.userAgentData.mobile) return 1;
    if (/Android|iPhone|iPad|iPod|Mobi/i.test(navigator.userAgent)) return 1;
    return matchMedia("(pointer: coarse)").matches && !matchMedia("(any-pointer: fine)").matches;
});
// What draws, where the browser tells (it names only "WebKit WebGL" to plain asking).
EM_JS(char*, chomp_page_gpu_name, (), {
    var gl = (typeof GLctx !== "undefined" && GLctx) || Module.ctx;
    var ext = gl && gl.getExtension("WEBGL_debug_renderer_info");
    var s = ext ? String(gl.getParameter(ext.UNMASKED_RENDERER_WEBGL)) : "";
    var n = lengthBytesUTF8(s) + 1;
    var out = _malloc(n);
    stringToUTF8(s, out, n);
    return out;
});
// clang-format on
#endif

namespace chomp {

namespace {

#ifdef __EMSCRIPTEN__
// 4x pays in a desktop's browser on a graphics card; not on a phone, nor where the browser
// draws in software (SwiftShader, as headless browsers do).
bool webSmoothingPays(const std::string& device) {
    if (chomp_page_is_phone()) return false;
    char* gpu = chomp_page_gpu_name();
    std::string name = gpu ? gpu : "";
    std::free(gpu);
    return !softwareRenderer(name.empty() ? device : name);
}
#endif

// The 1 x 1 default is also what portraitView returns for a drawable with a zero or negative side,
// so a view's width and height stay at least one pixel.
struct Rect {
    int x = 0, y = 0, w = 1, h = 1;  // in drawable pixels, origin at the bottom left
};

// The largest 9:16 rectangle centred in a drawable of w x h.
Rect portraitView(int w, int h) {
    Rect r;
    if (w <= 0 || h <= 0) return r;
    // Compares w/h with 9/16 by cross-multiplying in 64 bits, so neither rounding nor overflow can
    // pick the wrong branch. For 1920 x 1080, 30720 > 9720: the height is kept, the width is 607.5
    // rounded to 608, and x becomes (1920 - 608) / 2 = 656. A 1080 x 2400 drawable takes the other
    // branch and gets 1080 x 1920 with y = 240.
    if (int64_t(w) * 16 > int64_t(h) * 9) {
        r.h = h;
        r.w = std::max(1, int(std::lround(double(h) * 9.0 / 16.0)));
    } else {
        r.w = w;
        r.h = std::max(1, int(std::lround(double(w) * 16.0 / 9.0)));
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

std::optional<Key> mapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_F12:
            return Key::F12;
        case SDLK_F3:
            return Key::F3;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        default:
            return std::nullopt;
    }
}

class SdlWindow final : public Window {
public:
    SdlWindow(std::unique_ptr<GlSurface> s, std::unique_ptr<Renderer> r, Log& log, bool direct)
        : surface_(std::move(s)), renderer_(std::move(r)), log_(log), direct_(direct), pads_(log) {
        layout();
        SDL_StopTextInput();  // until a text field takes the focus (a phone's keyboard stays shut)
    }
    ~SdlWindow() override {
        renderer_.reset();  // needs the context, which goes with the surface
        surface_.reset();
    }

    bool pumpEvents(Engine& e) override;
    void present(Engine& e) override;
    bool screenshot(const std::string& pngPath) override;
    bool paced() const override { return surface_ && surface_->paced(); }
    int drawCalls() const override { return renderer_->stats().drawCalls; }

private:
    void layout() {
        surface_->drawableSize(drawW_, drawH_);
        surface_->windowSize(winW_, winH_);
        view_ = portraitView(drawW_, drawH_);
        webSetView(view_.x, view_.y, view_.w, view_.h, drawW_, drawH_);
    }
    // Window coordinates (points, origin top left) to view pixels (origin bottom left).
    Vec2 toView(float wx, float wy) const {
        float sx = winW_ > 0 ? float(drawW_) / float(winW_) : 1.0f;
        float sy = winH_ > 0 ? float(drawH_) / float(winH_) : 1.0f;
        return fromDrawable(wx * sx, wy * sy);
    }
    Vec2 fromDrawable(float px, float py) const {
        return {px - float(view_.x), float(drawH_) - py - float(view_.y)};
    }
    bool insideView(Vec2 p) const {
        return p.x >= 0 && p.y >= 0 && p.x < float(view_.w) && p.y < float(view_.h);
    }
    void key(InputSystem* in, const SDL_KeyboardEvent& k, bool down);
    void showFrameTimes(Engine& e);
    // Typed text (and a phone's on-screen keyboard) only while a text field has the focus.
    void followTextInput(InputSystem* in) {
        bool want = in && in->textInputActive;
        if (want == textInput_) return;
        textInput_ = want;
        if (want)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    bool textInput_ = false;
    void saveF12Shot();

    std::unique_ptr<GlSurface> surface_;
    std::unique_ptr<Renderer> renderer_;
    Log& log_;
    bool direct_;               // frames drawn straight into the window's framebuffer
    Engine* engine_ = nullptr;  // the last one presented (a screenshot draws its frame again)
    int drawW_ = 1, drawH_ = 1, winW_ = 1, winH_ = 1;
    Rect view_;
    SdlGamepads pads_;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    bool shotPending_ = false;
    // F3: the time between the last 120 frames shown on screen.
    bool showTimes_ = false;
    FrameTimes times_{120};
    std::chrono::steady_clock::time_point lastPresent_{};
    std::string clipboardSent_;
    bool wentToBackground_ = false;  // until the next frame
};

void SdlWindow::key(InputSystem* in, const SDL_KeyboardEvent& k, bool down) {
    bool ctrl = (k.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    std::optional<Key> mapped;
    if (ctrl && k.keysym.sym == SDLK_v)
        mapped = Key::Paste;
    else if (ctrl && k.keysym.sym == SDLK_c)
        mapped = Key::Copy;
    else if (ctrl && k.keysym.sym == SDLK_x)
        mapped = Key::Cut;
    else if (ctrl && k.keysym.sym == SDLK_a)
        mapped = Key::SelectAll;
    else
        mapped = mapKey(k.keysym.sym);
    if (!mapped) return;
    if (down && *mapped == Key::F12 && !k.repeat) shotPending_ = true;
    if (down && *mapped == Key::F3 && !k.repeat) showTimes_ = !showTimes_;
    if (!in) return;
    if (down) {
        if (*mapped == Key::Paste && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            in->clipboard = text ? text : "";
            SDL_free(text);
        }
        in->keyDown(*mapped);
    } else {
        in->keyUp(*mapped);
    }
}

bool SdlWindow::pumpEvents(Engine& e) {
    InputSystem* in = e.system<InputSystem>();
    if (in) in->beginFeed();
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (pads_.handle(ev, in)) continue;
        switch (ev.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                wentToBackground_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    ev.window.event == SDL_WINDOWEVENT_RESIZED)
                    layout();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                if (Vec2 p = toView(float(ev.button.x), float(ev.button.y)); in && insideView(p)) {
                    mouseDown_ = true;
                    in->pointerDown(p);
                }
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                if (in) in->pointerMove(toView(float(ev.motion.x), float(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                    !mouseDown_)
                    break;
                mouseDown_ = false;
                if (in) in->pointerUp(toView(float(ev.button.x), float(ev.button.y)));
                break;
            case SDL_FINGERDOWN: {
                // The first finger only: the game reads one touch.
                Vec2 p = fromDrawable(ev.tfinger.x * float(drawW_), ev.tfinger.y * float(drawH_));
                if (fingerDown_ || !insideView(p)) break;
                fingerDown_ = true;
                finger_ = ev.tfinger.fingerId;
                if (in) in->pointerDown(p);
                break;
            }
            case SDL_FINGERMOTION:
                if (!fingerDown_ || ev.tfinger.fingerId != finger_) break;
                if (in)
                    in->pointerMove(
                        fromDrawable(ev.tfinger.x * float(drawW_), ev.tfinger.y * float(drawH_)));
                break;
            case SDL_FINGERUP:
                if (!fingerDown_ || ev.tfinger.fingerId != finger_) break;
                fingerDown_ = false;
                if (in)
                    in->pointerUp(
                        fromDrawable(ev.tfinger.x * float(drawW_), ev.tfinger.y * float(drawH_)));
                break;
            case SDL_KEYDOWN:
                key(in, ev.key, true);
                break;
            case SDL_KEYUP:
                key(in, ev.key, false);
                break;
            case SDL_TEXTINPUT:
                if (in) in->typeText(ev.text.text);
                break;
            default:
                break;
        }
    }
    pads_.feedStick(in);
    if (in) webTakeInput(*in);
    if (webTakePageHidden()) wentToBackground_ = true;
    if (in) in->wentToBackground = wentToBackground_;
    wentToBackground_ = false;
    if (in) in->setScreenSize(Vec2(float(view_.w), float(view_.h)));
    followTextInput(in);
    return open;
}

void SdlWindow::present(Engine& e) {
    webFitCanvas(e.hasStore() ? &e.store() : nullptr, renderer_->softwareRasterizer());
    layout();
    const UiDrawList* ui = nullptr;
    if (UiSystem* us = e.system<UiSystem>())
        ui = &us->buildDrawList(e, Vec2(float(view_.w), float(view_.h)));
    engine_ = &e;
    showFrameTimes(e);
    if (direct_) {
        renderer_->renderToWindow(e, ui, drawW_, drawH_, view_.x, view_.y, view_.w, view_.h);
    } else {
        renderer_->render(e, ui, view_.w, view_.h);
        renderer_->present(drawW_, drawH_, view_.x, view_.y, view_.w, view_.h);
    }
    surface_->swap();
    webFrameDrawn();
    // Text the game copied goes to the system clipboard.
    if (InputSystem* in = e.system<InputSystem>()) {
        UiSystem* ui = e.system<UiSystem>();
        InputField* f = ui ? ui->focusedField() : nullptr;
        webWantText(in->textInputActive && f, f ? f->text : std::string());
    }
    if (InputSystem* in = e.system<InputSystem>(); in && in->clipboard != clipboardSent_) {
        clipboardSent_ = in->clipboard;
        SDL_SetClipboardText(clipboardSent_.c_str());
    }
    if (shotPending_) {
        shotPending_ = false;
        saveF12Shot();
    }
}

void SdlWindow::showFrameTimes(Engine& e) {
    auto now = std::chrono::steady_clock::now();
    if (lastPresent_ != std::chrono::steady_clock::time_point{})
        times_.add(std::chrono::duration<double>(now - lastPresent_).count());
    lastPresent_ = now;
    UiSystem* ui = e.system<UiSystem>();
    if (!ui) return;
    if (!showTimes_ || times_.count() == 0) {
        ui->setOverlayText({});
        return;
    }
    char line[96];
    double p50 = times_.percentileMs(50);
    std::snprintf(line, sizeof line, "%.0f fps  %.1f ms  p99 %.1f ms", p50 > 0 ? 1000 / p50 : 0.0,
                  p50, times_.percentileMs(99));
    ui->setOverlayText(line);
}

void SdlWindow::saveF12Shot() {
    std::time_t now = std::time(nullptr);
    // If the local time cannot be had, the stamp stays "0" and the file is chomp-0.png. Otherwise
    // the stamp takes 15 characters, well within the buffer. The name has no directory, so the
    // file lands in the working directory.
    char stamp[32] = "0";
    if (std::tm* t = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", t);
    std::string file = std::string("chomp-") + stamp + ".png";
    if (screenshot(file)) log_.info("screenshot saved: " + file);
}

bool SdlWindow::screenshot(const std::string& pngPath) {
    // Frames drawn into the window are gone once shown: draw the last one again, for keeps.
    if (direct_ && engine_) {
        const UiDrawList* ui = nullptr;
        if (UiSystem* us = engine_->system<UiSystem>())
            ui = &us->buildDrawList(*engine_, Vec2(float(view_.w), float(view_.h)));
        renderer_->render(*engine_, ui, view_.w, view_.h);
    }
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!renderer_->readPixels(px, w, h)) {
        log_.error("screenshot: no frame drawn yet");
        return false;
    }
    if (std::string why; !writePng(pngPath, w, h, px, &why)) {
        log_.error("screenshot: cannot write " + pngPath + " (" + why + ")");
        return false;
    }
    return true;
}

}  // namespace

void showStartProblem(const std::string& title, const std::string& text) {
#ifndef __EMSCRIPTEN__
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
#else
    (void)title;
    (void)text;
#endif
}

std::unique_ptr<Window> openWindow(Engine& e, const WindowOptions& opts) {
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    GlSurfaceOptions o;
    o.width = opts.width > 0 ? opts.width : 540;
    o.height = opts.height > 0 ? opts.height : 960;
    o.title = opts.title;
    o.resizable = true;
    o.fullscreen = opts.fullscreen;
    // Smooth edges where it pays: 4x on a graphics card; off where a software renderer
    // works every sample out on the CPU, on the offscreen driver (which draws through one)
    // and in a phone's browser, whose fill rate goes to the render scale instead.
    const bool chosen = opts.msaa >= 0;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool offscreen = driver && SDL_strcasecmp(driver, "offscreen") == 0;
#ifdef __EMSCRIPTEN__
    offscreen = true;  // the canvas is opened plain; see below
#endif
    int msaa = chosen ? std::min(opts.msaa, 8) : offscreen ? 0 : 4;
    // Drawn straight into the window, multisampled there, where the system offers it;
    // else into a framebuffer of the renderer's own that is copied to the window.
    o.drawsDirectly = true;
    o.msaa = msaa;
    auto surface = openGlSurface(o, e.log());
    if (!surface) return nullptr;
    if (!chosen && msaa > 0 && softwareRenderer(surface->device())) {
        surface.reset();
        o.msaa = msaa = 0;
        surface = openGlSurface(o, e.log());
        if (!surface) return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // A browser's canvas keeps the attributes it was first opened with, so the page's choice
    // comes after: where smoothing pays, the renderer draws 4x into a framebuffer of its own.
    if (!chosen && webSmoothingPays(surface->device())) msaa = 4;
#endif
    bool direct = surface->hasDepth() && surface->samples() >= msaa;
    auto renderer = Renderer::create(e.log(), surface->gles(), msaa);
    if (!renderer) return nullptr;
    e.log().info(std::string("window: ") + surface->driver() +
                 (surface->gles() ? ", OpenGL ES 3.0" : ", OpenGL 3.3") +
                 (msaa ? ", " + std::to_string(msaa) + "x MSAA" : std::string()) +
                 (direct ? "" : ", through a framebuffer") +
                 (renderer->keepsText() ? "" : ", text composed every frame"));
    return std::make_unique<SdlWindow>(std::move(surface), std::move(renderer), e.log(), direct);
}

}  // namespace chomp
