#pragma once
// One description of each component's fields (name, type, default) serves loading, copying,
// the state dump and tests. A component class lists its fields once, in its .cpp file:
//
//   class bench : public Component {            // bench.hpp: includes engine.hpp only
//       CHOMP_COMPONENT(bench, "bench")
//   public:
//       int seats = 3;
//       ComponentRef<Text> label;
//       static void describe(TypeBuilder<bench>& t);
//   };
//
//   void bench::describe(TypeBuilder<bench>& t) {   // bench.cpp: includes this header
//       t.field("seats", &bench::seats).field("label", &bench::label);
//       t.action("sit", &bench::sit);   // callable from buttons by name
//   }
//
// and is registered once with ComponentRegistry::add<bench>(). Only described fields are
// loaded, copied and dumped; everything else is private state.
//
// This header is cheap: it names the JSON type but does not include the JSON library. The
// codecs of plain types are compiled once in fields.cpp. A codec for a type of one's own
// declares save and load as the ones below do and defines them in a .cpp file that includes
// platform/data/json.hpp (see match/codecs.hpp).
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/object.hpp"

namespace chomp {

// What a field codec may need while loading: where it is (for messages) and how to find
// objects named by path inside the file being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Engine& engine() = 0;
    virtual GameObject* findPath(const std::string& path) = 0;              // nullptr when absent
    virtual TemplateRef loadTemplate(const std::string& resourcePath) = 0;  // throws
    virtual bool assetExists(const std::string& resourcePath) = 0;
    [[noreturn]] virtual void fail(const std::string& what) = 0;  // throws LoadError
};

std::string dumpPath(const GameObject* o);

// ---- Codecs: how one C++ type is read, written and copied ------------------
//
// save writes the value into `out` (a null JSON value on entry); load reads it or calls
// c.fail() with what was expected; copy copies, pointing references inside a copied
// hierarchy to the copies.

// Declares the codec of a plain value type whose save and load are compiled in fields.cpp.
#define CHOMP_VALUE_CODEC(T, label)                                      \
    template <>                                                          \
    struct FieldCodec<T> {                                               \
        static const char* name() { return label; }                      \
        static void save(const T& v, Json& out);                         \
        static void load(T& v, const Json& j, LoadContext& c);           \
        static void copy(T& d, const T& s, const RemapTable&) { d = s; } \
    };

CHOMP_VALUE_CODEC(int, "int")
CHOMP_VALUE_CODEC(float, "float")
CHOMP_VALUE_CODEC(double, "double")
CHOMP_VALUE_CODEC(bool, "bool")
CHOMP_VALUE_CODEC(std::string, "string")
CHOMP_VALUE_CODEC(Color, "color")
CHOMP_VALUE_CODEC(Vec2, "vec2")
CHOMP_VALUE_CODEC(Vec3, "vec3")
CHOMP_VALUE_CODEC(Vec4, "vec4")
CHOMP_VALUE_CODEC(AssetPath, "asset")
// Dates and durations: platform/data/time_fields.hpp.

// The largest magnitude of a number in a data file (float and double fields, vectors,
// colours, durations): far past any real value, and small enough that the maths the engine
// and the physics library do with it stays finite.
inline constexpr double kMaxDataNumber = 1e9;

// What the codecs of templates need of a JSON value, compiled once in fields.cpp.
namespace fieldjson {
bool isNull(const Json& j);
void setArray(Json& out);                         // an empty array
Json& append(Json& array);                        // a new null element at the end of the array
size_t arraySize(const Json& j, LoadContext& c);  // fails unless j is an array
const Json& at(const Json& array, size_t i);
int enumValue(const Json& j, LoadContext& c);   // fails unless j is a whole number
void savePath(const GameObject* o, Json& out);  // the object's path, or null
// The object at the path j names in the file being loaded; nullptr when j is null. Fails
// when j is no path or nothing is there; `text` gets the path as written.
GameObject* loadPath(const Json& j, LoadContext& c, std::string& text);
}  // namespace fieldjson

