/*
 * Turns changes in the player's state into sound, light and vibration. Player does not announce
 * its hits, eats or levels here; onFrame compares level, health and score with the values kept
 * from the frame before. Rings and the coin label run on slower timers of their own, and the ring
 * pass also reports whether a rival is on screen, which feeds the match statistics.
 */
#include "player/player_cues.hpp"

#include <algorithm>
#include <cmath>

#include "game/eater.hpp"
#include "game/progress.hpp"
#include "platform/app/web_page.hpp"
#include "platform/core/math_glm.hpp"
#include "platform/store/settings.hpp"
#include "platform/store/store.hpp"
#include "player/camera_follow.hpp"
#include "player/player.hpp"

namespace chomp {

static constexpr float kPortrait = 540.0f / 960.0f;  // the phone's aspect

void PlayerCues::describe(TypeBuilder<PlayerCues>& t) {
    t.field("levelUpSound", &PlayerCues::levelUpSound)
        .field("hurtSound", &PlayerCues::hurtSound)
        .field("eatSound", &PlayerCues::eatSound)
        .field("eatClips", &PlayerCues::eatClips)
        .field("hitFlash", &PlayerCues::hitFlash)
        .field("coinText", &PlayerCues::coinText)
        .field("bombEffect", &PlayerCues::bombEffect)
        .field("canEatYou", &PlayerCues::canEatYou)
        .field("youCanEat", &PlayerCues::youCanEat)
        .field("secondsPlayed", &PlayerCues::secondsPlayed)
        .field("secondsRivalInView", &PlayerCues::secondsRivalInView)
        .field("rivalSightings", &PlayerCues::rivalSightings)
        .field("hitsTaken", &PlayerCues::hitsTaken);
}

// Walks the whole tree below o. The position is stored with the reference because it is needed
// once the bomb itself no longer exists.
static void collectBombs(GameObject* o, std::vector<std::pair<ObjectRef, Vec3>>& out) {
    if (o->getComponent("BoomControl")) out.push_back({o->ref(), o->position()});
    for (GameObject* c : o->children()) collectBombs(c, out);
}

void PlayerCues::onSetUp() {
    // Starting from the player's own values keeps the first frame from taking a level or score it
    // began with for a gain.
    if (auto* p = gameObject().getComponent<Player>()) {
        lastLevel_ = p->scoreLevel;
        lastHP_ = p->currentHP;
        lastScore_ = p->score;
    }
    // Filled in the order of eatClips, one entry per path, so an object's level indexes both lists
    // alike.
    eatClips_.clear();
    if (auto* audio = engine().system<AudioSystem>())
        for (const AssetPath& clip : eatClips) eatClips_.push_back(audio->loadClip(clip.path));
    // Bombs are placed by the scene and never spawned, so one look finds them all.
    bombs_.clear();
    for (GameObject* root : engine().roots())
        if (root != engine().resourceRoot()) collectBombs(root, bombs_);
}

void PlayerCues::onFrame() {
    auto* p = gameObject().getComponent<Player>();
    if (!p) return;
    const double now = time().time;

    if (p->scoreLevel > lastLevel_)
        if (AudioSource* s = levelUpSound.get()) s->play();
    lastLevel_ = p->scoreLevel;

    if (p->currentHP < lastHP_) {
        ++hitsTaken;
        onHit();
    }
    if (p->score > lastScore_) onEat(p->objLevel);
    lastScore_ = p->score;
    // Fades in a straight line: with half of the 0.45 seconds left, alpha is 0.325. Unscaled time
    // lets the fade finish even when game time is slowed or stopped.
    if (flashLeft_ > 0) {
        flashLeft_ = std::max(0.0f, flashLeft_ - time().unscaledDeltaTime);
        if (Image* flash = hitFlash.get()) flash->color.a = kFlashPeak * flashLeft_ / kFlashSeconds;
    }
    // The yelp and the buzz share one gap, so rapid hits do not run together. A fatal hit is left
    // out, as Player::die has its own sound and longer buzz.
    if (p->currentHP < lastHP_ && p->currentHP > 0 && now >= hurtUntil_) {
        if (AudioSource* s = hurtSound.get()) s->play();
        buzz(engine(), kHitBuzzMs);
        hurtUntil_ = now + kHurtGap;
    }
    // Both health checks above need the old value, so it is replaced only after them.
    lastHP_ = p->currentHP;

    // A bomb goes only when it goes off: show it where it stood.
    std::erase_if(bombs_, [&](const std::pair<ObjectRef, Vec3>& b) {
        if (b.first.get()) return false;
        if (bombEffect) engine().instantiate(bombEffect, b.second, identityQuat());
        return true;
    });

    // Time is counted in whole ring steps, not frame times. Once the player is out, the rings go
    // on updating but the statistics stop.
    if (now >= nextRings_) {
        nextRings_ = now + kRingsEvery;
        bool seen = updateRings(p->scoreLevel);
        if (!p->gameOverDO) {
            secondsPlayed += float(kRingsEvery);
            if (seen) secondsRivalInView += float(kRingsEvery);
            if (seen && !rivalSeen_) ++rivalSightings;
            rivalSeen_ = seen;
        }
    }

    if (coinText && now >= nextCoins_) {
        nextCoins_ = now + kCoinsEvery;
        int coins = Progress(store()).coins();
        // shownCoins_ starts at -1, so a total of 0 is written the first time too.
        if (coins != shownCoins_) {
            coinText->text = std::to_string(coins);
            shownCoins_ = coins;
        }
    }
}

void PlayerCues::onHit() {
    // A new hit restarts the flash at full strength; hits do not add up.
    flashLeft_ = kFlashSeconds;
    if (Image* flash = hitFlash.get()) flash->color.a = kFlashPeak;
    if (GameObject* cam = engine().findWithTag("MainCamera"))
        if (auto* follow = cam->getComponent<CameraFollow>()) follow->shake(kShakeSeconds);
}

// Several eats in one frame make one crunch, of the last.
void PlayerCues::onEat(int objectLevel) {
    AudioSource* source = eatSound.get();
    if (!source || eatClips_.empty()) return;
    // With 4 clips, level 7 plays entry 3 and a negative level plays entry 0.
    size_t i = size_t(std::clamp(objectLevel, 0, int(eatClips_.size()) - 1));
    if (!eatClips_[i]) return;
    source->setClip(eatClips_[i]);
    source->play();
}

// Static, so Player::die can use it without a PlayerCues. With no Settings system the phone still
// vibrates.
void PlayerCues::buzz(Engine& e, int ms) {
    // The sound switch is the one for everything the phone makes felt or heard.
    if (auto* s = e.system<Settings>(); s && !s->soundOn()) return;
    webVibrate(ms);
}

bool PlayerCues::updateRings(int level) {
    GameObject* camObj = engine().findWithTag("MainCamera");
    auto* cam = camObj ? camObj->getComponent<Camera>() : nullptr;
    // The fixed aspect keeps the sighting figures independent of the window's shape. Without a
    // camera nothing counts as seen, but the rings are still updated.
    const Mat4 viewProj = cam ? cam->projection(kPortrait) * cam->view() : Mat4(1);
    bool seen = false;
    for (GameObject* r : engine().findAllWithTag("enemy")) {
        Eater* rival = Eater::on(r);
        if (cam && rival && !seen) {
            Vec4 c = viewProj * Vec4(r->position(), 1);
            // A point is in view when it lies ahead of the camera and x and y are within w: at w
            // 10, x 9 is in and x 11 is out. Only the rival's centre is tested.
            seen = c.w > 0 && std::fabs(c.x) < c.w && std::fabs(c.y) < c.w;
        }
        GameObject* ring = r->findChild("ThreatRing");
        if (!rival || !ring) continue;
        bool show = rival->level() != level;
        if (ring->activeSelf() != show) ring->setActive(show);
        if (!show) continue;
        if (auto* mesh = ring->getComponent<MeshRenderer>())
            mesh->color = rival->level() > level ? canEatYou : youCanEat;
    }
    return seen;
}

}  // namespace chomp
