// Small builders for the arena's JSON documents, and the writer that puts them on disk.
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace arena {

using J = nlohmann::ordered_json;

struct V3 {
    float x = 0, y = 0, z = 0;
};

float round3(float v);
J vec(V3 v);
J vec2(float x, float y);
J floatArray(const std::vector<float>& v);

J node(const std::string& name);
J& at(J& o, V3 p);
J& rot(J& o, V3 r);
J& scl(J& o, V3 s);
J& addComp(J& o, J c);
J& addChild(J& o, J c);
J comp(const std::string& type);

J meshR(const std::string& shape, const std::string& color);
// A primitive drawn with a shared material (a texture tiled over it), tinted.
J texturedR(const std::string& shape, const std::string& material,
            const std::string& tint = "#ffffff");
// A coloured primitive: position, scale and rotation in the parent's space.
J part(const std::string& name, const std::string& shape, const std::string& color, V3 p, V3 s,
       V3 r = {});
J boxCollider(V3 size, V3 center, bool trigger = false);
J sphereCollider(float radius, V3 center, bool trigger);
J rigidbody(bool gravity = true);
J objScoreComp(int level);

// JSON text as people read it: a value that fits on one line stays on one line, and numbers
// are written as the shortest text that reads back as the same float.
std::string toText(const J& doc);

class Writer {
public:
    explicit Writer(std::filesystem::path assets) : assets_(std::move(assets)) {}

    void resource(const std::string& path, const J& root);  // a template: one root object
    void material(const std::string& path, const J& m);
    void scene(const std::string& name, const J& doc);
    int files() const { return files_; }

private:
    void write(const std::filesystem::path& file, const J& doc);
    std::filesystem::path assets_;
    int files_ = 0;
};

}  // namespace arena
