#pragma once
// One description of each component's fields (name, type, default) serves loading, copying,
// the state dump and tests. A component class lists its fields once:
//
//   class bench : public Component {
//       CHOMP_COMPONENT(bench)
//   public:
//       int seats = 3;
//       ComponentRef<Text> label;
//       static void describe(TypeBuilder<bench>& t) {
//           t.field("seats", &bench::seats).field("label", &bench::label);
//           t.action("sit", &bench::sit);   // callable from buttons by name
//       }
//   };
//
// and is registered once with ComponentRegistry::add<bench>(). Only described fields are
// loaded, copied and dumped; everything else is private state.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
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

template <>
struct FieldCodec<int> {
    static const char* name() { return "int"; }
    static Json save(const int& v) { return v; }
    static void load(int& v, const Json& j, LoadContext& c) {
        if (!j.is_number_integer()) c.fail("expected a whole number");
        auto x = j.get<int64_t>();
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
            c.fail("whole number out of the 32-bit range");
        v = int(x);
    }
    static void copy(int& d, const int& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<float> {
    static const char* name() { return "float"; }
    static Json save(const float& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
    static void load(float& v, const Json& j, LoadContext& c) {
        if (!j.is_number()) c.fail("expected a number");
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            c.fail("number out of range");
        v = float(d);
    }
    static void copy(float& d, const float& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<double> {
    static const char* name() { return "double"; }
    static Json save(const double& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
    static void load(double& v, const Json& j, LoadContext& c) {
        if (!j.is_number()) c.fail("expected a number");
        v = j.get<double>();
    }
    static void copy(double& d, const double& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<bool> {
    static const char* name() { return "bool"; }
    static Json save(const bool& v) { return v; }
    static void load(bool& v, const Json& j, LoadContext& c) {
        if (!j.is_boolean()) c.fail("expected true or false");
        v = j.get<bool>();
    }
    static void copy(bool& d, const bool& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static const char* name() { return "string"; }
    static Json save(const std::string& v) { return v; }
    static void load(std::string& v, const Json& j, LoadContext& c) {
        if (!j.is_string()) c.fail("expected a string");
        v = j.get<std::string>();
    }
    static void copy(std::string& d, const std::string& s, const RemapTable&) { d = s; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static const char* name() { return "enum"; }
    static Json save(const T& v) { return int(v); }
    static void load(T& v, const Json& j, LoadContext& c) {
        if (!j.is_number_integer()) c.fail("expected a whole number");
        v = T(j.get<int>());
    }
    static void copy(T& d, const T& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<Color> {
    static const char* name() { return "color"; }
    static Json save(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void load(Color& v, const Json& j, LoadContext& c);
    static void copy(Color& d, const Color& s, const RemapTable&) { d = s; }
};

template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static Json save(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void load(V& v, const Json& j, LoadContext& c) {
        if (!j.is_array() || j.size() != size_t(N))
            c.fail("expected an array of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) c.fail("expected an array of numbers");
            v[i] = j[i].get<float>();
        }
    }
    static void copy(V& d, const V& s, const RemapTable&) { d = s; }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {
    static const char* name() { return "vec2"; }
};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {
    static const char* name() { return "vec3"; }
};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {
    static const char* name() { return "vec4"; }
};

template <>
struct FieldCodec<DateTime> {
    static const char* name() { return "datetime"; }
    static Json save(const DateTime& v) {
        return std::chrono::duration<double>(v.time_since_epoch()).count();
    }
    static void load(DateTime& v, const Json& j, LoadContext& c) {
        if (!j.is_number()) c.fail("expected seconds since 1970");
        v = DateTime(std::chrono::duration_cast<DateTime::duration>(
            std::chrono::duration<double>(j.get<double>())));
    }
    static void copy(DateTime& d, const DateTime& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<Duration> {
    static const char* name() { return "duration"; }
    static Json save(const Duration& v) { return v.count(); }
    static void load(Duration& v, const Json& j, LoadContext& c) {
        if (!j.is_number()) c.fail("expected seconds");
        v = Duration(j.get<double>());
    }
    static void copy(Duration& d, const Duration& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<ObjectRef> {
    static const char* name() { return "object"; }
    static Json save(const ObjectRef& v) {
        return v.get() ? Json(dumpPath(v.get())) : Json(nullptr);
    }
    static void load(ObjectRef& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) c.fail("expected an object path");
        GameObject* o = c.findPath(j.get<std::string>());
        if (!o) c.fail("no object at path \"" + j.get<std::string>() + "\"");
        v = o;
    }
    static void copy(ObjectRef& d, const ObjectRef& s, const RemapTable& r) {
        d = s.get() ? ObjectRef(r.remap(s.get())) : s;
    }
};

template <class T>
struct FieldCodec<ComponentRef<T>> {
    static const char* name() { return T::kTypeName; }
    static Json save(const ComponentRef<T>& v) {
        return v.get() ? Json(dumpPath(v.object().get())) : Json(nullptr);
    }
    static void load(ComponentRef<T>& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) c.fail("expected an object path");
        GameObject* o = c.findPath(j.get<std::string>());
        if (!o) c.fail("no object at path \"" + j.get<std::string>() + "\"");
        T* comp = o->getComponent<T>();
        if (!comp)
            c.fail(std::string("object \"") + j.get<std::string>() + "\" has no " + T::kTypeName);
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

template <>
struct FieldCodec<TemplateRef> {
    static const char* name() { return "template"; }
    static Json save(const TemplateRef& v) {
        if (!v.path.empty()) return v.path;
        return v.get() ? Json(dumpPath(v.get())) : Json(nullptr);
    }
    static void load(TemplateRef& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) c.fail("expected a template path");
        auto p = j.get<std::string>();
        // An object inside the same file, else a resource.
        if (GameObject* o = c.findPath(p)) {
            v = TemplateRef{"", o};
            return;
        }
        v = c.loadTemplate(p);
    }
    static void copy(TemplateRef& d, const TemplateRef& s, const RemapTable& r) {
        d = s;
        if (s.path.empty() && s.get()) d.object = r.remap(s.get());
    }
};

template <>
struct FieldCodec<AssetPath> {
    static const char* name() { return "asset"; }
    static Json save(const AssetPath& v) { return v.path; }
    static void load(AssetPath& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) c.fail("expected a resource path");
        auto p = j.get<std::string>();
        if (!p.empty() && !c.assetExists(p)) c.fail("no resource \"" + p + "\"");
        v.path = p;
    }
    static void copy(AssetPath& d, const AssetPath& s, const RemapTable&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string name() { return std::string("list<") + FieldCodec<T>::name() + ">"; }
    static Json save(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::save(e));
        return a;
    }
    static void load(std::vector<T>& v, const Json& j, LoadContext& c) {
        if (!j.is_array()) c.fail("expected an array");
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::load(out[i], j[i], c);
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
    static Json save(const std::shared_ptr<std::vector<T>>& v) {
        return v ? FieldCodec<std::vector<T>>::save(*v) : Json(nullptr);
    }
    static void load(std::shared_ptr<std::vector<T>>& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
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
        d.save = [member](const Component& c) {
            return FieldCodec<F>::save(static_cast<const T&>(c).*member);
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
    TypeBuilder& action(const std::string& name, void (T::*fn)()) {
        t_.actions[name] = [fn](Component& c, std::optional<int>) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    TypeBuilder& action(const std::string& name, void (T::*fn)(int)) {
        t_.actions[name] = [fn](Component& c, std::optional<int> a) {
            (static_cast<T&>(c).*fn)(a.value_or(0));
        };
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
    t->create = [] { return std::unique_ptr<Component>(new T()); };
    // A handler the class does not override keeps Component's member type.
    t->hasFrame = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
    t->hasPhysicsStep = !std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
    t->hasLateFrame = !std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>;
    TypeBuilder<T> b(*t);
    if constexpr (HasDescribe<T>::value) T::describe(b);
    ComponentType::slot<T>() = t.get();
    byName_[t->name] = std::move(t);
}

}  // namespace chomp
