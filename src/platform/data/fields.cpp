/*
 * Converts field values to and from JSON, and keeps the tables that find component types and their
 * actions by name. A load checks the JSON kind, and for numbers the range, before it uses a value.
 * It reports a mismatch through LoadContext::fail, and the code after that call is written as if
 * it does not return. Object paths and resources are looked up through the same context, so the
 * codecs hold no state of their own.
 */
#include "platform/data/fields.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "platform/core/engine.hpp"
#include "platform/data/json.hpp"
#include "platform/data/time_fields.hpp"

namespace chomp {

// Built on the first call, so a static initialiser in another source file can use it whatever the
// order of initialisation.
ComponentRegistry& registry() {
    static ComponentRegistry r;
    return r;
}

struct ComponentRegistry::Table {
    // The transparent std::less<> lets find search with a string_view without building a string.
    // The map's order also makes names() come out sorted.
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types;
};

ComponentRegistry::ComponentRegistry() : byName_(std::make_unique<Table>()) {}
ComponentRegistry::~ComponentRegistry() = default;

void ComponentRegistry::insert(std::unique_ptr<ComponentType> t) {
    std::string name = t->name;
    // A second type of the same name replaces and destroys the first, so pointers that find gave
    // out for that name no longer hold.
    byName_->types[name] = std::move(t);
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_->types.find(name);
    return it == byName_->types.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : byName_->types) out.push_back(n);
    return out;
}

// Inserts at the lower bound to keep byName_ sorted, which the binary search in find depends on. A
// name already present gets its call replaced, so names stay unique.
void ActionTable::set(const std::string& name, Callback<void(Component&, const int*)> call) {
    auto it =
        std::lower_bound(byName_.begin(), byName_.end(), name,
                         [](const ActionDesc& a, const std::string& n) { return a.name < n; });
    if (it != byName_.end() && it->name == name)
        it->call = std::move(call);
    else
        byName_.insert(it, ActionDesc{name, std::move(call)});
}

const ActionDesc* ActionTable::find(std::string_view name) const {
    auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                               [](const ActionDesc& a, std::string_view n) { return a.name < n; });
    // The lower bound is only the first name not less than the one asked for: "b" among "a" and
    // "c" lands on "c", so equality must still be tested.
    return it != byName_.end() && it->name == name ? &*it : nullptr;
}

// False means only that the type has no such action. `arg` goes to the action as it came, null
// included, so each action must know whether it needs one.
bool ComponentType::invoke(Component& c, std::string_view action, const int* arg) const {
    const ActionDesc* a = actions.find(action);
    if (!a) return false;
    a->call(c, arg);
    return true;
}

std::string dumpPath(const GameObject* o) {
    return o ? o->path() : std::string();
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every number a file hands the engine: finite and within the range the engine, the
// renderer and the physics library can take. JSON numbers past a double are refused by the
// parser; past a float they would become infinity in a float field.
static double number(const Json& j, LoadContext& c, double limit = kMaxDataNumber) {
    if (!j.is_number()) c.fail("expected a number");
    double d = j.get<double>();
    // The finite test is needed beside the limit, since a NaN compares false with any limit and
    // would pass.
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "number out of range (at most %g either way)", limit);
        c.fail(buf);
    }
    return d;
}

void FieldCodec<Color>::save(const Color& v, Json& out) {
    out = Json::array({v.r, v.g, v.b, v.a});
}

void FieldCodec<Color>::load(Color& v, const Json& j, LoadContext& c) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        auto s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            c.fail("expected a colour \"#rrggbb\"");
        // Alpha starts at 1, so a colour given without it is opaque.
        float ch[4] = {1, 1, 1, 1};
        // Each step reads the two digits after i: "#ff8000" gives 255, 128 and 0 at i = 0, 2 and
        // 4, so about 1, 0.502 and 0. The length check above makes sure that the digits come in
        // whole pairs.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) c.fail("expected a colour \"#rrggbb\"");
            ch[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        v = {ch[0], ch[1], ch[2], ch[3]};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        c.fail("expected a colour [r, g, b(, a)]");
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) c.fail("expected a colour of numbers");
        // Only the general number limit applies here, so channels above 1 or below 0 are accepted,
        // which the hex form cannot express.
        ch[i] = float(number(j[i], c));
    }
    v = {ch[0], ch[1], ch[2], ch[3]};
}

// ---- Plain values ------------------------------------------------------------

// A 32-bit whole number. JSON keeps numbers past 2^63 as unsigned: read as signed they
// would wrap (18446744073709551615 to -1).
static int wholeNumber(const Json& j, LoadContext& c) {
    // Goes by how the number was written: 2.0 is parsed as a floating-point value and refused,
    // though it is whole.
    if (!j.is_number_integer()) c.fail("expected a whole number");
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
        c.fail("whole number out of the 32-bit range");
    auto x = j.get<int64_t>();
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
        c.fail("whole number out of the 32-bit range");
    return int(x);
}

void FieldCodec<int>::save(const int& v, Json& out) {
    out = v;
}
void FieldCodec<int>::load(int& v, const Json& j, LoadContext& c) {
    v = wholeNumber(j, c);
}

void FieldCodec<float>::save(const float& v, Json& out) {
    // JSON has no infinity or NaN, so these become null, which load refuses as not a number.
    out = std::isfinite(v) ? Json(v) : Json(nullptr);
}
void FieldCodec<float>::load(float& v, const Json& j, LoadContext& c) {
    v = float(number(j, c));
}

void FieldCodec<double>::save(const double& v, Json& out) {
    out = std::isfinite(v) ? Json(v) : Json(nullptr);
}
void FieldCodec<double>::load(double& v, const Json& j, LoadContext& c) {
    v = number(j, c);
}

