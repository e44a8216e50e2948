#pragma once
// Where the active objects of a tag stand, for searches that care only about what is near a
// point (Engine::findWithTagNear, Engine::findNearestWithTag). The engine starts keeping one
// for a tag when a search first asks about that tag, and from then on hears from its tag
// index when an object joins or leaves the tag's active set.
//
// The ground (x, z) is cut into square cells; each object sits in the cell of its world
// position. Objects that joined or moved are placed anew only when a search asks, so a move
// costs a note on the engine's moved list and nothing more. An object whose position is not a
// number, is infinite or lies further than kFarLimit out on the ground sits in a list that
// every search looks through, so that such places are found exactly as a look at every object
// would find them.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/callback.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace chomp {

class Places {
public:
    // A city's edible objects stand within some 200 units, about eleven to a used cell of
    // this size, and a search round a creature looks at a few cells. A power of two, so that
    // which cell a float position falls in is worked out exactly.
    static constexpr double kCell = 32.0;
    static constexpr double kFarLimit = 1e6;

    struct Grid;  // the places of one tag's active objects

    Places();
    ~Places();
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;

    // A new, empty set of places; it lives as long as this.
    Grid* newGrid();
    // `o` joined the grid's set, or left the set it was in.
    void add(Grid& g, GameObject* o);
    void remove(GameObject* o);
    // Places anew the objects that joined or moved (`moved`: the engine's list of watched
    // objects whose world transform changed) since the last search.
    void refresh(const std::vector<ObjectRef>& moved);
    // Whether the notes waiting for the next search (with `moved` more on the engine's list)
    // are so many against the objects kept that they should be worked off without one.
    bool backlogged(size_t moved) const { return joined_.size() + moved > 2 * members_ + 4096; }

    // Appends to `out`, in creation order, every object of the grid whose ground distance from
    // `centre` (x and z only) is below |radius|, and perhaps some a little further: callers
    // that need the exact circle test the distance themselves.
    void near(const Grid& g, Vec3 centre, float radius, std::vector<GameObject*>& out) const;
    // The object of the grid nearest to `from` by the float squared distance
    // sqrLength(o.position() - from) that `accept` takes; of equally near ones the first
    // created; one at a distance that is not a number or is infinite never. nullptr when there
    // is none. `accept` must only look: it is asked about some of the objects, in no set order.
    GameObject* nearest(const Grid& g, Vec3 from, FunctionRef<bool(GameObject&)> accept) const;

private:
    struct Entry;
    struct Item {
        uint64_t seq;
        GameObject* obj;
        uint32_t slot;  // the object's, where its entry is
    };
    using List = std::vector<Item>;
    static constexpr int64_t kUnplaced = INT64_MIN, kFar = INT64_MIN + 1;

    void place(Entry& e);
    void putIn(Entry& e, int64_t cell);
    void takeOut(Entry& e);
    List* listOf(Grid& g, int64_t cell);
    const List* listOf(const Grid& g, int64_t cell) const;
    template <class F>
    void forEachItem(const Grid& g, F&& f) const;

    std::vector<std::unique_ptr<Grid>> grids_;
    Entry* entryOf(GameObject* o);
    std::vector<Entry> entries_;     // by the objects' slots
    std::vector<ObjectRef> joined_;  // not placed yet
    size_t members_ = 0;
};

}  // namespace chomp
