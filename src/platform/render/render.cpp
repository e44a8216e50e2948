/*
 * Keeps, for each engine, lists of the mesh renderers, cameras and lights that are switched on,
 * and also loads materials, builds camera matrices and swings the parts of animated objects. A
 * component records its own slot in its list, and the scene holding the lists goes when the last
 * component counted in it is destroyed. MeshList::refresh places renderers that are new, moved or
 * renamed, then boxes the blocks they lie in. Materials are settled on demand and shared through
 * the scene. The Animator stands apart: it only writes local rotations of objects below its own.
 */
#include "platform/render/render.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <sstream>

#include "platform/core/engine_access.hpp"
#include "platform/core/files.hpp"
#include "platform/core/math_glm.hpp"
#include "platform/core/portable_math.hpp"
#include "platform/data/json.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/render_scene.hpp"

namespace chomp {

// ---- Per-engine render lists -------------------------------------------------------------

namespace {

// Never destroyed: components of an engine that outlives static destruction still unlist.
std::unordered_map<const Engine*, RenderScene>& scenes() {
    static auto* s = new std::unordered_map<const Engine*, RenderScene>();
    return *s;
}

// `slotOf` names the component's private record of its place; the components pass it.
template <class L, class T>
void unlist(L& l, T* c, uint32_t T::*slotOf) {
    // Empties the slot instead of closing the gap, so the slots recorded in other components stay
    // right. Once there are at least 64 holes and they make up half the list or more, the list is
    // packed: 200 slots are packed at the 100th hole, down to 100. Packing changes slots, so an
    // index kept elsewhere does not hold across a switch-off.
    uint32_t& slot = c->*slotOf;
    if (slot < l.items.size()) {
        l.items[slot] = nullptr;
        l.removed(slot);
        ++l.holes;
    }
    slot = ~0u;
    if (l.holes < 64 || l.holes * 2 < l.items.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < l.items.size(); ++r)
        if (T* x = l.items[r]) {
            x->*slotOf = uint32_t(w);
            l.items[w] = x;
            if (r != w) l.moveSlot(r, w);
            ++w;
        }
    l.resize(w);
    l.holes = 0;
}

// Shared switch-on / switch-off / destruction plumbing of the three listed components.
template <class T, class L>
void listOn(T* c, Engine*& countedIn, uint32_t T::*slotOf, L RenderScene::*list) {
    // A component is counted in `members` at its first switch-on and stays counted while off;
    // countedIn marks that. The test for ~0u keeps a second switch-on in a row from listing it
    // twice.
    uint32_t& slot = c->*slotOf;
    Engine& e = c->engine();
    if (countedIn && countedIn != &e) return;  // never moves between engines
    RenderScene& rs = renderSceneOf(e);
    if (!countedIn) {
        countedIn = &e;
        ++rs.members;
    }
    if (slot == ~0u) {
        slot = uint32_t((rs.*list).items.size());
        (rs.*list).items.push_back(c);
        (rs.*list).added(c);
    }
}

template <class T, class L>
void listOff(T* c, Engine* countedIn, uint32_t T::*slotOf, L RenderScene::*list) {
    if (!countedIn || c->*slotOf == ~0u) return;
    auto it = scenes().find(countedIn);
    if (it != scenes().end())
        unlist(it->second.*list, c, slotOf);
    else
        c->*slotOf = ~0u;
}

template <class T, class L>
void listGone(T* c, Engine*& countedIn, uint32_t T::*slotOf, L RenderScene::*list) {
    if (!countedIn) return;
    // Unlisting comes first, while the scene still exists: the last member to go erases it, along
    // with the materials it had cached.
    listOff(c, countedIn, slotOf, list);
    auto it = scenes().find(countedIn);
    if (it != scenes().end() && --it->second.members <= 0) scenes().erase(it);
    countedIn = nullptr;
}

}  // namespace

// ---- The mesh renderers' entries ---------------------------------------------------------

void MeshList::added(MeshRenderer* r) {
    // bounds and entries run parallel to items, one element per slot. kEmpty stands until place()
    // fills in the sphere at a later refresh.
    bounds.emplace_back(0, 0, 0, kEmpty);
    entries.emplace_back();
    fresh.push_back(uint32_t(items.size() - 1));
    touch(items.size() - 1);
    if (watching) EngineAccess::watchMoves(r->gameObject(), EngineAccess::kWatchRender, true);
}

void MeshList::place(size_t slot) {
    MeshRenderer* r = items[slot];
    MeshEntry& en = entries[slot];
    if (en.meshName != r->mesh || en.mesh < 0) {
        en.meshName = r->mesh;
        en.mesh = primitiveIndex(r->mesh);
        en.meshRadius = en.mesh >= 0 ? primitiveMesh(en.mesh).radius : 0;
    }
    en.model = r->gameObject().worldMatrix();
    const Mat4& m = en.model;
    // The longest of the three axis columns, so that uneven scale with axes at right angles still
    // fits the sphere: scale (1, 3, 2) turns a radius of 0.5 into 1.5.
    float scale =
        std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                            glm::dot(Vec3(m[2]), Vec3(m[2]))}));
    // A negative determinant means the placement mirrors the mesh, which reverses the winding of
    // its triangles on screen.
    en.mirrored = glm::determinant(glm::mat3(m)) < 0;
    bounds[slot] = Vec4(Vec3(m[3]), en.mesh >= 0 ? en.meshRadius * scale : kMissing);
    touch(slot);
}

