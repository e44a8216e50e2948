/*
 * Turns a carousel's focus settings into a JSON object and back. Loading visits just the keys that
 * are present, so one left out keeps the value v already held; a misspelt one is reported through
 * the load context.
 */
#include "frontend/focus_scale.hpp"

#include "platform/data/json.hpp"

namespace chomp {

void FieldCodec<FocusScale>::save(const FocusScale& v, Json& out) {
    out = Json{{"enabled", v.enabled},
               {"scaleNormal", v.scaleNormal},
               {"scaleTo", v.scaleTo},
               {"time", v.time}};
}

void FieldCodec<FocusScale>::load(FocusScale& v, const Json& j, LoadContext& c) {
    // The message spells out the four accepted keys; a new field needs its name here, in save and
    // below.
    if (!j.is_object()) c.fail("expected {\"enabled\", \"scaleNormal\", \"scaleTo\", \"time\"}");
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

}  // namespace chomp
