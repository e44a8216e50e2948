#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/core/log.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/gl_context.hpp"

namespace chomp {

namespace gl {

bool loadGl(const char*& missing) {
    missing = nullptr;
#define CHOMP_GL_LOAD(ret, name, params)                                               \
    name = reinterpret_cast<ret(APIENTRY*) params>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name && !missing) missing = "gl" #name;
    CHOMP_GL_FUNCTIONS(CHOMP_GL_LOAD)
#undef CHOMP_GL_LOAD
    InvalidateFramebuffer = reinterpret_cast<void(APIENTRY*)(GLenum, GLsizei, const GLenum*)>(
        SDL_GL_GetProcAddress("glInvalidateFramebuffer"));
    return missing == nullptr;
}

}  // namespace gl

namespace {

constexpr const char* kNoDisplay =
    "no display: run with --headless, or set SDL_VIDEODRIVER=offscreen";

bool askedFor(const char* driver) {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    return env && SDL_strcasecmp(env, driver) == 0;
}

struct Attempt {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
};

Attempt tryCreate(const GlSurfaceOptions& o, std::string& error) {
    Attempt a;
    // Desktop GL 3.3 core first, then GLES 3.0 (phones, and desktops that only offer it).
    const int profiles[] = {SDL_GL_CONTEXT_PROFILE_CORE, SDL_GL_CONTEXT_PROFILE_ES};
    // Multisampled where asked and offered, else with one sample.
    for (int samples : {o.drawsDirectly ? o.msaa : 0, 0})
        for (int profile : profiles) {
#ifdef __EMSCRIPTEN__
            // A browser's WebGL 2 is OpenGL ES 3.0, whatever profile is asked for.
            if (profile != SDL_GL_CONTEXT_PROFILE_ES) continue;
#endif
            if (o.gles && profile != SDL_GL_CONTEXT_PROFILE_ES) continue;
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION,
                                profile == SDL_GL_CONTEXT_PROFILE_ES ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            // Either the scene is drawn into the renderer's own framebuffer and the window only
            // shows it, or it is drawn straight into the window's, which then needs depth.
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.drawsDirectly ? 24 : 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
            Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
            if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
            if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
            a.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
            if (!a.window) {
                error = SDL_GetError();
                continue;
            }
            a.context = SDL_GL_CreateContext(a.window);
            if (a.context) {
                a.gles = profile == SDL_GL_CONTEXT_PROFILE_ES;
                return a;
            }
            error = SDL_GetError();
            SDL_DestroyWindow(a.window);
            a.window = nullptr;
        }
    return a;
}

}  // namespace

GlSurface::~GlSurface() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // The video subsystem and the GL library stay loaded (see openGlSurface).
}

void GlSurface::drawableSize(int& w, int& h) const {
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas's pixels (render scale); SDL only knows what it set itself.
    if (emscripten_get_canvas_element_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS) return;
#endif
    SDL_GL_GetDrawableSize(window_, &w, &h);
}
void GlSurface::windowSize(int& w, int& h) const {
    SDL_GetWindowSize(window_, &w, &h);
}
void GlSurface::swap() {
    SDL_GL_SwapWindow(window_);
}
void GlSurface::makeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

std::unique_ptr<GlSurface> openGlSurface(const GlSurfaceOptions& opts, Log& log) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
#if defined(__linux__) && !defined(__ANDROID__)
    // Nothing to show on, and nothing asked for: say so before SDL's own probing chatters.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        log.error(kNoDisplay);
        return nullptr;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log.error(kNoDisplay);
        return nullptr;
    }
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL quietly falls back to its offscreen or dummy driver when there is no display; only
    // take that when it was asked for.
    if ((driver == "offscreen" && !askedFor("offscreen")) || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        log.error(kNoDisplay);
        return nullptr;
    }
    std::string error;
    Attempt a = tryCreate(opts, error);
    if (!a.context && driver == "offscreen" && std::getenv("DISPLAY")) {
        // The offscreen driver could not make a GL context (no EGL): a hidden X window on
        // the display (Xvfb, say) serves instead.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            driver = "x11";
            GlSurfaceOptions hidden = opts;
            hidden.hidden = true;
            a = tryCreate(hidden, error);
            if (!a.context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        if (!a.context) {
            log.error("no OpenGL context: " + error);
            return nullptr;
        }
    } else if (!a.context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        log.error("no OpenGL 3.3 or OpenGL ES 3.0 context: " + error);
        return nullptr;
    }
    // Keep the GL library loaded for the rest of the process: unloading the driver on the
    // last window's close saves nothing, and a leak checker could no longer name what the
    // driver keeps for itself.
    static bool pinned = false;
    if (!pinned) pinned = SDL_GL_LoadLibrary(nullptr) == 0;
    std::unique_ptr<GlSurface> s(new GlSurface());
    s->window_ = a.window;
    s->context_ = a.context;
    s->gles_ = a.gles;
    s->driver_ = driver;
    if (opts.drawsDirectly) {
        int depth = 0, buffers = 0, samples = 0;
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
        s->depth_ = depth >= 16;
        s->samples_ = buffers > 0 ? samples : 0;
    }
    SDL_GL_SetSwapInterval(opts.vsync && driver != "offscreen" ? 1 : 0);
    s->paced_ = driver != "offscreen" && SDL_GL_GetSwapInterval() != 0;
    const char* missing = nullptr;
    if (!gl::loadGl(missing)) {
        log.error(std::string("OpenGL entry point missing: ") + missing);
        return nullptr;
    }
    if (const GLubyte* name = gl::GetString(GL_RENDERER))
        s->device_ = reinterpret_cast<const char*>(name);
    return s;
}

bool softwareRenderer(const std::string& device) {
    for (const char* cpu :
         {"llvmpipe", "softpipe", "swiftshader", "software", "swrast", "basic render"}) {
        auto it = std::search(device.begin(), device.end(), cpu, cpu + std::strlen(cpu),
                              [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
        if (it != device.end()) return true;
    }
    return false;
}

}  // namespace chomp
