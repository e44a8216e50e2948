#include "platform/core/places.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "platform/core/engine_access.hpp"
#include "platform/core/engine_impl.hpp"

namespace chomp {

struct Places::Entry {
    GameObject* obj = nullptr;  // none: the slot's object is in no grid
    uint64_t seq = 0;
    Grid* grid = nullptr;
    int64_t cell = kUnplaced;
    uint32_t at = 0;  // in its cell's list
};

struct Places::Grid {
    std::unordered_map<int64_t, List> cells;  // only cells that hold something
    List far;
    // The cells ever used since the grid was last empty (searches look no further).
    int64_t minX = 0, maxX = -1, minZ = 0, maxZ = -1;
};

namespace {

constexpr int64_t key(int64_t x, int64_t z) {
    return int64_t(uint64_t(x) << 32 | uint32_t(int32_t(z)));
}
constexpr int64_t keyX(int64_t k) {
    return k >> 32;
}
constexpr int64_t keyZ(int64_t k) {
    return int32_t(uint32_t(uint64_t(k)));
}
bool onGrid(double v) {
    return std::fabs(v) <= Places::kFarLimit;  // false for a NaN too
}
// The cell's column or row: exact, as the cell size is a power of two and floats fit doubles.
int64_t cellOf(double v) {
    return int64_t(std::floor(v / Places::kCell));
}

}  // namespace

Places::Places() = default;
Places::~Places() = default;

Places::Grid* Places::newGrid() {
    grids_.push_back(std::make_unique<Grid>());
    return grids_.back().get();
}

Places::Entry* Places::entryOf(GameObject* o) {
    uint32_t slot = EngineAccess::slotOf(*o);
    if (slot >= entries_.size()) return nullptr;
    Entry& e = entries_[slot];
    return e.obj == o && e.seq == o->creationSeq() ? &e : nullptr;
}

void Places::add(Grid& g, GameObject* o) {
    if (entryOf(o)) return;
    uint32_t slot = EngineAccess::slotOf(*o);
    if (slot >= entries_.size()) entries_.resize(std::max<size_t>(slot + 1, entries_.size() * 2));
    entries_[slot] = Entry{o, o->creationSeq(), &g};
    ++members_;
    joined_.push_back(ObjectRef(o));
    EngineAccess::watchMoves(*o, EngineAccess::kWatchPlaces, true);
}

void Places::remove(GameObject* o) {
    Entry* e = entryOf(o);
    if (!e) return;
    if (e->cell != kUnplaced) takeOut(*e);
    *e = Entry{};
    --members_;
    EngineAccess::watchMoves(*o, EngineAccess::kWatchPlaces, false);
}

void Places::refresh(const std::vector<ObjectRef>& moved) {
    auto update = [&](const ObjectRef& r) {
        if (GameObject* o = r.get())
            if (Entry* e = entryOf(o)) place(*e);
    };
    for (const ObjectRef& r : joined_) update(r);
    joined_.clear();
    for (const ObjectRef& r : moved) update(r);
}

void Places::place(Entry& e) {
    Vec3 p = e.obj->position();
    int64_t cell = onGrid(p.x) && onGrid(p.z) ? key(cellOf(p.x), cellOf(p.z)) : kFar;
    if (cell == e.cell) return;
    if (e.cell != kUnplaced) takeOut(e);
    putIn(e, cell);
}

const Places::List* Places::listOf(const Grid& g, int64_t cell) const {
    if (cell == kFar) return &g.far;
    auto it = g.cells.find(cell);
    return it == g.cells.end() ? nullptr : &it->second;
}

Places::List* Places::listOf(Grid& g, int64_t cell) {
    return const_cast<List*>(std::as_const(*this).listOf(std::as_const(g), cell));
}

void Places::putIn(Entry& e, int64_t cell) {
    Grid& g = *e.grid;
    List& l = cell == kFar ? g.far : g.cells[cell];
    if (cell != kFar) {
        int64_t x = keyX(cell), z = keyZ(cell);
        if (g.minX > g.maxX) {
            g.minX = g.maxX = x;
            g.minZ = g.maxZ = z;
        }
        g.minX = std::min(g.minX, x);
        g.maxX = std::max(g.maxX, x);
        g.minZ = std::min(g.minZ, z);
        g.maxZ = std::max(g.maxZ, z);
    }
    e.cell = cell;
    e.at = uint32_t(l.size());
    l.push_back({e.seq, e.obj, EngineAccess::slotOf(*e.obj)});
}

void Places::takeOut(Entry& e) {
    Grid& g = *e.grid;
    List& l = *listOf(g, e.cell);
    l[e.at] = l.back();
    entries_[l[e.at].slot].at = e.at;
    l.pop_back();
    if (l.empty() && e.cell != kFar) {
        g.cells.erase(e.cell);
        if (g.cells.empty()) g.minX = 0, g.maxX = -1, g.minZ = 0, g.maxZ = -1;
    }
    e.cell = kUnplaced;
}

template <class F>
void Places::forEachItem(const Grid& g, F&& f) const {
    for (auto& [cell, l] : g.cells)
        for (const Item& it : l) f(it);
    for (const Item& it : g.far) f(it);
}

void Places::near(const Grid& g, Vec3 centre, float radius, std::vector<GameObject*>& out) const {
    std::vector<Item> found;
    auto take = [&](const Item& it) { found.push_back(it); };
    double r = std::fabs(double(radius));
    if (!onGrid(centre.x) || !onGrid(centre.z) || !(r <= kFarLimit)) {
        forEachItem(g, take);
    } else {
        // One cell more on every side than the circle reaches: the caller's float test of the
        // distance may let in what lies a rounding error outside.
        int64_t x0 = std::max(g.minX, cellOf(centre.x - r) - 1);
        int64_t x1 = std::min(g.maxX, cellOf(centre.x + r) + 1);
        int64_t z0 = std::max(g.minZ, cellOf(centre.z - r) - 1);
        int64_t z1 = std::min(g.maxZ, cellOf(centre.z + r) + 1);
        if (x0 <= x1 && z0 <= z1) {
            if (uint64_t(x1 - x0 + 1) * uint64_t(z1 - z0 + 1) > g.cells.size()) {
                for (auto& [cell, l] : g.cells)
                    if (keyX(cell) >= x0 && keyX(cell) <= x1 && keyZ(cell) >= z0 &&
                        keyZ(cell) <= z1)
                        for (const Item& it : l) take(it);
            } else {
                for (int64_t x = x0; x <= x1; ++x)
                    for (int64_t z = z0; z <= z1; ++z)
                        if (const List* l = listOf(g, key(x, z)))
                            for (const Item& it : *l) take(it);
            }
        }
        for (const Item& it : g.far) take(it);
    }
    std::sort(found.begin(), found.end(),
              [](const Item& a, const Item& b) { return a.seq < b.seq; });
    out.reserve(out.size() + found.size());
    for (const Item& it : found) out.push_back(it.obj);
}

GameObject* Places::nearest(const Grid& g, Vec3 from, FunctionRef<bool(GameObject&)> accept) const {
    // The scan this stands for takes, in creation order, each accepted object strictly nearer
    // than the best so far: the least distance wins, and of equal ones the first created.
    GameObject* best = nullptr;
    uint64_t bestSeq = 0;
    float bestD2 = std::numeric_limits<float>::infinity();
    auto consider = [&](const Item& it) {
        float d2 = sqrLength(it.obj->position() - from);
        if (!(d2 < std::numeric_limits<float>::infinity())) return;  // NaN or infinite
        if (best && !(d2 < bestD2 || (d2 == bestD2 && it.seq < bestSeq))) return;
        if (!accept(*it.obj)) return;
        best = it.obj;
        bestSeq = it.seq;
        bestD2 = d2;
    };
    if (!onGrid(from.x) || !onGrid(from.z)) {
        forEachItem(g, consider);
        return best;
    }
    for (const Item& it : g.far) consider(it);
    if (g.cells.empty()) return best;

    // Rings of cells round the searcher's: ring k holds the cells k columns or rows away.
    int64_t qx = cellOf(from.x), qz = cellOf(from.z);
    int64_t first = std::max({int64_t(0), g.minX - qx, qx - g.maxX, g.minZ - qz, qz - g.maxZ});
    int64_t last = std::max({qx - g.minX, g.maxX - qx, qz - g.minZ, g.maxZ - qz});
    auto visit = [&](int64_t x, int64_t z) {
        if (x < g.minX || x > g.maxX || z < g.minZ || z > g.maxZ) return;
        if (const List* l = listOf(g, key(x, z)))
            for (const Item& it : *l) consider(it);
    };
    for (int64_t k = first; k <= last; ++k) {
        if (best && k > 0) {
            // Everything in ring k and beyond is at least this far on the ground; a float
            // squared distance errs by a few parts in ten million, far less than the margin.
            double lx = std::min((qx + k) * kCell - from.x, from.x - (qx - k + 1) * kCell);
            double lz = std::min((qz + k) * kCell - from.z, from.z - (qz - k + 1) * kCell);
            double least = std::min(lx, lz);
            if (least > 1e-3 && least * least * (1 - 1e-5) > double(bestD2)) break;
        }
        if (k > 0 && uint64_t(8 * k) > g.cells.size()) {
            // The rings left have more cells than the grid uses: look at the used ones.
            for (auto& [cell, l] : g.cells)
                if (std::max(std::llabs(keyX(cell) - qx), std::llabs(keyZ(cell) - qz)) >= k)
                    for (const Item& it : l) consider(it);
            break;
        }
        if (k == 0) {
            visit(qx, qz);
            continue;
        }
        for (int64_t x = qx - k; x <= qx + k; ++x) {
            visit(x, qz - k);
            visit(x, qz + k);
        }
        for (int64_t z = qz - k + 1; z <= qz + k - 1; ++z) {
            visit(qx - k, z);
            visit(qx + k, z);
        }
    }
    return best;
}

// ---- The engine's part: which tags have places, and when they are brought up to date ----

void Engine::joinPlaces(Places::Grid& g, GameObject* obj) {
    places_.add(g, obj);
    // Scenes that load again and again with no search in between: keep the notes few.
    if (places_.backlogged(EngineAccess::movesWaiting(*this, EngineAccess::kWatchPlaces)))
        places_.refresh(EngineAccess::takeMoved(*this, EngineAccess::kWatchPlaces));
}

Places::Grid* Engine::placesOf(const std::string& tag) {
    TagList& l = impl_->tagIndex_[tag];
    if (!l.places) {
        l.places = places_.newGrid();
        for (auto& [seq, o] : l.items)
            if (o) places_.add(*l.places, o);
    }
    places_.refresh(EngineAccess::takeMoved(*this, EngineAccess::kWatchPlaces));
    return l.places;
}

std::vector<GameObject*> Engine::findWithTagNear(const std::string& tag, Vec3 centre,
                                                 float radius) {
    std::vector<GameObject*> out;
    places_.near(*placesOf(tag), centre, radius, out);
    return out;
}

GameObject* Engine::findNearestWithTag(const std::string& tag, Vec3 from,
                                       FunctionRef<bool(GameObject&)> accept) {
    return places_.nearest(*placesOf(tag), from, accept);
}

}  // namespace chomp
