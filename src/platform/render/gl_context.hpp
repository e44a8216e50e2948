#pragma once
// An SDL window with an OpenGL context: OpenGL 3.3 core where the system has it, else
// OpenGL ES 3.0. Under SDL's offscreen video driver (SDL_VIDEODRIVER=offscreen) the window
// is invisible and renders through EGL, which is how tests, benchmarks and screenshots run
// without a display.
#include <memory>
#include <string>

struct SDL_Window;

namespace chomp {

class Log;

struct GlSurfaceOptions {
    int width = 540;
    int height = 960;
    std::string title = "Chomp";
    bool resizable = false;
    bool fullscreen = false;
    bool hidden = false;
    bool vsync = true;
    bool gles = false;  // OpenGL ES 3.0 only (what phones have)
    // A window the renderer draws into directly: with a depth buffer, multisampled with this
    // many samples (0: not) where the system offers it, else without.
    bool drawsDirectly = false;
    int msaa = 0;
};

class GlSurface {
public:
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;
    SDL_Window* window() const { return window_; }
    bool gles() const { return gles_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const std::string& driver() const { return driver_; }
    // What draws: OpenGL's renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", a GPU's name).
    const std::string& device() const { return device_; }
    // Whether the window's own framebuffer has a depth buffer, and its samples (0: one).
    bool hasDepth() const { return depth_; }
    int samples() const { return samples_; }
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    void swap();
    void makeCurrent();
    // Whether a swap waits for the display (vsync); without it frames need a cap of their own.
    bool paced() const { return paced_; }

private:
    friend std::unique_ptr<GlSurface> openGlSurface(const GlSurfaceOptions&, Log&);
    GlSurface() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool depth_ = false;
    int samples_ = 0;
    bool paced_ = false;
    std::string driver_;
    std::string device_;
};

// Whether a renderer string names one that draws on the CPU (Mesa's llvmpipe and softpipe,
// SwiftShader, Windows' basic renderer): there every extra sample costs the CPU its time.
bool softwareRenderer(const std::string& device);

// nullptr and one error line in the log when no display is available (SDL falling back to
// its offscreen or dummy driver without being asked to counts as no display) or when no
// OpenGL context can be had.
std::unique_ptr<GlSurface> openGlSurface(const GlSurfaceOptions& opts, Log& log);

}  // namespace chomp
