#pragma once
#include "platform/data/fields.hpp"

namespace chomp {

// How a carousel draws its page in focus: the other pages at scaleNormal, the focused one
// at scaleTo, rescaled over `time` seconds when the page changes.
struct ScaleItem {
    bool enabled = false;
    float scaleNormal = 1;
    float scaleTo = 1.2f;
    float time = 0.3f;
};

// {"enabled": true, "scaleNormal": 0.9, "scaleTo": 1, "time": 0.3}, every key optional.
template <>
struct FieldCodec<ScaleItem> {
    static const char* name() { return "ScaleItem"; }
    static Json save(const ScaleItem& v) {
        return Json{{"enabled", v.enabled},
                    {"scaleNormal", v.scaleNormal},
                    {"scaleTo", v.scaleTo},
                    {"time", v.time}};
    }
    static void load(ScaleItem& v, const Json& j, LoadContext& c) {
        if (!j.is_object())
            c.fail("expected {\"enabled\", \"scaleNormal\", \"scaleTo\", \"time\"}");
        for (auto& [k, x] : j.items()) {
            if (k == "enabled")
                FieldCodec<bool>::load(v.enabled, x, c);
            else if (k == "scaleNormal")
                FieldCodec<float>::load(v.scaleNormal, x, c);
            else if (k == "scaleTo")
                FieldCodec<float>::load(v.scaleTo, x, c);
            else if (k == "time")
                FieldCodec<float>::load(v.time, x, c);
            else
                c.fail("unknown key \"" + k + "\" of ScaleItem");
        }
    }
    static void copy(ScaleItem& d, const ScaleItem& s, const RemapTable&) { d = s; }
};

}  // namespace chomp
