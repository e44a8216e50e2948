#pragma once
// What the engine knows of a component type: its name, how to create one, which steps it
// takes part in, its described fields and its named actions. How a field is read from and
// written to a data file (the codecs) lives in platform/data/fields.hpp, which only the files
// that describe fields or load them include; this header names the JSON type and no more.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/callback.hpp"
#include "platform/core/object.hpp"

namespace chomp {

using Json = nlohmann::json;

class LoadContext;
template <class T>
class TypeBuilder;
// How one C++ type is read from and written to a data file (platform/data/fields.hpp).
template <class T, class Enable = void>
struct FieldCodec;

// A bad data file. `what()` is the one line shown to the user: file, object path, field.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A template: a resource (assets/resources/PATH.json) or a live object to copy.
struct TemplateRef {
    std::string path;  // resource path, empty for a live object
    ObjectRef object;  // the template's root (hidden, inactive) or the live object
    explicit operator bool() const { return bool(object); }
    GameObject* get() const { return object.get(); }
};

// A resource by path below assets/resources, without its extension ("sounds/Coin").
struct AssetPath {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetPath&) const = default;
};

// While a hierarchy is copied: each original object and its copy, so that references
// inside the copied hierarchy can point to the copies.
struct RemapTable {
    // (original, copy) in the order the objects were copied, parents before children.
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    void add(const GameObject* original, GameObject* copy) { pairs.emplace_back(original, copy); }
    // Once every object is copied: makes remap() a binary search.
    void seal();
    // The copy of `o` when it is inside the copied hierarchy, else `o` itself.
    GameObject* remap(GameObject* o) const;

private:
    std::vector<std::pair<const GameObject*, GameObject*>> bySource;
};

// Where a component sits among its object's components, and the component at that place:
// how a copied reference finds the copy of the component it pointed to.
size_t componentIndex(const Component* c);
Component* componentAt(GameObject* o, size_t index);

struct FieldDesc {
    std::string name;
    std::string typeName;
    Callback<void(const Component&, Json& out)> save;
    Callback<void(Component&, const Json&, LoadContext&)> load;
    Callback<void(Component& dst, const Component& src, const RemapTable&)> copy;
};

// A named operation of a component type, callable from buttons; `arg` is the button's
// argument, or null when it gives none.
struct ActionDesc {
    std::string name;
    Callback<void(Component&, const int* arg)> call;
};

// A type's actions by name, in name order.
class ActionTable {
public:
    // Adds the action, or replaces the one of that name.
    void set(const std::string& name, Callback<void(Component&, const int*)> call);
    const ActionDesc* find(std::string_view name) const;
    size_t count(std::string_view name) const { return find(name) ? 1 : 0; }

private:
    std::vector<ActionDesc> byName_;
};

class ComponentType {
public:
    std::string name;
    int id = -1;  // registration order: small numbers that index tables per type
    // Which steps the type overrides: only those components are visited in each phase.
    bool hasFrame = true, hasPhysicsStep = true, hasLateFrame = true;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::vector<FieldDesc> fields;
    ActionTable actions;
    // Templates the type copies by resource path during play (a coin, an effect): a file
    // with such a component loads them with itself, and refuses to load if one is broken.
    std::vector<std::string> playTemplates;

    const FieldDesc* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    // Calls a registered operation by name, with the argument `arg` points to (none when
    // null); false when there is no such operation.
    bool invoke(Component& c, std::string_view action, const int* arg = nullptr) const;

    template <class T>
    static const ComponentType& of() {
        if (!slot<T>())
            throw std::logic_error(std::string("component type not registered: ") + T::kTypeName);
        return *slot<T>();
    }
    template <class T>
    static const ComponentType*& slot() {
        static const ComponentType* s = nullptr;
        return s;
    }
};

class ComponentRegistry {
public:
    ComponentRegistry();
    ~ComponentRegistry();
    // Registers T with the fields its describe() lists (defined in platform/data/fields.hpp).
    template <class T>
    void add();
    const ComponentType* find(std::string_view name) const;
    std::vector<std::string> names() const;  // in name order

private:
    // Keeps the type under its name, replacing one registered before under the same name.
    void insert(std::unique_ptr<ComponentType> t);
    struct Table;  // by name (fields.cpp)
    std::unique_ptr<Table> byName_;
    int nextId_ = 0;
};

// The process-wide registry; filled once at start-up by the program's assembly.
ComponentRegistry& registry();

}  // namespace chomp