template <>
struct FieldCodec<ObjectRef> {
    static const char* name() { return "object"; }
    static void save(const ObjectRef& v, Json& out) { fieldjson::savePath(v.get(), out); }
    static void load(ObjectRef& v, const Json& j, LoadContext& c) {
        std::string text;
        v = fieldjson::loadPath(j, c, text);
    }
    static void copy(ObjectRef& d, const ObjectRef& s, const RemapTable& r) {
        d = s.get() ? ObjectRef(r.remap(s.get())) : s;
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static const char* name() { return "template"; }
    static void save(const TemplateRef& v, Json& out);
    static void load(TemplateRef& v, const Json& j, LoadContext& c);
    static void copy(TemplateRef& d, const TemplateRef& s, const RemapTable& r) {
        d = s;
        if (s.path.empty() && s.get()) d.object = r.remap(s.get());
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static const char* name() { return "enum"; }
    static void save(const T& v, Json& out) { FieldCodec<int>::save(int(v), out); }
    static void load(T& v, const Json& j, LoadContext& c) { v = T(fieldjson::enumValue(j, c)); }
    static void copy(T& d, const T& s, const RemapTable&) { d = s; }
};

template <class T>
struct FieldCodec<ComponentRef<T>> {
    static const char* name() { return T::kTypeName; }
    static void save(const ComponentRef<T>& v, Json& out) {
        fieldjson::savePath(v.get() ? v.object().get() : nullptr, out);
    }
    static void load(ComponentRef<T>& v, const Json& j, LoadContext& c) {
        std::string text;
        GameObject* o = fieldjson::loadPath(j, c, text);
        if (!o) {
            v = nullptr;
            return;
        }
        T* comp = o->getComponent<T>();
        if (!comp) c.fail(std::string("object \"") + text + "\" has no " + T::kTypeName);
        v = comp;
    }
    static void copy(ComponentRef<T>& d, const ComponentRef<T>& s, const RemapTable& r) {
        T* src = s.get();
        if (!src) {
            d = s;
            return;
        }
        GameObject* mapped = r.remap(src->object());
        if (mapped == src->object()) {
            d = s;
            return;
        }
        d = dynamic_cast<T*>(componentAt(mapped, componentIndex(src)));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string name() { return std::string("list<") + FieldCodec<T>::name() + ">"; }
    static void save(const std::vector<T>& v, Json& out) {
        fieldjson::setArray(out);
        for (auto& e : v) FieldCodec<T>::save(e, fieldjson::append(out));
    }
    static void load(std::vector<T>& v, const Json& j, LoadContext& c) {
        std::vector<T> out(fieldjson::arraySize(j, c));
        for (size_t i = 0; i < out.size(); ++i) FieldCodec<T>::load(out[i], fieldjson::at(j, i), c);
        v = std::move(out);
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, const RemapTable& r) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::copy(d[i], s[i], r);
    }
};

// Shared arrays (the level table is handed out by reference): held through shared_ptr so
// that several components read the very same array.
template <class T>
struct FieldCodec<std::shared_ptr<std::vector<T>>> {
    static std::string name() { return FieldCodec<std::vector<T>>::name(); }
    static void save(const std::shared_ptr<std::vector<T>>& v, Json& out) {
        if (v) FieldCodec<std::vector<T>>::save(*v, out);
    }
    static void load(std::shared_ptr<std::vector<T>>& v, const Json& j, LoadContext& c) {
        if (fieldjson::isNull(j)) {
            v = nullptr;
            return;
        }
        auto p = std::make_shared<std::vector<T>>();
        FieldCodec<std::vector<T>>::load(*p, j, c);
        v = p;
    }
    static void copy(std::shared_ptr<std::vector<T>>& d, const std::shared_ptr<std::vector<T>>& s,
                     const RemapTable&) {
        d = s;  // copies of a component keep sharing the array, as references do
    }
};

// A field's value as JSON (the dump and tests read fields this way).
Json saveField(const FieldDesc& f, const Component& c);

// ---- Descriptions ----------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : t_(t) {}
    template <class F>
    TypeBuilder& field(const std::string& name, F T::*member) {
        FieldDesc d;
        d.name = name;
        d.typeName = FieldCodec<F>::name();
        d.save = [member](const Component& c, Json& out) {
            FieldCodec<F>::save(static_cast<const T&>(c).*member, out);
        };
        d.load = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<F>::load(static_cast<T&>(c).*member, j, ctx);
        };
        d.copy = [member](Component& dst, const Component& src, const RemapTable& r) {
            FieldCodec<F>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member,
                                r);
        };
        t_.fields.push_back(std::move(d));
        return *this;
    }
    // An integer field with limits: a value outside [lo, hi] refuses the file at load time,
    // naming the object and the field (a count that would take minutes to build, say).
    template <class F>
    TypeBuilder& field(const std::string& name, F T::*member, F lo, F hi) {
        static_assert(std::is_integral_v<F>);
        field(name, member);
        auto plain = t_.fields.back().load;
        t_.fields.back().load = [plain, member, lo, hi](Component& c, const Json& j,
                                                        LoadContext& ctx) {
            plain(c, j, ctx);
            F v = static_cast<T&>(c).*member;
            if (v < lo || v > hi)
                ctx.fail("out of range (from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ")");
        };
        return *this;
    }
    // Templates the component copies by resource path during play (see playTemplates).
    TypeBuilder& copiesInPlay(std::initializer_list<const char*> resourcePaths) {
        for (const char* p : resourcePaths) t_.playTemplates.emplace_back(p);
        return *this;
    }
    TypeBuilder& action(const std::string& name, void (T::*fn)()) {
        t_.actions.set(name, [fn](Component& c, const int*) { (static_cast<T&>(c).*fn)(); });
        return *this;
    }
    TypeBuilder& action(const std::string& name, void (T::*fn)(int)) {
        t_.actions.set(name,
                       [fn](Component& c, const int* a) { (static_cast<T&>(c).*fn)(a ? *a : 0); });
        return *this;
    }

private:
    ComponentType& t_;
};

template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::describe(std::declval<TypeBuilder<T>&>()))>>
    : std::true_type {};

template <class T>
void ComponentRegistry::add() {
    auto t = std::make_unique<ComponentType>();
    t->name = T::kTypeName;
    t->id = nextId_++;
    t->create = [] { return std::unique_ptr<Component>(new T()); };
    // A handler the class does not override keeps Component's member type.
    t->hasFrame = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
    t->hasPhysicsStep = !std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
    t->hasLateFrame = !std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>;
    TypeBuilder<T> b(*t);
    if constexpr (HasDescribe<T>::value) T::describe(b);
    ComponentType::slot<T>() = t.get();
    insert(std::move(t));
}

}  // namespace chomp
