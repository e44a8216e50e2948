/*
 * Draws a planned frame with OpenGL: instanced scene meshes first, then the interface's triangles
 * on top, either into a framebuffer of its own or straight into the window. A planner turns the
 * engine's scene into batches and instance data; these are uploaded to one shared instance buffer
 * and drawn mesh by mesh with one of two scene shaders. Pictures become GPU textures on first use,
 * are uploaded again when their version changes, and are swept some time after their owner is
 * gone. Drawing into the renderer's own framebuffer keeps the frame for showing and reading back
 * later, while drawing to the window keeps nothing. A GL context must be current from creation
 * through destruction, since both make and delete GL objects.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/render/gl_api.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/render.hpp"
#include "platform/render/renderer.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page's renderer as the browser names it to pages that ask (WebGL hides it behind an
// extension): 1 when it is a software rasteriser.
// clang-format off
EM_JS(int, chomp_gl_software_renderer, (), {
    var ext = GLctx && GLctx.getExtension("WEBGL_debug_renderer_info");
    var name = ext ? String(GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL)) : "";
    return /llvmpipe|softpipe|swiftshader|software/i.test(name) ? 1 : 0;
});
// clang-format on
#endif

namespace chomp {

namespace {

// Looks for known software rasterisers in the driver's renderer name, so the answer needs a
// current context. It decides the fragment precision, and must therefore be known before a shader
// is compiled.
bool isSoftwareRenderer() {
#ifdef __EMSCRIPTEN__
    return chomp_gl_software_renderer() != 0;
#else
    const char* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    // GetString may return null, for example after an error; the empty name then matches nothing
    // and the renderer counts as hardware.
    std::string n = name ? name : "";
    // The names searched for are lower case, so the driver's name is lowered first. Going through
    // unsigned char keeps tolower defined for bytes above 127.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swiftshader", "software"})
        if (n.find(soft) != std::string::npos) return true;
    return false;
#endif
}

// One body for both GLSL 330 core and GLSL ES 300; only the version line differs, followed by
// the variant's POINT_LIGHTS line. Fragments run at FRAGMENT_PRECISION: medium where OpenGL ES
// lets them, high on software rasterisers (desktop GLSL ignores the qualifiers); positions stay
// high.
constexpr const char* kSceneVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aParams;
uniform mat4 uViewProj;
out highp vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec2 vParams;  // what the fragments read of aParams: specular and rim
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    // Inverse transpose of rotation times scale, without shear: divide by scale squared.
    mat3 m = mat3(model);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-8)));
    vWorld = world.xyz;
    vUv = aUv * aParams.zw;
    vColor = aColor;
    vParams = aParams.xy;
    gl_Position = uViewProj * world;
}
)";

// Lit fragments get a sky and ground blend by the normal's height, sun, point lights, a highlight
// and a rim; unlit ones skip all of that but still take fog. With fog from 60 to 260, a fragment
// 160 away is (160 - 60) / 200 = half fog colour. A point light's w is its range and its fall-off
// is squared: at distance 5 of range 10 it gives 0.5 * 0.5 = a quarter of its strength.
constexpr const char* kSceneFragment = R"(
precision FRAGMENT_PRECISION float;
in highp vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec2 vParams;
uniform sampler2D uTex;
uniform int uUnlit;
uniform highp vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
#if POINT_LIGHTS > 0
uniform int uPointCount;
uniform highp vec4 uPointPos[POINT_LIGHTS];
uniform vec4 uPointColor[POINT_LIGHTS];
#endif
uniform vec3 uFogColor;
uniform vec2 uFog;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vUv) * vColor;
    vec3 color = base.rgb;
    // Fog by the distance to the eye, worked out once with the view direction. (Not at the
    // corners: the ground's few large triangles would take the fog of their far corners.)
    highp vec3 toEye = uCamPos - vWorld;
    highp float dist = length(toEye);
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        vec3 v = toEye / max(dist, 1e-4);
        vec3 l = -uSunDir;
        float ndl = max(dot(n, l), 0.0);
        // Sky from above, warm ground bounce from below, no shadows: reads well from above.
        vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5) + uSunColor * ndl;
#if POINT_LIGHTS > 0
        for (int i = 0; i < POINT_LIGHTS; ++i) {
            if (i >= uPointCount) break;
            highp vec3 d = uPointPos[i].xyz - vWorld;
            highp float dist = length(d);
            float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
            light += uPointColor[i].rgb * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
        }
#endif
        vec3 h = normalize(l + v);
        float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), 32.0) * vParams.x : 0.0;
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * vParams.y;
        color = base.rgb * light + uSunColor * spec + uSky * rim;
    }
    float fog = clamp((dist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(color, uFogColor, fog), base.a);
}
)";

// Positions arrive in pixels of the frame and are mapped to -1..1: x = 200 on a screen 800 wide
// becomes 200 / 800 * 2 - 1 = -0.5. Y is not flipped, so 0 is the bottom edge, as it is for
// scissor boxes.
constexpr const char* kUiVertex = R"(
precision highp float;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// What both interface fragment shaders start with.
constexpr const char* kUiFragmentHead = R"(
precision FRAGMENT_PRECISION float;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
)";

// Appended to kUiFragmentHead, which declares its inputs. A batch without a picture samples the
// white texel, so its vertex colours come out unchanged.
constexpr const char* kUiFragment = R"(
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Glyphs from the font atlas: the glyph (red) laid over its outline, in one pass. Blue counts
// the outline's stacked copies (in steps of 31 of 255), green is each one's coverage.
constexpr const char* kTextFragment = R"(
void main() {
    vec3 c = texture(uTex, vUv).rgb;
    float fill = c.r * vColor.a;
    float copies = floor(c.b * (255.0 / 31.0) + 0.5);
    float under = (1.0 - pow(max(1.0 - c.g * vOutline.a, 0.0), copies)) * (1.0 - fill);
    float a = fill + under;
    fragColor = vec4((vColor.rgb * fill + vOutline.rgb * under) / max(a, 1e-4), a);
}
)";

// Two vec2 and two vec4 make 12 floats, 48 bytes. A field added to UiVertex stops the build here
// until the attributes set up in init() and the shader's inputs are brought in line.
static_assert(sizeof(UiVertex) == 48, "UI vertex layout is shared with the shader");

// A mesh in video memory. Its vertex array also holds the enabled per-instance attributes 3 to 8,
// whose pointers are set anew for each batch.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// The uploaded copy of a Picture. The cache is keyed by address, which can be reused after a
// picture is freed, so the weak owner is what proves that an entry still belongs to the picture
// asked for.
struct GpuTexture {
    std::weak_ptr<Picture> owner;  // to tell a new picture at a recycled address
    GLuint id = 0;
    // The picture's version at the last upload; a different number in the picture causes a new
    // upload.
    uint64_t version = 0;
    uint64_t mipVersion = 0;  // the version whose mipmaps were made; 0: none
};

// The one implementation of Renderer here. It owns its GL objects by name, where 0 means not made;
// GL ignores 0 on deletion, so a renderer whose init() stopped halfway can still be destroyed.
class GlRenderer final : public Renderer {
public:
    // Makes no GL calls. The log is held by reference and must outlive the renderer; init() has to
    // succeed before anything is drawn.
    GlRenderer(Log& log, bool gles, int msaa) : log_(log), gles_(gles), msaa_(msaa) {}
    ~GlRenderer() override;
    bool init();

    void render(Engine& e, const UiDrawList* ui, int w, int h) override {
        // The aspect ratio is width over height, 1280 x 720 giving about 1.78; a height of 0 falls
        // back to 1 instead of dividing by zero.
        planner_.plan(e, h > 0 ? float(w) / float(h) : 1.0f, plan_);
        draw(plan_, ui, w, h);
    }
    void renderToWindow(Engine& e, const UiDrawList* ui, int windowW, int windowH, int x, int y,
                        int w, int h) override;
    void draw(const FramePlan& plan, const UiDrawList* ui, int w, int h) override;
    void present(int windowW, int windowH, int x, int y, int w, int h) override;
    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override;
    void finish() override { gl::Finish(); }
    const RenderStats& stats() const override { return stats_; }
    bool softwareRasterizer() const override { return software_; }
    FramePlanner& planner() override { return planner_; }

private:
    // `defines` go before both stages' bodies, `fsHead` before the fragment shader's only.
    GLuint compile(const char* vs, const char* fs, const char* label, const char* defines = "",
                   const char* fsHead = "");
    bool ensureTarget(int w, int h);
    void releaseTarget();
    GLuint texture(const Picture* p, const PicturePtr& keep, bool mipmaps = false);
    GLuint sceneTexture(const Picture* p);
    void drawScene(const FramePlan& plan);
    void drawBatches(const std::vector<DrawBatch>& list);
    void drawUi(const UiDrawList& ui, int w, int h);
    void sweepTextures();

    Log& log_;
    bool gles_;
    bool software_ = false;
    // Set before the first compile(), which reads it to pick the fragment precision.
    bool highFragments_ = false;
    // Samples asked for; ensureTarget() lowers the number to what the driver allows.
    int msaa_;
    FramePlanner planner_;
    FramePlan plan_;
    RenderStats stats_;

    // The scene's shader in two variants: without point lights (the game's scenes) and with
    // up to kMaxPointLights.
    struct SceneProgram {
        // The uniform locations after id are filled by position in init(), so a member added or
        // moved here must be added or moved there too.
        GLuint id = 0;
        GLint viewProj, tex, unlit, camPos, sunDir, sunColor, sky, ground, pointCount, pointPos,
            pointColor, fogColor, fog;
    };
    SceneProgram scenePrograms_[2];
    // The variant drawScene() put in use, read by drawBatches() to set the unlit flag; null until
    // a scene has been drawn.
    const SceneProgram* scene_ = nullptr;
    struct UiProgram {
        GLuint id = 0;
        GLint screen = -1, tex = -1;
    };
    UiProgram uiProgram_, textProgram_;
    GpuMesh meshes_[kMeshSlots];
    GLuint instanceVbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    GLuint white_ = 0;
    // Scene textures repeat (materials may tile them); interface pictures stop at their edges.
    GLuint repeatSampler_ = 0, clampLinear_ = 0, clampNearest_ = 0;
    std::unordered_map<const Picture*, GpuTexture> textures_;
    // Scratch for all batches of one interface frame, a member so that its memory is reused from
    // frame to frame.
    std::vector<UiVertex> uiVertices_;
    // Frames drawn by either path; each 120th one sweeps the textures.
    int frames_ = 0;

    // Where frames are drawn (multisampled when msaa_ > 0) and resolved for display.
    GLuint drawFbo_ = 0, drawColor_ = 0, drawDepth_ = 0;
    // Made only when the draw target is multisampled. While it is 0, drawFbo_ itself is what gets
    // shown and read.
    GLuint resolveFbo_ = 0, resolveColor_ = 0;
    // Size of the current target, 0 when there is none. present() and readPixels() take the
    // frame's size from here.
    int targetW_ = 0, targetH_ = 0;
    // True once a frame lies in the target; releasing the target, as a change of size does, clears
    // it.
    bool hasFrame_ = false;
    // Where the frame's rectangle starts in the framebuffer drawn to (for scissor boxes).
    int originX_ = 0, originY_ = 0;
    bool canInvalidate_ = false;
};

// Builds a program from both stages, or logs the driver's message and returns 0 with nothing left
// allocated. The caller owns the returned program.
GLuint GlRenderer::compile(const char* vs, const char* fs, const char* label, const char* defines,
                           const char* fsHead) {
    const char* version = !gles_ ? "#version 330 core\n#define FRAGMENT_PRECISION mediump\n"
                          : highFragments_ ? "#version 300 es\n#define FRAGMENT_PRECISION highp\n"
                                           : "#version 300 es\n#define FRAGMENT_PRECISION mediump\n";
    auto stage = [&](GLenum kind, const char* body) -> GLuint {
        GLuint s = gl::CreateShader(kind);
        // GL joins the four strings in this order. The version line must come first in GLSL, and
        // the precision macro must be defined before the bodies use it.
        const char* parts[4] = {version, defines, kind == GL_FRAGMENT_SHADER ? fsHead : "", body};
        gl::ShaderSource(s, 4, parts, nullptr);
        gl::CompileShader(s);
        GLint ok = 0;
        gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char info[1024] = {};
            gl::GetShaderInfoLog(s, sizeof info, nullptr, info);
            log_.error(std::string(label) + " shader does not compile: " + info);
            gl::DeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint v = stage(GL_VERTEX_SHADER, vs);
    GLuint f = stage(GL_FRAGMENT_SHADER, fs);
    // Both stages are compiled before this test, so errors in both are logged in one run, and the
    // stage that did compile is freed.
    if (!v || !f) {
        if (v) gl::DeleteShader(v);
        if (f) gl::DeleteShader(f);
        return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // Deleting an attached shader only marks it; it goes away with the program, so nothing has to
    // remember the two names.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        gl::GetProgramInfoLog(p, sizeof info, nullptr, info);
        log_.error(std::string(label) + " shaders do not link: " + info);
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

// Makes what does not depend on the frame's size: programs, meshes, samplers and the white texel.
// False leaves the object fit only for destruction.
bool GlRenderer::init() {
    // Medium precision saves a phone's GPU time; a software rasteriser (llvmpipe, SwiftShader)
    // works it out in full precision and converts at every step, at 1.6 times the cost.
    software_ = isSoftwareRenderer();
    highFragments_ = gles_ && software_;
    const std::string withLights = "#define POINT_LIGHTS " + std::to_string(kMaxPointLights) + "\n";
    // withLights must stay alive through the loop, as defines[1] points into it.
    const char* defines[2] = {"#define POINT_LIGHTS 0\n", withLights.c_str()};
    for (int i = 0; i < 2; ++i) {
        SceneProgram& p = scenePrograms_[i];
        p.id = compile(kSceneVertex, kSceneFragment, "scene", defines[i]);
        if (!p.id) return false;
        auto u = [&](const char* n) { return gl::GetUniformLocation(p.id, n); };
        // Filled in the order of SceneProgram's members. In the variant without point lights the
        // three point uniforms do not exist and get -1, a location GL silently ignores.
        p = {p.id,           u("uViewProj"),   u("uTex"),      u("uUnlit"),  u("uCamPos"),
             u("uSunDir"),   u("uSunColor"),   u("uSky"),      u("uGround"), u("uPointCount"),
             u("uPointPos"), u("uPointColor"), u("uFogColor"), u("uFog")};
    }
    for (auto [prog, fs, label] : {std::tuple{&uiProgram_, kUiFragment, "interface"},
                                   std::tuple{&textProgram_, kTextFragment, "text"}}) {
        prog->id = compile(kUiVertex, fs, label, "", kUiFragmentHead);
        if (!prog->id) return false;
        prog->screen = gl::GetUniformLocation(prog->id, "uScreen");
        prog->tex = gl::GetUniformLocation(prog->id, "uTex");
    }

    gl::GenBuffers(1, &instanceVbo_);
    for (int i = 0; i < kMeshSlots; ++i) {
        // One static vertex and index buffer per mesh slot. A batch's mesh number later indexes
        // meshes_ directly, so the slots here and those the planner uses must agree.
        const MeshData& d = meshInSlot(i);
        GpuMesh& m = meshes_[i];
        gl::GenVertexArrays(1, &m.vao);
        gl::BindVertexArray(m.vao);
        gl::GenBuffers(1, &m.vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)),
                       d.vertices.data(), GL_STATIC_DRAW);
        gl::GenBuffers(1, &m.ibo);
        // The element buffer binding is stored in the bound vertex array, so drawBatches() needs
        // to bind only the vertex array to get the indices.
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // Indices are 16 bits wide, matching GL_UNSIGNED_SHORT in the draw call; a mesh can
        // therefore address at most 65536 vertices.
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint16_t)),
                       d.indices.data(), GL_STATIC_DRAW);
        m.indexCount = GLsizei(d.indices.size());
        const GLsizei stride = sizeof(MeshVertex);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, pos));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                (void*)offsetof(MeshVertex, normal));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, uv));
        // Locations 3 to 6 are the model matrix's columns, 7 the colour and 8 the parameters. A
        // divisor of 1 advances them once per instance instead of once per vertex.
        for (GLuint a = 3; a <= 8; ++a) {
            gl::EnableVertexAttribArray(a);
            gl::VertexAttribDivisor(a, 1);
        }
    }

    gl::GenVertexArrays(1, &uiVao_);
    gl::BindVertexArray(uiVao_);
    gl::GenBuffers(1, &uiVbo_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            (void*)offsetof(UiVertex, pos));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            (void*)offsetof(UiVertex, uv));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            (void*)offsetof(UiVertex, color));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            (void*)offsetof(UiVertex, outline));
    gl::BindVertexArray(0);

    // A sampler object overrides the texture's own wrap and filter settings, so one picture can
    // tile in the scene and stop at its edge in the interface. Mipmap filters are not valid for
    // magnification, so the magnifying filter is reduced to nearest or linear.
    auto sampler = [](GLint wrap, GLint filter) {
        GLuint id = 0;
        gl::GenSamplers(1, &id);
        gl::SamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap);
        gl::SamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap);
        gl::SamplerParameteri(id, GL_TEXTURE_MIN_FILTER, filter);
        gl::SamplerParameteri(id, GL_TEXTURE_MAG_FILTER,
                              filter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
        return id;
    };
    // This filter needs a full mipmap chain, or the texture is incomplete and samples as black;
    // that is why sceneTexture() asks for mipmaps.
    repeatSampler_ = sampler(GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);
    clampLinear_ = sampler(GL_CLAMP_TO_EDGE, GL_LINEAR);
    clampNearest_ = sampler(GL_CLAMP_TO_EDGE, GL_NEAREST);

    GLint major = 0, minor = 0;
    gl::GetIntegerv(GL_MAJOR_VERSION, &major);
    gl::GetIntegerv(GL_MINOR_VERSION, &minor);
    // Invalidation is core in OpenGL ES 3.0 and from desktop OpenGL 4.3: version 4.3 gives 43 and
    // passes, 3.3 gives 33 and does not. The entry point must have been loaded as well.
    canInvalidate_ = gl::InvalidateFramebuffer && (gles_ || major * 10 + minor >= 43);

    // Stands in wherever there is no usable picture, so that the shaders need no untextured
    // variant. At 1 x 1 its single level is already a full mipmap chain, so it also works with
    // repeatSampler_.
    const uint8_t white[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &white_);
    gl::BindTexture(GL_TEXTURE_2D, white_);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL keeps an error flag until it is read, so an error from any earlier call fails the start
    // here.
    return gl::GetError() == GL_NO_ERROR;
}

// Runs also after a failed init(), when some names are still 0. The context that made the objects
// must be current.
GlRenderer::~GlRenderer() {
    releaseTarget();
    for (auto& m : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
    }
    for (auto& [p, t] : textures_) gl::DeleteTextures(1, &t.id);
    gl::DeleteTextures(1, &white_);
    GLuint samplers[3] = {repeatSampler_, clampLinear_, clampNearest_};
    gl::DeleteSamplers(3, samplers);
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteBuffers(1, &uiVbo_);
    gl::DeleteVertexArrays(1, &uiVao_);
    for (auto& p : scenePrograms_) gl::DeleteProgram(p.id);
    gl::DeleteProgram(uiProgram_.id);
    gl::DeleteProgram(textProgram_.id);
}

// Zeroes the names after deleting them, so that it can be called repeatedly. The kept frame is
// lost with its buffers.
void GlRenderer::releaseTarget() {
    GLuint fbos[2] = {drawFbo_, resolveFbo_};
    GLuint rbs[3] = {drawColor_, drawDepth_, resolveColor_};
    gl::DeleteFramebuffers(2, fbos);
    gl::DeleteRenderbuffers(3, rbs);
    drawFbo_ = resolveFbo_ = drawColor_ = drawDepth_ = resolveColor_ = 0;
    targetW_ = targetH_ = 0;
    hasFrame_ = false;
}

// Makes the framebuffers for a w x h frame and reuses them while the size stays the same. On
// failure it logs, releases everything and returns false, so the next frame tries again.
bool GlRenderer::ensureTarget(int w, int h) {
    if (w == targetW_ && h == targetH_ && drawFbo_) return true;
    releaseTarget();
    auto buffer = [](GLenum format, int samples, int bw, int bh) {
        GLuint rb = 0;
        gl::GenRenderbuffers(1, &rb);
        gl::BindRenderbuffer(GL_RENDERBUFFER, rb);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, bw, bh);
        return rb;
    };
    int samples = msaa_;
    if (samples > 0) {
        GLint maxSamples = 0;
        gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking for more samples than the driver supports is an error: 8 wanted with a maximum of
        // 4 gives 4, and a maximum of 0 turns multisampling off.
        samples = std::min(samples, int(maxSamples));
    }
    gl::GenFramebuffers(1, &drawFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    drawColor_ = buffer(GL_RGBA8, samples, w, h);
    drawDepth_ = buffer(GL_DEPTH_COMPONENT24, samples, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A multisampled buffer can be neither read back directly nor blitted at another size, so such
    // a target gets a single-sampled partner without depth.
    if (samples > 0) {
        gl::GenFramebuffers(1, &resolveFbo_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        resolveColor_ = buffer(GL_RGBA8, 0, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    resolveColor_);
        ok = ok && gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok) {
        log_.error("cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " framebuffer");
        releaseTarget();
        return false;
    }
    targetW_ = w;
    targetH_ = h;
    return true;
}

// Returns the GL texture for a picture, uploading it when it is new or changed. The picture must
// be the one that keep owns, since keep's lifetime decides how long the cache entry counts as
// valid.
GLuint GlRenderer::texture(const Picture* p, const PicturePtr& keep, bool mipmaps) {
    // Rejects a pixel buffer shorter than its size claims, which TexImage2D would read past: 64 x
    // 64 needs 16384 bytes.
    if (!p || p->width <= 0 || p->height <= 0 ||
        p->rgba.size() < size_t(p->width) * size_t(p->height) * 4)
        return white_;
    GpuTexture& t = textures_[p];
    // A new entry has an empty owner, which counts as expired, so the first use uploads whatever
    // the version number is.
    bool stale = t.owner.expired() || t.version != p->version;
    if (stale) {
        if (!t.id) gl::GenTextures(1, &t.id);
        if (keep) t.owner = keep;
        t.version = p->version;
        // The upload replaces the base level alone; this marks the smaller levels as out of date.
        t.mipVersion = 0;
        gl::BindTexture(GL_TEXTURE_2D, t.id);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, p->rgba.data());
    }
    // Textures seen at a slant in the scene need mipmaps; interface pictures do not.
    if (mipmaps && t.mipVersion != t.version) {
        // Mipmaps are made when the scene first needs them, so a picture first used by the
        // interface gets them later without another upload.
        gl::BindTexture(GL_TEXTURE_2D, t.id);
        gl::GenerateMipmap(GL_TEXTURE_2D);
        t.mipVersion = t.version;
    }
    return t.id;
}

// Finds the shared pointer behind a batch's raw one by searching the planner's textures. A plan
// from another planner, whose pictures are not in this list, is drawn with white instead.
GLuint GlRenderer::sceneTexture(const Picture* p) {
    if (!p) return white_;
    // Scene textures are owned by the planner for as long as it lives.
    for (const PicturePtr& keep : planner_.textures())
        if (keep.get() == p) return texture(p, keep, true);
    return white_;
}

// Deletes the textures of pictures that are gone. It runs between frames' draws, so a freed
// picture's texture may linger for up to 120 frames.
void GlRenderer::sweepTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            gl::DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws batches in list order, changing the unlit flag and winding only when they differ from the
// last batch. drawScene() must have put scene_ in use and filled the instance buffer.
void GlRenderer::drawBatches(const std::vector<DrawBatch>& list) {
    // Neither 0 nor 1, so the first batch always sets the uniform; its value may be left over from
    // an earlier list.
    int unlit = -1;
    bool mirrored = false;
    gl::FrontFace(GL_CW);
    for (const DrawBatch& b : list) {
        int wantUnlit = b.shader == int(ShaderKind::Unlit) ? 1 : 0;
        if (wantUnlit != unlit) gl::Uniform1i(scene_->unlit, unlit = wantUnlit);
        // Mirroring reverses the order of a triangle's corners on screen. Without the switch,
        // culling would remove the front faces and show the back ones.
        if (b.mirrored != mirrored) gl::FrontFace((mirrored = b.mirrored) ? GL_CCW : GL_CW);
        gl::BindTexture(GL_TEXTURE_2D, sceneTexture(b.texture));
        const GpuMesh& m = meshes_[b.mesh];
        gl::BindVertexArray(m.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Byte offset of the batch's first instance. The attribute pointers are moved there for
        // each batch, because the draw call used has no first-instance argument.
        size_t base = b.first * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            gl::VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                    (void*)(base + c * sizeof(Vec4)));
        gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                (void*)(base + offsetof(InstanceData, color)));
        gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                (void*)(base + offsetof(InstanceData, params)));
        gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                  GLsizei(b.count));
        ++stats_.drawCalls;
    }
    // Leaves the usual winding behind even if the last batch was mirrored.
    gl::FrontFace(GL_CW);
}

// Draws the plan into the bound framebuffer and viewport. With no camera or nothing in view it
// returns at once, leaving the cleared background.
void GlRenderer::drawScene(const FramePlan& plan) {
    if (!plan.hasCamera || plan.instances.empty()) return;
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // All batches of the frame share this one upload, opaque and transparent alike; each finds its
    // part by its first instance.
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(plan.instances.size() * sizeof(InstanceData)),
                   plan.instances.data(), GL_STREAM_DRAW);
    // Scenes without point lights use the variant that has no light loop at all, which spares each
    // fragment that work.
    const SceneProgram& p = scenePrograms_[plan.pointCount > 0 ? 1 : 0];
    scene_ = &p;
    gl::UseProgram(p.id);
    gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, &plan.viewProjection[0][0]);
    gl::Uniform1i(p.tex, 0);
    gl::Uniform3f(p.camPos, plan.cameraPosition.x, plan.cameraPosition.y, plan.cameraPosition.z);
    gl::Uniform3f(p.sunDir, plan.sunDirection.x, plan.sunDirection.y, plan.sunDirection.z);
    gl::Uniform3f(p.sunColor, plan.sunColor.x, plan.sunColor.y, plan.sunColor.z);
    gl::Uniform3f(p.sky, plan.skyAmbient.x, plan.skyAmbient.y, plan.skyAmbient.z);
    gl::Uniform3f(p.ground, plan.groundAmbient.x, plan.groundAmbient.y, plan.groundAmbient.z);
    if (plan.pointCount > 0) {
        gl::Uniform1i(p.pointCount, plan.pointCount);
        // Uploads the full arrays whatever the count; the shader stops at uPointCount, so the
        // remaining entries are not used.
        gl::Uniform4fv(p.pointPos, kMaxPointLights, &plan.pointPosition[0][0]);
        gl::Uniform4fv(p.pointColor, kMaxPointLights, &plan.pointColor[0][0]);
    }
    gl::Uniform3f(p.fogColor, plan.background.x, plan.background.y, plan.background.z);
    gl::Uniform2f(p.fog, plan.fogStart, plan.fogEnd);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindSampler(0, repeatSampler_);

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    // Opaque batches go first so that the depth buffer is filled before anything is blended over
    // them.
    drawBatches(plan.opaque);
    if (!plan.transparent.empty()) {
        gl::Enable(GL_BLEND);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are still hidden by opaque ones but write no depth, so one does not
        // cut out another drawn after it. Their look depends on the plan's order.
        gl::DepthMask(GL_FALSE);
        drawBatches(plan.transparent);
        // The depth mask also governs clearing, so writing is switched on again.
        gl::DepthMask(GL_TRUE);
    }
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    gl::BindVertexArray(0);
    // A sampler left bound would override the settings of whatever texture is next used on this
    // unit.
    gl::BindSampler(0, 0);
}

// Draws the batches in order, later ones on top, from one vertex upload. w and h are the frame's
// size in pixels, and the viewport must already cover the frame.
void GlRenderer::drawUi(const UiDrawList& ui, int w, int h) {
    uiVertices_.clear();
    for (const UiBatch& b : ui.batches)
        uiVertices_.insert(uiVertices_.end(), b.vertices.begin(), b.vertices.end());
    if (uiVertices_.empty()) return;
    // Gives both programs their uniforms. The interface program comes last and so stays in use,
    // which the starting value of `current` relies on.
    for (const UiProgram* p : {&textProgram_, &uiProgram_}) {
        gl::UseProgram(p->id);
        gl::Uniform2f(p->screen, float(w), float(h));
        gl::Uniform1i(p->tex, 0);
    }
    const UiProgram* current = &uiProgram_;
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices_.size() * sizeof(UiVertex)),
                   uiVertices_.data(), GL_STREAM_DRAW);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bool scissor = false;
    GLint first = 0;
    for (const UiBatch& b : ui.batches) {
        // Drops an incomplete last triangle, while `first` still moves past all the vertices: a
        // batch of 8 draws 6, and the next one starts 8 further on.
        GLsizei count = GLsizei(b.vertices.size() / 3 * 3);
        GLint start = first;
        first += GLint(b.vertices.size());
        if (count == 0) continue;
        // A clip box with no positive width means no clipping, whereas one with a width but no
        // height hides the batch.
        bool clip = b.clip.z > 0;
        if (clip) {
            // Skipping here leaves both the scissor test and the `scissor` flag as they were, so
            // the two still agree for the next batch.
            if (b.clip.w <= 0) continue;  // clipped away entirely
            if (!scissor) gl::Enable(GL_SCISSOR_TEST);
            // Scissor boxes are in framebuffer pixels and do not follow the viewport, so the
            // frame's origin is added: a clip at x = 20 in a frame starting at 100 gives 120.
            gl::Scissor(originX_ + GLint(std::floor(b.clip.x)),
                        originY_ + GLint(std::floor(b.clip.y)), GLsizei(std::ceil(b.clip.z)),
                        GLsizei(std::ceil(b.clip.w)));
        } else if (scissor) {
            gl::Disable(GL_SCISSOR_TEST);
        }
        scissor = clip;
        // Pictures marked as coverage hold glyph data in their channels rather than colours, and
        // need the text shader to turn it into fill and outline.
        const UiProgram* want = b.picture && b.picture->coverage ? &textProgram_ : &uiProgram_;
        if (want != current) gl::UseProgram((current = want)->id);
        gl::BindTexture(GL_TEXTURE_2D, texture(b.picture.get(), b.picture));
        gl::BindSampler(0, !b.picture || b.picture->filterLinear ? clampLinear_ : clampNearest_);
        gl::DrawArrays(GL_TRIANGLES, start, count);
        ++stats_.drawCalls;
    }
    // Clears and blits obey the scissor test too, so leaving it on would crop what follows, such
    // as the multisample resolve.
    if (scissor) gl::Disable(GL_SCISSOR_TEST);
    gl::BindSampler(0, 0);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

// Draws into the renderer's own framebuffer and keeps the result. An empty size returns before the
// target is touched, so an earlier frame survives; a target that cannot be made leaves no frame.
void GlRenderer::draw(const FramePlan& plan, const UiDrawList* ui, int w, int h) {
    stats_ = {};
    stats_.objects = plan.objects;
    stats_.culled = plan.culled;
    if (w <= 0 || h <= 0 || !ensureTarget(w, h)) return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    gl::Viewport(0, 0, w, h);
    // Clearing obeys the scissor test and the colour and depth masks, so all three are reset first
    // in case other code changed them.
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(plan.background.x, plan.background.y, plan.background.z, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(plan);
    if (ui) drawUi(*ui, w, h);
    if (resolveFbo_) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // Averages the samples into the single-sampled buffer. GL requires both rectangles of a
        // multisample resolve to be the same size.
        gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    hasFrame_ = true;
    if (++frames_ % 120 == 0) sweepTextures();
}

// Leaves the kept framebuffer alone, so present() and readPixels() still refer to the last frame
// drawn by draw().
void GlRenderer::renderToWindow(Engine& e, const UiDrawList* ui, int windowW, int windowH, int x,
                                int y, int w, int h) {
    planner_.plan(e, h > 0 ? float(w) / float(h) : 1.0f, plan_);
    stats_ = {};
    stats_.objects = plan_.objects;
    stats_.culled = plan_.culled;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, windowW, windowH);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    const Vec3& bg = plan_.background;
    // A frame of 800 x 450 at y = 75 in an 800 x 600 window is not whole: the window is cleared to
    // black first and the rectangle to the background after.
    bool whole = x == 0 && y == 0 && w == windowW && h == windowH;
    gl::Disable(GL_SCISSOR_TEST);
    // One clear of everything where the frame fills the window (cheapest on tiled GPUs).
    gl::ClearColor(whole ? bg.x : 0, whole ? bg.y : 0, whole ? bg.z : 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (w <= 0 || h <= 0) return;
    if (!whole) {
        gl::Enable(GL_SCISSOR_TEST);
        // Clearing ignores the viewport, so the scissor box is what confines the background colour
        // to the frame. Depth was already cleared for the whole window.
        gl::Scissor(x, y, w, h);
        gl::ClearColor(bg.x, bg.y, bg.z, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::Disable(GL_SCISSOR_TEST);
    }
    gl::Viewport(x, y, w, h);
    // Lets drawUi() place its scissor boxes inside the rectangle. They go back to 0 afterwards,
    // because draw() starts its frames at the corner.
    originX_ = x;
    originY_ = y;
    drawScene(plan_);
    if (ui) drawUi(*ui, w, h);
    originX_ = originY_ = 0;
    // Depth is not needed past the frame: a tiled GPU need not write it out.
    if (canInvalidate_) {
        // The window's own framebuffer takes GL_DEPTH here; framebuffer objects would take
        // GL_DEPTH_ATTACHMENT.
        const GLenum depth = GL_DEPTH;
        gl::InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    if (++frames_ % 120 == 0) sweepTextures();
}

// Shows the kept frame without drawing it again, so it can be repeated, for instance after the
// window changes size. Before any frame exists the window just turns black.
void GlRenderer::present(int windowW, int windowH, int x, int y, int w, int h) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, windowW, windowH);
    gl::Disable(GL_SCISSOR_TEST);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    if (!hasFrame_) return;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_ ? resolveFbo_ : drawFbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At equal size pixels are copied exactly; otherwise the frame is stretched to the rectangle
    // with smoothing, without keeping its proportions.
    bool same = w == targetW_ && h == targetH_;
    gl::BlitFramebuffer(0, 0, targetW_, targetH_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                        same ? GL_NEAREST : GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// On false the outputs are left untouched. On success w and h are the frame's size, which may
// differ from the window's.
bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!hasFrame_) return false;
    w = targetW_;
    h = targetH_;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_ ? resolveFbo_ : drawFbo_);
    // Rows are packed without padding, as the size of `raw` assumes.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL reads bottom row first; pictures keep the top row first. Frames are opaque.
    rgba.resize(raw.size());
    // Bytes per row. With three rows, output row 0 is copied from raw row 2, row 1 from row 1 and
    // row 2 from row 0.
    size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(&raw[size_t(h - 1 - y) * row], row, &rgba[size_t(y) * row]);
    // Blending can leave other alpha values in the framebuffer, so every fourth byte is set to
    // fully opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace

// Construction and init() are separate so that failure can be returned as nullptr; the half-made
// renderer is destroyed on the way out and frees what it had made.
std::unique_ptr<Renderer> Renderer::create(Log& log, bool gles, int msaaSamples) {
    auto r = std::make_unique<GlRenderer>(log, gles, msaaSamples);
    if (!r->init()) {
        log.error("the renderer cannot start");
        return nullptr;
    }
    return r;
}

}  // namespace chomp