void FieldCodec<bool>::save(const bool& v, Json& out) {
    out = v;
}
void FieldCodec<bool>::load(bool& v, const Json& j, LoadContext& c) {
    if (!j.is_boolean()) c.fail("expected true or false");
    v = j.get<bool>();
}

void FieldCodec<std::string>::save(const std::string& v, Json& out) {
    out = v;
}
void FieldCodec<std::string>::load(std::string& v, const Json& j, LoadContext& c) {
    if (!j.is_string()) c.fail("expected a string");
    v = j.get<std::string>();
}

template <int N>
static void saveVec(const glm::vec<N, float, glm::defaultp>& v, Json& out) {
    out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
}
template <int N>
static void loadVec(glm::vec<N, float, glm::defaultp>& v, const Json& j, LoadContext& c) {
    if (!j.is_array() || j.size() != size_t(N))
        c.fail("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) c.fail("expected an array of numbers");
        // Components are stored one by one, so when a later one fails, the earlier ones have
        // already changed. The colour codec instead assigns only after all its channels are read.
        v[i] = float(number(j[i], c));
    }
}
void FieldCodec<Vec2>::save(const Vec2& v, Json& out) {
    saveVec<2>(v, out);
}
void FieldCodec<Vec2>::load(Vec2& v, const Json& j, LoadContext& c) {
    loadVec<2>(v, j, c);
}
void FieldCodec<Vec3>::save(const Vec3& v, Json& out) {
    saveVec<3>(v, out);
}
void FieldCodec<Vec3>::load(Vec3& v, const Json& j, LoadContext& c) {
    loadVec<3>(v, j, c);
}
void FieldCodec<Vec4>::save(const Vec4& v, Json& out) {
    saveVec<4>(v, out);
}
void FieldCodec<Vec4>::load(Vec4& v, const Json& j, LoadContext& c) {
    loadVec<4>(v, j, c);
}

void FieldCodec<DateTime>::save(const DateTime& v, Json& out) {
    // Seconds with a fraction; for present-day dates a double resolves about a quarter of a
    // microsecond, so finer ticks are lost.
    out = std::chrono::duration<double>(v.time_since_epoch()).count();
}
void FieldCodec<DateTime>::load(DateTime& v, const Json& j, LoadContext& c) {
    if (!j.is_number()) c.fail("expected seconds since 1970");
    // The clock counts in a 64-bit number of small ticks: about 290 years either way.
    v = DateTime(std::chrono::duration_cast<DateTime::duration>(
        std::chrono::duration<double>(number(j, c, 9e9))));
}

void FieldCodec<Duration>::save(const Duration& v, Json& out) {
    out = v.count();
}
void FieldCodec<Duration>::load(Duration& v, const Json& j, LoadContext& c) {
    if (!j.is_number()) c.fail("expected seconds");
    v = Duration(number(j, c));
}

void FieldCodec<AssetPath>::save(const AssetPath& v, Json& out) {
    out = v.path;
}
void FieldCodec<AssetPath>::load(AssetPath& v, const Json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) c.fail("expected a resource path");
    auto p = j.get<std::string>();
    // An empty path skips the lookup and is stored as it is; any other must name an existing
    // resource.
    if (!p.empty() && !c.assetExists(p)) c.fail("no resource \"" + p + "\"");
    v.path = p;
}

void FieldCodec<TemplateRef>::save(const TemplateRef& v, Json& out) {
    // The resource path wins when there is one. Otherwise the template is an object, written as
    // its object path, or null for none.
    if (!v.path.empty())
        out = v.path;
    else
        fieldjson::savePath(v.get(), out);
}
void FieldCodec<TemplateRef>::load(TemplateRef& v, const Json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) c.fail("expected a template path");
    auto p = j.get<std::string>();
    // An object inside the same file, else a resource.
    if (GameObject* o = c.findPath(p)) {
        // The empty path marks a template that is an object in the file, so save falls through to
        // the object's own path. As objects are tried first, one hides a resource of the same
        // name.
        v = TemplateRef{"", o};
        return;
    }
    v = c.loadTemplate(p);
}

// ---- What the codecs of templates need ------------------------------------------

namespace fieldjson {

bool isNull(const Json& j) {
    return j.is_null();
}
void setArray(Json& out) {
    out = Json::array();
}
// Adds a null element for the caller to fill. Fill it before the next append, which may reallocate
// the array and leave this reference dangling.
Json& append(Json& array) {
    array.push_back(nullptr);
    return array.back();
}
size_t arraySize(const Json& j, LoadContext& c) {
    if (!j.is_array()) c.fail("expected an array");
    return j.size();
}
// Checks neither the kind nor the bounds: call arraySize first and keep i below its result.
const Json& at(const Json& array, size_t i) {
    return array[i];
}
// Checks only the 32-bit range, not whether the number belongs to an enumerator.
int enumValue(const Json& j, LoadContext& c) {
    return wholeNumber(j, c);
}
void savePath(const GameObject* o, Json& out) {
    out = o ? Json(dumpPath(o)) : Json(nullptr);
}
// Null is a valid "no object" and leaves `text` untouched; a string that finds nothing is an
// error. `text` receives the path before the lookup, so it is set in both outcomes.
GameObject* loadPath(const Json& j, LoadContext& c, std::string& text) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) c.fail("expected an object path");
    text = j.get<std::string>();
    GameObject* o = c.findPath(text);
    if (!o) c.fail("no object at path \"" + text + "\"");
    return o;
}

}  // namespace fieldjson

Json saveField(const FieldDesc& f, const Component& c) {
    Json out;
    f.save(c, out);
    return out;
}

}  // namespace chomp