// A renderer is placed again when everything is refreshed, when its object moved, when it was
// newly listed, or when the sweep finds its mesh renamed. boxBlocks must come last, as it works
// through the blocks these steps marked.
void MeshList::refresh(Engine& e) {
    if (!watching) {
        // The first planner to look: from now on moves are heard, and everything is placed.
        watching = true;
        for (MeshRenderer* r : items)
            if (r) EngineAccess::watchMoves(r->gameObject(), EngineAccess::kWatchRender, true);
        refreshAll = true;
    }
    // Taken before a full refresh too: placing everything covers those moves, so they need no pass
    // of their own.
    EngineAccess::takeMoved(e, EngineAccess::kWatchRender, movedScratch);
    if (refreshAll) {
        refreshAll = false;
        fresh.clear();
        blocks.clear();
        dirtyBlocks.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            touch(i);
            if (items[i]) place(i);
        }
        boxBlocks();
        return;
    }
    const ComponentType& meshType = ComponentType::of<MeshRenderer>();
    for (const ObjectRef& ref : movedScratch) {
        GameObject* o = ref.get();
        if (!o) continue;
        for (auto& c : o->components()) {
            if (&c->type() != &meshType) continue;
            uint32_t slot = static_cast<MeshRenderer*>(c.get())->listed_;
            // A moved object may hold renderers that are switched off; their slot is ~0u and fails
            // the range test.
            if (slot < items.size() && items[slot] == c.get()) place(slot);
        }
    }
    for (uint32_t slot : fresh)
        if (slot < items.size() && items[slot]) place(slot);
    fresh.clear();
    // `mesh` is a plain field that code may rename at any time; out of view nothing reads
    // it, so a few renderers a frame are looked at in turn, and a renamed mesh's bounds
    // hold again within 32 frames.
    for (size_t k = items.size() / 32 + 1; k > 0 && !items.empty(); --k) {
        if (sweep >= items.size()) sweep = 0;
        if (MeshRenderer* r = items[sweep]; r && r->mesh != entries[sweep].meshName) place(sweep);
        ++sweep;
    }
    boxBlocks();
}

// A dirty block is boxed anew from all its slots, since adding spheres could never shrink an old
// box. Renderers without a known mesh count as live and as missing but do not widen the box; a
// block holding none but those keeps lo above hi, so its box means nothing.
void MeshList::boxBlocks() {
    for (uint32_t b : dirtyBlocks) {
        if (b >= blocks.size()) continue;
        Block& k = blocks[b];
        k = Block{};
        k.lo = Vec3(std::numeric_limits<float>::max());
        k.hi = Vec3(-std::numeric_limits<float>::max());
        for (size_t i = b * kBlock, end = std::min(bounds.size(), i + kBlock); i < end; ++i) {
            Vec4 s = bounds[i];
            if (s.w == kEmpty) continue;
            ++k.live;
            if (s.w == kMissing) {
                ++k.missing;
                continue;
            }
            k.lo = glm::min(k.lo, Vec3(s) - s.w);
            k.hi = glm::max(k.hi, Vec3(s) + s.w);
        }
    }
    dirtyBlocks.clear();
}

