#pragma once
// The engine's maps and sets, kept out of engine.hpp: only the files that define the
// engine's members (engine.cpp, places.cpp, data/scene_loader.cpp) include this header.
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"

namespace chomp {

// The active objects of one tag in creation order. A sorted array rather than a tree: a
// scene's objects arrive in creation order (appends) and leave in bulk, and leaving only
// blanks an entry until blanks are half the array.
struct Engine::TagList {
    std::vector<std::pair<uint64_t, GameObject*>> items;
    size_t blanks = 0;
    size_t lastRemoved = 0;          // objects leave in creation order: the next is often after it
    Places::Grid* places = nullptr;  // once a search round a point has asked
    void add(uint64_t seq, GameObject* o);
    void remove(uint64_t seq);
    size_t size() const { return items.size() - blanks; }
};

// A scene file kept parsed while its file is unchanged.
struct Engine::SceneDoc {
    std::pair<int64_t, uintmax_t> stamp;
    std::shared_ptr<const Json> doc;
};

struct Engine::Impl {
    std::set<std::string> flags_;
    std::unordered_map<std::type_index, EngineSystem*> systemsByType_;
    std::unordered_map<std::string, TagList> tagIndex_;
    std::unordered_map<std::string, TemplateRef> templates_;
    std::unordered_set<std::string> failedTemplates_;  // by tryLoadTemplate
    // Whether each file resourceFile tried is there, since the last scene load began: a scene
    // asks for the same few resources hundreds of times, and a browser's file system answers
    // slowly.
    std::unordered_map<std::string, bool> resourceFiles_;
    std::unordered_map<const ComponentType*, CompList> byType_;
    std::unordered_map<std::string, SceneDoc> sceneDocs_;
    std::optional<std::string> pendingScene_;
};

}  // namespace chomp
