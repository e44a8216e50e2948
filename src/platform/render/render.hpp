#pragma once
// Rendering components: meshes, materials, lights, cameras and the animator.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

enum class ShaderKind { LitOpaque = 0, LitTransparent = 1, Unlit = 2 };

// A material: colour, main texture, shader and named properties. Materials live as
// resources (assets/resources/PATH.material.json) shared by every renderer that names them;
// a renderer asked for its own instance gets a private copy.
//
// File: {"shader": "lit" | "transparent" | "unlit", "color": [r, g, b, a],
//        "mainTexture": "textures/grass", "floats": {...}, "colors": {...}}.
// Floats the renderer reads: "specular" (0.25), "rim" (0.2), "tilingX" and "tilingY" (1).
struct Material {
    std::string name;
    Color color{1, 1, 1, 1};
    AssetPath mainTexture;
    int shader = int(ShaderKind::LitOpaque);
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    // Copies every property of other but keeps this material's own main texture.
    void copyPropertiesFrom(const Material& other);
};
using MaterialPtr = std::shared_ptr<Material>;

// Shared materials by resource path (cached).
MaterialPtr loadMaterial(Engine& e, const std::string& resourcePath);

class MeshRenderer : public Component {
    CHOMP_COMPONENT(MeshRenderer, "MeshRenderer")
public:
    // "box", "sphere", "cylinder", "capsule", "cone", "wedge", "plane", or a glTF resource.
    std::string mesh = "box";
    AssetPath material;       // shared material by resource path
    Color color{1, 1, 1, 1};  // multiplied with the material's colour
    bool skinned = false;     // a character's body mesh (the skins of the shop)
    static void describe(TypeBuilder<MeshRenderer>& t);

    // The material in use: the shared one unless an instance was made.
    Material& sharedMaterial();
    // This renderer's own copy, made on first use.
    Material& materialInstance();
    void setSharedMaterial(MaterialPtr m);
    // What the renderer draws with: the instance if one was made, else the shared material.
    const Material& drawnMaterial();
    bool hasMaterialInstance() const { return instance_ != nullptr; }

    void onSwitchOn() override;
    void onSwitchOff() override;
    ~MeshRenderer() override;

private:
    friend struct MeshList;
    MaterialPtr shared_;
    MaterialPtr instance_;
    std::string sharedFor_;  // the `material` path shared_ was loaded for
    bool sharedSetByCode_ = false;
    Engine* countedIn_ = nullptr;  // the engine whose render lists know this component
    uint32_t listed_ = ~0u;        // place in that engine's render list, ~0u when not listed
};

class Camera : public Component {
    CHOMP_COMPONENT(Camera, "Camera")
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color background{0.55f, 0.75f, 0.95f, 1};
    // Distance fog toward the background colour, in world units from the camera.
    float fogStart = 60.0f;
    float fogEnd = 260.0f;
    static void describe(TypeBuilder<Camera>& t);
    // World to camera space: x right, y up, +z along the camera's forward.
    Mat4 view() const;
    // Camera space to clip space (left-handed, depth -1..1).
    Mat4 projection(float aspect) const;

    void onSwitchOn() override;
    void onSwitchOff() override;
    ~Camera() override;

private:
    Engine* countedIn_ = nullptr;  // the engine whose render lists know this component
    uint32_t listed_ = ~0u;        // place in that engine's render list, ~0u when not listed
};

enum class LightKind { Directional = 0, Point = 1 };

class Light : public Component {
    CHOMP_COMPONENT(Light, "Light")
public:
    int kind = int(LightKind::Directional);
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    static void describe(TypeBuilder<Light>& t);
    // A directional light shines along its object's forward.

    void onSwitchOn() override;
    void onSwitchOff() override;
    ~Light() override;

private:
    Engine* countedIn_ = nullptr;  // the engine whose render lists know this component
    uint32_t listed_ = ~0u;        // place in that engine's render list, ~0u when not listed
};

// A procedural clip driven by one boolean parameter: while `parameter` is set, the named
// parts (descendants, found by name) turn about their own x axis, each in its direction
// (1 when `directions` has no entry for it). An "open" clip turns from the rest pose out to
// `amplitude` and back, as a jaw bites; a "swing" clip swings either way, as limbs walk.
class Animator : public Component {
    CHOMP_COMPONENT(Animator, "Animator")
public:
    std::string clip = "open";  // "open" or "swing"
    std::string parameter;      // the boolean that plays the clip
    std::vector<std::string> parts;
    std::vector<float> directions;
    float speed = 3.0f;       // cycles per second
    float amplitude = 35.0f;  // degrees: how far the parts turn
    void setBool(const std::string& name, bool v) { params_[name] = v; }
    bool getBool(const std::string& name) const {
        auto it = params_.find(name);
        return it != params_.end() && it->second;
    }
    static void describe(TypeBuilder<Animator>& t);
    void onFrame() override;

private:
    struct Part {
        ObjectRef obj;
        Quat rest;
        float sign;
    };
    void findParts();
    std::map<std::string, bool> params_;
    std::vector<Part> parts_;
    bool partsFound_ = false;
    float phase_ = 0;
    float weight_ = 0;  // eases the pose in and out when the parameter changes
};

void registerRenderComponents(ComponentRegistry& r);

}  // namespace chomp