RenderScene* findRenderScene(const Engine& e) {
    auto it = scenes().find(&e);
    return it == scenes().end() ? nullptr : &it->second;
}

// Creates the scene on first use. Elements of an unordered_map do not move, so the reference holds
// until listGone erases that scene.
RenderScene& renderSceneOf(Engine& e) {
    return scenes()[&e];
}

// An active camera on an object tagged MainCamera wins; failing that, the first active one in slot
// order; with none, null.
Camera* mainCamera(Engine& e) {
    RenderScene* rs = findRenderScene(e);
    if (!rs) return nullptr;
    // Tagged objects are few; the tag index makes this cheap.
    for (GameObject* o : e.findAllWithTag("MainCamera"))
        if (auto* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    for (Camera* c : rs->cameras.items)
        if (c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

// ---- Materials ---------------------------------------------------------------------------

void Material::copyPropertiesFrom(const Material& other) {
    if (&other == this) return;
    color = other.color;
    shader = other.shader;
    floats = other.floats;
    colors = other.colors;
}

namespace {

bool readColor(const Json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    // Alpha starts at 1 for arrays of three: [1, 0.5, 0] gives (1, 0.5, 0, 1). `out` is written
    // only once all the numbers have passed.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        double d = j[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > kMaxDataNumber) return false;
        v[i] = float(d);
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Reads a material file; on failure `error` says what is wrong.
bool parseMaterial(const std::string& text, Material& m, std::string& error) {
    // Fields go into m as they are read, so after a failure m may be half filled and must be
    // thrown away; loadMaterial parses into a scratch material for this. One unknown or malformed
    // field refuses the whole file.
    Json j = parseJson(text, error);
    if (j.is_discarded() || !j.is_object()) {
        if (error.empty()) error = "not a JSON object";
        return false;
    }
    for (auto& [key, v] : j.items()) {
        if (key == "name") {
            if (!v.is_string()) return error = "\"name\": expected a string", false;
            m.name = v.get<std::string>();
        } else if (key == "color") {
            if (!readColor(v, m.color))
                return error = "\"color\": expected an array of 3 or 4 numbers", false;
        } else if (key == "mainTexture") {
            if (!v.is_string() && !v.is_null())
                return error = "\"mainTexture\": expected a resource path", false;
            m.mainTexture.path = v.is_string() ? v.get<std::string>() : "";
        } else if (key == "shader") {
            // A name or one of the numbers 0 to 2 is accepted; "opaque" is another word for "lit".
            if (v.is_string()) {
                auto s = v.get<std::string>();
                if (s == "lit" || s == "opaque")
                    m.shader = int(ShaderKind::LitOpaque);
                else if (s == "transparent")
                    m.shader = int(ShaderKind::LitTransparent);
                else if (s == "unlit")
                    m.shader = int(ShaderKind::Unlit);
                else
                    return error = "\"shader\": expected \"lit\", \"transparent\" or \"unlit\"",
                           false;
            } else if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 2) {
                m.shader = int(v.get<int64_t>());
            } else {
                return error = "\"shader\": expected \"lit\", \"transparent\" or \"unlit\"", false;
            }
        } else if (key == "floats") {
            if (!v.is_object()) return error = "\"floats\": expected an object", false;
            for (auto& [fk, fv] : v.items()) {
                if (!fv.is_number() || !std::isfinite(fv.get<double>()) ||
                    std::fabs(fv.get<double>()) > kMaxDataNumber)
                    return error = "\"floats\"/\"" + fk + "\": expected a number", false;
                m.floats[fk] = fv.get<float>();
            }
        } else if (key == "colors") {
            if (!v.is_object()) return error = "\"colors\": expected an object", false;
            for (auto& [ck, cv] : v.items()) {
                Color c;
                if (!readColor(cv, c))
                    return error = "\"colors\"/\"" + ck + "\": expected an array of 3 or 4 numbers",
                           false;
                m.colors[ck] = c;
            }
        } else {
            error = "unknown field \"" + key + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

// Callers asking for the same path in one engine get the same object, so a change made through one
// renderer's shared material shows on the others. Failures are cached too: a repaired file is not
// read again while the scene keeps the entry.
MaterialPtr loadMaterial(Engine& e, const std::string& resourcePath) {
    RenderScene& rs = renderSceneOf(e);
    if (auto it = rs.materials.find(resourcePath); it != rs.materials.end()) return it->second;
    auto m = std::make_shared<Material>();
    m->name = resourcePath;
    std::string file = e.resourceFile(resourcePath, {".material.json"});
    if (file.empty()) {
        e.log().error("material \"" + resourcePath + "\" not found");
    } else {
        std::string text, error;
        Material parsed;
        parsed.name = resourcePath;
        if (readBoundedFile(file, kMaxMaterialBytes, text, error) == FileRead::Ok &&
            parseMaterial(text, parsed, error))
            *m = std::move(parsed);
        else
            e.log().error(file + ": " + (error.empty() ? "cannot be read" : error));
    }
    // A bad or missing file is reported once and draws as plain white.
    rs.materials[resourcePath] = m;
    return m;
}

// ---- MeshRenderer ------------------------------------------------------------------------

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("color", &MeshRenderer::color)
        .field("skinned", &MeshRenderer::skinned);
}

// Settles which material counts: the renderer's own instance first, then one set by code, then the
// `material` field, whose path is compared on each call so that a change takes effect at the next
// one. While an instance exists, changes to the field have no effect.
Material& MeshRenderer::sharedMaterial() {
    if (instance_) return *instance_;
    // Follow the `material` field unless code handed over a material of its own.
    if (!sharedSetByCode_ && (!shared_ || sharedFor_ != material.path)) {
        Engine& e = engine();
        if (material.empty()) {
            RenderScene& rs = renderSceneOf(e);
            if (!rs.defaultMaterial) {
                rs.defaultMaterial = std::make_shared<Material>();
                rs.defaultMaterial->name = "Default";
            }
            shared_ = rs.defaultMaterial;
        } else {
            shared_ = loadMaterial(e, material.path);
        }
        sharedFor_ = material.path;
    }
    return *shared_;
}

// Copies the current shared material on the first call; later edits to the instance leave the
// shared one alone, and the reverse.
Material& MeshRenderer::materialInstance() {
    if (!instance_) {
        instance_ = std::make_shared<Material>(sharedMaterial());
        instance_->name += " (Instance)";
    }
    return *instance_;
}

void MeshRenderer::setSharedMaterial(MaterialPtr m) {
    // An instance would hide the new material, as sharedMaterial looks there first.
    instance_.reset();
    if (m) {
        shared_ = std::move(m);
        sharedSetByCode_ = true;
    } else {
        // Null hands control back to the `material` field: with shared_ empty, the next
        // sharedMaterial call resolves the path again.
        shared_.reset();
        sharedSetByCode_ = false;
    }
}

const Material& MeshRenderer::drawnMaterial() {
    return sharedMaterial();
}

void MeshRenderer::onSwitchOn() {
    // Read now, so a broken material file is reported when the scene loads, as a missing
    // one is, and not only once something draws it.
    if (!material.empty()) sharedMaterial();
    listOn(this, countedIn_, &MeshRenderer::listed_, &RenderScene::meshes);
}
void MeshRenderer::onSwitchOff() {
    listOff(this, countedIn_, &MeshRenderer::listed_, &RenderScene::meshes);
}
MeshRenderer::~MeshRenderer() {
    listGone(this, countedIn_, &MeshRenderer::listed_, &RenderScene::meshes);
}

// ---- Camera ------------------------------------------------------------------------------

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("background", &Camera::background)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd);
}

Mat4 Camera::view() const {
    if (!object()) return Mat4(1.0f);
    const GameObject& o = gameObject();
    // The inverse of the camera's rigid placement; its scale is ignored.
    Mat4 rotInv = glm::mat4_cast(glm::conjugate(glm::normalize(toGlm(o.rotation()))));
    // Points are moved by -position first, then turned: an unrotated camera at (0, 0, -10) sees
    // the world's origin at (0, 0, 10), ahead of it, as z grows forward.
    return glm::translate(rotInv, -o.position());
}

Mat4 Camera::projection(float aspect) const {
    // std::clamp would let a NaN through, so isfinite comes first. The far plane has to lie beyond
    // the near one, or the depth range would be empty: near 0.3 with far 0.2 gives far 300.
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
    float n = std::isfinite(nearClip) && nearClip > 1e-4f ? nearClip : 0.3f;
    float f = std::isfinite(farClip) && farClip > n * 1.001f ? farClip : n * 1000.0f;
    float a = std::isfinite(aspect) && aspect > 1e-4f ? aspect : 1.0f;
    return glm::perspectiveLH_NO(glm::radians(fov), a, n, f);
}

void Camera::onSwitchOn() {
    listOn(this, countedIn_, &Camera::listed_, &RenderScene::cameras);
}
void Camera::onSwitchOff() {
    listOff(this, countedIn_, &Camera::listed_, &RenderScene::cameras);
}
Camera::~Camera() {
    listGone(this, countedIn_, &Camera::listed_, &RenderScene::cameras);
}

// ---- Light -------------------------------------------------------------------------------

void Light::describe(TypeBuilder<Light>& t) {
    t.field("kind", &Light::kind)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
}

void Light::onSwitchOn() {
    listOn(this, countedIn_, &Light::listed_, &RenderScene::lights);
}
void Light::onSwitchOff() {
    listOff(this, countedIn_, &Light::listed_, &RenderScene::lights);
}
Light::~Light() {
    listGone(this, countedIn_, &Light::listed_, &RenderScene::lights);
}

// ---- Animator ----------------------------------------------------------------------------

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("clip", &Animator::clip)
        .field("parameter", &Animator::parameter)
        .field("parts", &Animator::parts)
        .field("directions", &Animator::directions)
        .field("speed", &Animator::speed)
        .field("amplitude", &Animator::amplitude);
}

namespace {

// Direct children go first, then each child's whole subtree in turn, so a deep match under the
// first child beats a nearer one under the second.
GameObject* findDescendant(GameObject* o, const std::string& name) {
    for (GameObject* c : o->children())
        if (c->name() == name) return c;
    for (GameObject* c : o->children())
        if (GameObject* f = findDescendant(c, name)) return f;
    return nullptr;
}

}  // namespace

void Animator::findParts() {
    // Set even when names are missing, so that onFrame does not search the tree every frame. The
    // rotations of this moment become the rest pose that angles are measured from.
    partsFound_ = true;
    parts_.clear();
    for (size_t i = 0; i < parts.size(); ++i)
        if (GameObject* p = findDescendant(&gameObject(), parts[i]))
            parts_.push_back(
                {p->ref(), p->localRotation(), i < directions.size() ? directions[i] : 1.0f});
}

void Animator::onFrame() {
    if (!partsFound_) findParts();
    const bool swing = clip == "swing";
    const bool on = getBool(parameter);
    const float dt = time().deltaTime;
    constexpr float kBlendSeconds = 0.15f;
    float target = on ? 1.0f : 0.0f;
    // The weight moves in a straight line and stops at its target: at 60 frames a second it gains
    // about 0.11 a frame and is full after about 9.
    if (weight_ < target)
        weight_ = std::min(target, weight_ + dt / kBlendSeconds);
    else if (weight_ > target)
        weight_ = std::max(target, weight_ - dt / kBlendSeconds);
    // The phase keeps running while the weight fades out, so the motion dies away smoothly; once
    // at rest it returns to 0, and the next start begins from the rest pose.
    if (weight_ > 0 || on)
        phase_ = std::fmod(phase_ + dt * speed, 1.0f);
    else
        phase_ = 0;
    constexpr float kTwoPi = 6.28318530718f;
    // An opening starts at rest and turns out; a swing goes either way from the rest pose.
    // The pose is the match's state: the portable functions, the same on every build.
    float wave =
        swing ? portable::sin(kTwoPi * phase_) : 0.5f - 0.5f * portable::cos(kTwoPi * phase_);
    // With amplitude 30 at full weight, a quarter cycle in gives 30 degrees for a swing and 15 for
    // an opening, which reaches 30 at the half.
    float angle = amplitude * weight_ * wave;
    for (auto& p : parts_) {
        GameObject* o = p.obj.get();
        if (!o) continue;
        // Turned from the stored rest rotation, not the current one, so angles do not add up from
        // frame to frame; a local rotation that other code gave the part is overwritten.
        o->setLocalRotation(p.rest * angleAxis(glm::radians(angle * p.sign), Vec3(1, 0, 0)));
    }
}

void registerRenderComponents(ComponentRegistry& r) {
    r.add<MeshRenderer>();
    r.add<Camera>();
    r.add<Light>();
    r.add<Animator>();
}

}  // namespace chomp
