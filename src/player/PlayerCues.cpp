/*
 * Turns changes in the player's state into sounds, a bomb effect, coin text and rings on rivals.
 * Set-up stores level, health and the end flag; each frame compares them with the current values,
 * fires a cue on a difference and stores them again. Rings and coins run on their own timers.
 */
#include "player/PlayerCues.hpp"

#include "match/gameManage.hpp"
#include "platform/store/store.hpp"
#include "player/playerControl.hpp"
#include "rivals/enemy.hpp"

namespace chomp {

void PlayerCues::describe(TypeBuilder<PlayerCues>& t) {
    t.field("levelUpSound", &PlayerCues::levelUpSound)
        .field("hurtSound", &PlayerCues::hurtSound)
        .field("coinText", &PlayerCues::coinText)
        .field("bombEffect", &PlayerCues::bombEffect)
        .field("canEatYou", &PlayerCues::canEatYou)
        .field("youCanEat", &PlayerCues::youCanEat);
}

// Seeds the remembered values, so the first frame sees no false level-up, hit or match end.
void PlayerCues::onSetUp() {
    if (auto* p = gameObject().getComponent<playerControl>()) {
        lastLevel_ = p->scoreLevel;
        lastHP_ = p->currentHP;
        ended_ = p->gameOverDO;
    }
}

void PlayerCues::onFrame() {
    auto* p = gameObject().getComponent<playerControl>();
    if (!p) return;
    const double now = time().time;

    if (p->scoreLevel > lastLevel_)
        if (AudioSource* s = levelUpSound.get()) s->play();
    lastLevel_ = p->scoreLevel;

    // A hit within the gap after the last hurt sound stays silent, and since lastHP_ moves on
    // regardless, it is not played late. The blow that takes health to zero makes no hurt sound.
    if (p->currentHP < lastHP_ && p->currentHP > 0 && now >= hurtUntil_) {
        if (AudioSource* s = hurtSound.get()) s->play();
        hurtUntil_ = now + kHurtGap;
    }
    lastHP_ = p->currentHP;

    // A match ended by the player's end flag alone, with no death on record, was a bomb.
    if (p->gameOverDO && !ended_) {
        // The flag's rise is seen in one frame only, so the match's end reason must be set by
        // then.
        GameObject* m = engine().findWithTag("gameManage");
        auto* match = m ? m->getComponent<gameManage>() : nullptr;
        bool died = match && match->currentTYPEGAMEOVER == TYPEGAMEOVER::DIE;
        bool clock = match && match->currentTYPEGAMEOVER == TYPEGAMEOVER::ENDTIME;
        if (!died && !clock && bombEffect)
            engine().instantiate(bombEffect, gameObject().position(), identityQuat());
    }
    ended_ = p->gameOverDO;

    if (now >= nextRings_) {
        nextRings_ = now + kRingsEvery;
        updateRings(p->scoreLevel);
    }

    if (coinText && now >= nextCoins_) {
        nextCoins_ = now + kCoinsEvery;
        int coins = store().getInt("CoinGame", 0);
        if (coins != shownCoins_) {
            coinText->text = std::to_string(coins);
            shownCoins_ = coins;
        }
    }
}

void PlayerCues::updateRings(int level) {
    for (GameObject* r : engine().findAllWithTag("enemy")) {
        auto* rival = r->getComponent<enemy>();
        GameObject* ring = r->findChild("ThreatRing");
        if (!rival || !ring) continue;
        // With the player at level 3, a level 4 rival shows canEatYou, a level 2 one youCanEat, a
        // level 3 one no ring.
        bool show = rival->scoreLevel != level;
        if (ring->activeSelf() != show) ring->setActive(show);
        if (!show) continue;
        if (auto* mesh = ring->getComponent<MeshRenderer>())
            mesh->color = rival->scoreLevel > level ? canEatYou : youCanEat;
    }
}

}  // namespace chomp
