/*
 * Turns values into JSON nodes and components, lays the result out as text and saves it under the
 * assets folder. Callers start with node(), fill it through the helpers that take a J&, and pass
 * the root to a Writer. Each of the Writer's public write methods builds a path and ends in
 * write(), which gets its text from toText(). Errors surface as exceptions, so a bad number or an
 * unwritable file stops the run.
 */
#include "arena/json.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace arena {

namespace fs = std::filesystem;

// Rounds to thousandths, halves away from zero: 0.33333 becomes 0.333. Without it, the results of
// divisions and sines would fill the files with digits.
float round3(float v) {
    return std::round(v * 1000.0f) / 1000.0f;
}
J vec(V3 v) {
    return J::array({round3(v.x), round3(v.y), round3(v.z)});
}
J vec2(float x, float y) {
    return J::array({round3(x), round3(y)});
}
J floatArray(const std::vector<float>& v) {
    J a = J::array();
    for (float x : v) a.push_back(round3(x));
    return a;
}

J node(const std::string& name) {
    J o;
    o["name"] = name;
    return o;
}
J& at(J& o, V3 p) {
    o["position"] = vec(p);
    return o;
}
J& rot(J& o, V3 r) {
    o["rotation"] = vec(r);
    return o;
}
J& scl(J& o, V3 s) {
    o["scale"] = vec(s);
    return o;
}
J& addComp(J& o, J c) {
    // Indexing a missing key creates a null, and push_back turns a null into an array. The
    // "components" key therefore exists only once something has been added; addChild relies on the
    // same behaviour.
    o["components"].push_back(std::move(c));
    return o;
}
J& addChild(J& o, J c) {
    o["children"].push_back(std::move(c));
    return o;
}
J comp(const std::string& type) {
    return J{{"type", type}};
}

J meshR(const std::string& shape, const std::string& color) {
    J c = comp("MeshRenderer");
    c["mesh"] = shape;
    c["color"] = color;
    return c;
}
J texturedR(const std::string& shape, const std::string& material, const std::string& tint) {
    J c = meshR(shape, tint);
    c["material"] = material;
    return c;
}
J part(const std::string& name, const std::string& shape, const std::string& color, V3 p, V3 s,
       V3 r) {
    J o = node(name);
    at(o, p);
    // An unturned part carries no "rotation" key at all. The test is exact, so even a tiny angle
    // gets the key written.
    if (r.x != 0 || r.y != 0 || r.z != 0) rot(o, r);
    scl(o, s);
    addComp(o, meshR(shape, color));
    return o;
}
J boxCollider(V3 size, V3 center, bool trigger) {
    J c = comp("BoxCollider");
    c["center"] = vec(center);
    c["size"] = vec(size);
    if (trigger) c["isTrigger"] = true;
    return c;
}
J sphereCollider(float radius, V3 center, bool trigger) {
    J c = comp("SphereCollider");
    c["center"] = vec(center);
    c["radius"] = round3(radius);
    if (trigger) c["isTrigger"] = true;
    return c;
}
J rigidbody(bool gravity) {
    J c = comp("Rigidbody");
    c["useGravity"] = gravity;
    return c;
}
J objScoreComp(int level) {
    J c = comp("objScore");
    c["objLevel"] = level;
    return c;
}

// ---- Text --------------------------------------------------------------------------------

namespace {

constexpr size_t kLineWidth = 100;

// Every number the tools write started as a float: the shortest text that reads back as that
// float keeps the files small and the values exact.
std::string number(const J& j) {
    if (!j.is_number_float()) return j.dump();
    // The JSON library stores floats as doubles. Narrowing first lets 0.1f print as 0.1; printed
    // as a double it would show the float's error, 0.10000000149.
    float f = float(j.get<double>());
    // to_chars would write "inf" or "nan", which JSON does not allow.
    if (!std::isfinite(f)) throw std::runtime_error("a number that is not finite");
    if (f == 0) return "0";  // no "-0"
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string oneLine(const J& j) {
    if (j.is_object()) {
        if (j.empty()) return "{}";
        std::string s = "{";
        bool first = true;
        for (auto& [k, v] : j.items()) {
            if (!first) s += ", ";
            first = false;
            s += J(k).dump() + ": " + oneLine(v);
        }
        return s + "}";
    }
    if (j.is_array()) {
        if (j.empty()) return "[]";
        std::string s = "[";
        for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + oneLine(j[i]);
        return s + "]";
    }
    return number(j);
}

void emit(std::string& out, const J& j, size_t indent, size_t lead) {
    std::string flat = oneLine(j);
    // lead is the width of the key already on the line. With indent 4 and a 9-character key, a
    // value of 87 characters still fits in 100 and one of 88 is split. Scalars and empty
    // containers are never split, however long they are.
    if ((!j.is_structured() || indent + lead + flat.size() <= kLineWidth) || j.empty()) {
        out += flat;
        return;
    }
    const std::string pad(indent + 2, ' ');
    bool first = true;
    if (j.is_object()) {
        out += "{\n";
        for (auto& [k, v] : j.items()) {
            if (!first) out += ",\n";
            first = false;
            std::string key = J(k).dump() + ": ";
            out += pad + key;
            // The child's closing bracket lines up with its key, so it gets the deeper indent,
            // while the key's width counts only towards its first line.
            emit(out, v, indent + 2, key.size());
        }
        out += "\n" + std::string(indent, ' ') + "}";
    } else {
        out += "[\n";
        for (auto& v : j) {
            if (!first) out += ",\n";
            first = false;
            out += pad;
            emit(out, v, indent + 2, 0);
        }
        out += "\n" + std::string(indent, ' ') + "]";
    }
}

}  // namespace

std::string toText(const J& doc) {
    std::string out;
    emit(out, doc, 0, 0);
    return out + "\n";
}

// ---- Writer ------------------------------------------------------------------------------

void Writer::resource(const std::string& path, const J& root) {
    J doc;
    // A template file has the same "objects" list whatever it holds, here with exactly one root.
    doc["objects"] = J::array({root});
    write(assets_ / "resources" / (path + ".json"), doc);
}
void Writer::material(const std::string& path, const J& m) {
    write(assets_ / "resources" / (path + ".material.json"), m);
}
void Writer::scene(const std::string& name, const J& doc) {
    write(assets_ / "scenes" / (name + ".json"), doc);
}

void Writer::write(const fs::path& file, const J& doc) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps "\n" as it is on every platform, so the same document gives the same
    // bytes. An existing file is replaced.
    std::ofstream out(file, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    out << toText(doc);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    // Reached only when neither check threw, so files() leaves out failed writes.
    ++files_;
}

}  // namespace arena
