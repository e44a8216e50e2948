#pragma once
// The OpenGL renderer: draws a frame of the scene, then the user interface's draw list, into
// a framebuffer of its own (kept, so that a screenshot can be read back at any time), and
// shows it in a rectangle of the window. Needs a current OpenGL 3.3 core or OpenGL ES 3.0
// context whose entry points are loaded (openGlSurface does both).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/frame.hpp"

namespace chomp {

struct RenderStats {
    int drawCalls = 0;  // scene and user interface, this frame
    int objects = 0;    // mesh renderers considered
    int culled = 0;     // of which outside the view
    int textKept = 0;   // text quads drawn from their kept finished colours
};

class Renderer {
public:
    // nullptr and one error line when the shaders do not build.
    static std::unique_ptr<Renderer> create(Log& log, bool gles, int msaaSamples = 0);
    virtual ~Renderer() = default;

    // Plans and draws a w x h frame of the engine's scene, then `ui` on top (may be null).
    virtual void render(Engine& e, const UiDrawList* ui, int w, int h) = 0;
    // Plans and draws the frame straight into the window's own framebuffer (bound as 0,
    // windowW x windowH, with a depth buffer), in its rectangle (x, y, w, h); the rest of the
    // window is black. Multisampling is then the window's; depth is discarded at the end, and
    // nothing is kept for readPixels (render into the renderer's own framebuffer for that).
    virtual void renderToWindow(Engine& e, const UiDrawList* ui, int windowW, int windowH, int x,
                                int y, int w, int h) = 0;
    // Draws a frame planned beforehand.
    virtual void draw(const FramePlan& plan, const UiDrawList* ui, int w, int h) = 0;
    // Copies the last frame into rectangle (x, y, w, h) of the window's framebuffer, whose
    // size is windowW x windowH; the rest of the window is black.
    virtual void present(int windowW, int windowH, int x, int y, int w, int h) = 0;
    // The last frame, RGBA, first row at the top; false when nothing was drawn yet.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) = 0;
    // Waits until the GPU has finished the frame (for benchmarks).
    virtual void finish() = 0;
    virtual const RenderStats& stats() const = 0;
    // Whether the pixels are filled on the CPU (Mesa's llvmpipe, SwiftShader), known once the
    // renderer is made.
    virtual bool softwareRasterizer() const { return false; }
    // Whether text lines that stay the same are drawn from their finished colours, kept
    // (label_cache.hpp); on by default where float textures can be drawn into. Either way
    // draws the same pixels.
    virtual void keepText(bool on) = 0;
    virtual bool keepsText() const = 0;
    virtual FramePlanner& planner() = 0;
};

}  // namespace chomp
