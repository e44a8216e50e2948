#pragma once
// Makes a UI text float up and fade: the score pop-up template carries it, so every copy
// rises from where it appears and fades before it is removed. A burst of eats makes one
// figure, not a heap: a pop-up of "+N" that appears within mergeWindow seconds of another
// still showing takes over its amount and the other one goes out of sight (each copy still
// lives as long as its maker keeps it).
#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

class RisingText : public Component {
    CHOMP_COMPONENT(RisingText, "TextRise")
public:
    float speed = 160;       // reference pixels per second
    float fadeStart = 0.9f;  // seconds before the text starts to fade
    float fadeTime = 1.0f;   // seconds the fade takes
    float popScale = 1.4f;   // the text appears this much larger and settles at once
    float spread = 110;      // sideways step between pop-ups shown together, reference pixels
    float mergeWindow = 0.35f;  // seconds; 0 never merges

    static void describe(TypeBuilder<RisingText>& t);

    void onSwitchOn() override;
    void onFrame() override;

    bool merged() const { return merged_; }

private:
    void mergeIntoThis();
    float age_ = 0;
    bool merged_ = false;   // its amount went into a younger pop-up: drawn no more
    bool checked_ = false;  // looked for one to merge with, on its first frame
    float alpha_ = 1;
    float outlineAlpha_ = 1;
    Vec3 scale_{1};
    bool started_ = false;
};

}  // namespace chomp
