#pragma once
#include "platform/data/fields.hpp"

namespace chomp {

// How a carousel draws its page in focus: the other pages at scaleNormal, the focused one
// at scaleTo, rescaled over `time` seconds when the page changes.
struct FocusScale {
    bool enabled = false;
    float scaleNormal = 1;
    float scaleTo = 1.2f;
    float time = 0.3f;
};

// {"enabled": true, "scaleNormal": 0.9, "scaleTo": 1, "time": 0.3}, every key optional.
template <>
struct FieldCodec<FocusScale> {
    static const char* name() { return "ScaleItem"; }
    static void save(const FocusScale& v, Json& out);
    static void load(FocusScale& v, const Json& j, LoadContext& c);
    static void copy(FocusScale& d, const FocusScale& s, const RemapTable&) { d = s; }
};

}  // namespace chomp
