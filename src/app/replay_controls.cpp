/*
 * Draws a strip of four playback buttons and a progress line over a running replay, and tells
 * which button a point falls on. The constructor builds the objects once; show() then only
 * rewrites their texts, and at() turns a point into a Press without acting on it. The objects
 * survive scene loads, so the destructor has to remove them.
 */
#include "app/replay_controls.hpp"

#include "platform/ui/layout.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

namespace {

constexpr auto node = createUiNode;

Text* label(GameObject* o, const std::string& s, float size) {
    auto* t = o->addComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->bold = true;
    t->outline = 3;
    return t;
}

}  // namespace

ReplayControls::ReplayControls(Engine& e) : e_(e) {
    GameObject* root = e.createObject("ReplayControls");
    root->setSurviveLoads(true);
    root->addComponent<Canvas>()->sortOrder = 29000;  // above the game, below an advert
    root_ = root;
    // Along the bottom, where the stick would be: the score, clock and board stay in sight.
    GameObject* bar = node(e, "Bar", root, {0, 0}, {1, 0}, {0, 90}, {0, 180});
    bar->addComponent<Image>()->color = Color{0, 0, 0, 0.55f};
    bar->getComponent<Image>()->raycastTarget = false;
    // The order must match the values of Press: at() casts the button's index straight to one.
    static const char* const kNames[] = {"Pause", "Fast", "Start", "Leave"};
    static const char* const kTexts[] = {"PAUSE", "2x", "\u23ee START", "\u2715 EXIT"};
    for (int i = 0; i < 4; ++i) {
        float x = 0.125f + 0.25f * float(i);
        GameObject* b = node(e, kNames[i], bar, {x, 0.5f}, {x, 0.5f}, {0, 10}, {240, 110});
        auto* img = b->addComponent<Image>();
        img->color = Color{0.16f, 0.5f, 0.73f, 0.9f};
        // Presses are found by at() from the rectangles, not by the UI's raycast.
        img->raycastTarget = false;
        label(b, kTexts[i], 44);
        if (i == 0) pauseLabel_ = b;
        if (i == 1) fastLabel_ = b;
        buttons_[i] = b;
    }
    progress_ = node(e, "Progress", bar, {0, 0}, {1, 0}, {0, 22}, {-40, 40});
    label(progress_.get(), "", 30)->color = Color{1, 1, 1, 0.85f};
}

ReplayControls::~ReplayControls() {
    if (root_) e_.destroy(root_);
}

std::optional<ReplayControls::Press> ReplayControls::at(Vec2 p) const {
    for (int i = 0; i < 4; ++i) {
        const GameObject* b = buttons_[i].get();
        if (!b) continue;
        Vec4 r = uilayout::xfOf(*b, uiScreenSize(e_)).screenRect();
        // Left and bottom edges count, right and top don't: with r.x 100 and r.z 240, x 100 hits
        // and 340 misses.
        if (p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w) return Press(i);
    }
    return std::nullopt;
}

void ReplayControls::show(bool paused, bool fast, uint32_t frame, uint32_t frames) {
    // Gives null when the object or its Text is gone, and that label is then skipped.
    auto text = [](const ObjectRef& o) -> Text* {
        GameObject* g = o.get();
        return g ? g->getComponent<Text>() : nullptr;
    };
    if (Text* t = text(pauseLabel_)) t->text = paused ? "\u25b6 PLAY" : "PAUSE";
    // Like the pause label, it names what a press changes to, not the current state.
    if (Text* t = text(fastLabel_)) t->text = fast ? "1x" : "2x";
    if (Text* t = text(progress_))
        t->text = title_ + "  frame " + std::to_string(frame) + " of " + std::to_string(frames) +
                  (frame >= frames ? ": the end" : "");
}

}  // namespace chomp
