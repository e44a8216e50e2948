/*
 * Builds a JSON tree from live objects and turns such trees into text. The scene dump goes through
 * the roots and walks down, each parent before its children, into one flat array where the paths
 * carry the hierarchy. Field values come from the save functions in each component's type
 * description. The text step first copies the tree with its strings made valid UTF-8, as the JSON
 * library throws on malformed bytes.
 */
#include "platform/data/dump.hpp"

#include <cstdint>
#include <cstdio>

namespace chomp {

Json dumpObject(const GameObject& o) {
    Json j;
    j["path"] = o.path();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    FieldCodec<Vec3>::save(o.position(), j["position"]);
    FieldCodec<Vec3>::save(o.eulerAngles(), j["eulerAngles"]);
    FieldCodec<Vec3>::save(o.localScale(), j["scale"]);
    Json comps = Json::array();
    for (auto& c : o.components()) {
        Json cj;
        cj["type"] = c->type().name;
        cj["enabled"] = c->enabled();
        for (auto& f : c->type().fields) f.save(*c, cj[f.name]);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}

static void walk(const GameObject& o, Json& out) {
    out.push_back(dumpObject(o));
    for (auto* c : o.children()) walk(*c, out);
}

// The bytes of s, with every byte that does not start a whole, shortest-form UTF-8 sequence
// of a character (no surrogates, nothing past U+10FFFF) written as \xNN.
static std::string escapedUtf8(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; a stray continuation byte such as 0x80 gives
        // 0.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
        for (size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c >> 6) == 2;
            cp = (cp << 6) | (c & 0x3f);
        }
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms: C0 AF decodes to 0x2f, below the 0x80 that two bytes must reach.
        ok = ok && cp >= kLeast[n] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        if (ok) {
            out.append(s, i, n);
            i += n;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", b);
            out += buf;
            // Steps over one byte only, so the next is tried as a start: C3 followed by "A" gives
            // \xc3, then a plain A.
            ++i;
        }
    }
    return out;
}

static Json escapedStrings(const Json& j) {
    if (j.is_string()) return escapedUtf8(j.get_ref<const std::string&>());
    if (j.is_array()) {
        Json a = Json::array();
        for (auto& e : j) a.push_back(escapedStrings(e));
        return a;
    }
    if (j.is_object()) {
        Json o = Json::object();
        for (auto& [k, v] : j.items()) o[escapedUtf8(k)] = escapedStrings(v);
        return o;
    }
    return j;
}

std::string dumpText(const Json& j) {
    return escapedStrings(j).dump(1);
}

Json dumpScene(Engine& e) {
    Json j;
    j["scene"] = e.sceneName();
    j["time"] = e.time().time;
    j["frames"] = e.time().frameCount;
    j["timeScale"] = e.time().timeScale;
    Json objs = Json::array();
    for (auto* r : e.roots()) walk(*r, objs);
    j["objects"] = std::move(objs);
    return j;
}

}  // namespace chomp
