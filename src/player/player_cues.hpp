#pragma once
// What the player hears and sees of its own match beyond the score: a fanfare at each level,
// a crunch at each eat (higher for small food, deeper for big), a yelp, a red flash at the
// screen's edges, a shudder of the camera and on a phone a short vibration at each hit, an
// explosion when a bomb ends its match, the saved coin total on the HUD as it rises, and a
// ring under every rival: red when it can eat the player, green when the player can eat it,
// none when they are of one level.
//
// Sits on the player's creature beside Player. Each rival template has a child
// "ThreatRing" (off in the template) with a MeshRenderer.
#include <utility>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/data/fields.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

class PlayerCues : public Component {
    CHOMP_COMPONENT(PlayerCues, "PlayerCues")
public:
    ComponentRef<AudioSource> levelUpSound;
    ComponentRef<AudioSource> hurtSound;
    ComponentRef<AudioSource> eatSound;  // its clip is picked per eat from eatClips
    // The eat sound from the smallest food to the biggest: an eat of an object of level L
    // plays entry min(L, size - 1).
    std::vector<AssetPath> eatClips;
    ComponentRef<Image> hitFlash;  // a full-screen picture, clear until a hit
    ComponentRef<Text> coinText;  // the HUD's coin label
    TemplateRef bombEffect;       // where a bomb went off (a bomb goes only then)
    Color canEatYou{1.0f, 0.19f, 0.16f, 0.7f};
    Color youCanEat{0.25f, 1.0f, 0.35f, 0.6f};
    // How the match went, for tuning: game seconds played, and of those with a rival on
    // screen (a portrait phone's view of the game camera).
    float secondsPlayed = 0;
    float secondsRivalInView = 0;
    int rivalSightings = 0;  // times a rival came on screen after none was
    int hitsTaken = 0;       // times the health went down

    static void describe(TypeBuilder<PlayerCues>& t);

    void onSetUp() override;
    void onFrame() override;

    static constexpr double kRingsEvery = 0.1;   // game seconds between ring updates
    static constexpr double kCoinsEvery = 0.25;  // game seconds between reads of the store
    static constexpr double kHurtGap = 0.3;      // the yelp plays at most this often
    static constexpr float kFlashSeconds = 0.45f;  // a hit's flash fades out over this
    static constexpr float kFlashPeak = 0.65f;
    static constexpr float kShakeSeconds = 0.3f;
    static constexpr int kHitBuzzMs = 40;        // a phone's vibration at a hit
    static constexpr int kDeathBuzzMs = 250;     // and at the player's death

    // A short vibration where the phone has one, unless the sound is switched off.
    static void buzz(Engine& e, int ms);

private:
    // Rings under the rivals; true when one of them is on screen.
    bool updateRings(int level);
    void onHit();
    void onEat(int objectLevel);
    int lastLevel_ = 0;
    float lastHP_ = 0;
    int lastScore_ = 0;
    float flashLeft_ = 0;
    std::vector<AudioClipPtr> eatClips_;
    std::vector<std::pair<ObjectRef, Vec3>> bombs_;  // the scene's bombs and where they stand
    int shownCoins_ = -1;
    double nextRings_ = 0;
    double nextCoins_ = 0;
    double hurtUntil_ = 0;
    bool rivalSeen_ = false;
};

}  // namespace chomp
