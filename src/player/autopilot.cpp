/*
 * Steers a creature by summing a unit pull toward a target and weighted pushes away from dangers.
 * heading() runs the show: it drops a stale target, calls retarget() when a search is due, then
 * blends the forces. retarget() picks the cheapest target in sight and records the gunmen's
 * positions, which heading() keeps using until the next search. setUp() has to come first, since
 * it alone gathers the bombs both of them avoid.
 */
#include "player/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arena/edible.hpp"
#include "game/eater.hpp"
#include "platform/core/portable_math.hpp"
#include "player/player.hpp"

namespace chomp {

static Vec3 ground(Vec3 p) {
    return {p.x, 0.0f, p.z};
}

static bool isGunman(const GameObject& o) {
    return o.name().find("GunEnemy") != std::string::npos ||
           o.name().find("LoCotEnemy") != std::string::npos;
}

// How close a mouth of this size comes to touching a bomb, from the creature's centre.
static float bombReach(float size) {
    // A creature of size 1.6 reaches 0.8 + 0.68 * 1.6 = 1.888 from its centre; callers add
    // kBombMargin, so it keeps about 4.9 away.
    constexpr float kBombRadius = 0.8f, kMouthAhead = 0.68f;  // the bomb's shape; the mouth
    return kBombRadius + kMouthAhead * size;
}

static void collectBombs(GameObject* o, std::vector<ObjectRef>& out) {
    if (o->getComponent("BoomControl")) out.push_back(o);
    for (GameObject* c : o->children()) collectBombs(c, out);
}

// Set careless before this call: it leaves the list empty, and that alone is what makes the later
// bomb checks pass.
void PlayerAutopilot::setUp(Engine& e) {
    bombs_.clear();
    if (careless) return;
    for (GameObject* root : e.roots()) collectBombs(root, bombs_);
}

float PlayerAutopilot::sight(float size) {
    constexpr float kStartSize = 1.6f, kBackOff = 0.6f;  // as the camera follows
    // Sizes up to 1.6 see 16 units; at 3.2 the factor is 2 to the power 0.6, about 1.52, giving
    // roughly 24.
    return kSight * portable::pow(std::max(size, kStartSize) / kStartSize, kBackOff);
}

bool PlayerAutopilot::skipped(const GameObject* o, double now) const {
    for (auto& s : skips_)
        if (s.obj.get() == o && s.until > now) return true;
    return false;
}

void PlayerAutopilot::retarget(Engine& e, GameObject& self, const Player& control) {
    double now = e.time().time;
    nextSearch_ = now + kRetargetEvery;
    // Drops skips that have lapsed or whose object is gone, so the list stays short.
    std::erase_if(skips_, [&](const Skip& s) { return !s.obj || s.until <= now; });

    Vec3 me = ground(self.position());
    float mySize = self.localScale().x;
    int myLevel = control.scoreLevel;

    // Bigger rivals: food next to them is not worth the trip.
    std::vector<GameObject*> rivals = e.findAllWithTag("enemy");
    const float seen = sight(mySize);
    auto inSight = [&](Vec3 at) { return sqrLength(at - me) < seen * seen; };
    auto nearDanger = [&](Vec3 at) {
        if (careless) return false;
        for (GameObject* r : rivals) {
            if (!inSight(ground(r->position()))) continue;
            Eater* rc = Eater::on(r);
            if (!rc || rc->level() <= myLevel) continue;
            // Half the danger range plus the rival's radius: food within 4 + 2 = 6 of a bigger
            // rival of scale 4 is passed over.
            float reach = kDangerRange * 0.5f + 0.5f * r->localScale().x;
            if (distance(ground(r->position()), at) < reach) return true;
        }
        return false;
    };

    // Gunmen it cannot eat yet: targets in their range are worth less, and the creature
    // keeps out of it on the way.
    // Only what may be in sight, still in creation order: the tests below pick from it.
    std::vector<GameObject*> objs = e.findWithTagNear("obj", me, seen);
    // Rebuilt at each search as plain positions, so no reference to a gunman is held. A careless
    // player leaves it empty, which switches off both the penalty here and the push in heading().
    guns_.clear();
    for (GameObject* o : objs) {
        auto* edible = o->getComponent<Edible>();
        if (!careless && edible && edible->objLevel > myLevel && isGunman(*o) &&
            o->activeInHierarchy() && inSight(ground(o->position())))
            guns_.push_back(ground(o->position()));
    }
    auto nearBomb = [&](Vec3 at) {
        for (auto& b : bombs_)
            if (GameObject* bomb = b.get();
                bomb && bomb->activeInHierarchy() &&
                distance(ground(bomb->position()), at) < bombReach(mySize) + kBombMargin)
                return true;
        return false;
    };
    auto underFire = [&](Vec3 at) {
        float n = 0;
        for (Vec3 g : guns_)
            if (sqrLength(g - at) < kGunRange * kGunRange) n += 1;
        return n;
    };

    GameObject* best = nullptr;
    float bestCost = std::numeric_limits<float>::infinity();
    auto consider = [&](GameObject* o, float bonus) {
        if (skipped(o, now)) return;
        Vec3 at = ground(o->position());
        if (!inSight(at)) return;
        float cost = glm::length(at - me) - bonus;
        // The penalty can only raise the cost, so a candidate that is no better already is dropped
        // before the costlier tests. An edible gunman 12 away costs 12 - 8 = 4 and beats food at
        // 5; that food under one gun costs 15. On a tie the earlier candidate stays.
        if (cost >= bestCost) return;
        cost += kGunPenalty * underFire(at);
        if (cost >= bestCost || nearDanger(at) || nearBomb(at)) return;
        best = o;
        bestCost = cost;
    };
    for (GameObject* o : objs) {
        auto* edible = o->getComponent<Edible>();
        if (edible && edible->objLevel <= myLevel) consider(o, isGunman(*o) ? kGunmanBonus : 0);
    }
    for (GameObject* r : rivals) {
        Eater* rc = Eater::on(r);
        // Same level never eats; a lower one is eaten once it lies inside our body.
        if (rc && rc->level() < myLevel && r->localScale().x < mySize) consider(r, 0);
    }

    // Finding the same target again must not restart targetSince_: searches come every quarter
    // second, so the give-up time would never run out. With no candidate left, the target is
    // cleared and heading() roams.
    if (!(ObjectRef(best) == target_)) {
        target_ = best;
        targetSince_ = now;
    }
}

Vec3 PlayerAutopilot::heading(Engine& e, GameObject& self, const Player& control) {
    double now = e.time().time;
    GameObject* t = target_.get();
    bool stale = !t || !t->activeInHierarchy() || (t->tag() != "obj" && t->tag() != "enemy");
    if (t && !stale && now - targetSince_ > kGiveUpAfter) {
        // Recorded before retarget() runs below, or the search could choose the same target
        // straight away.
        skips_.push_back({target_, now + kSkipFor});  // out of reach (too high, or stuck)
        stale = true;
    }
    if (stale || now >= nextSearch_) retarget(e, self, control);
    t = target_.get();

    Vec3 me = ground(self.position());
    float mySize = self.localScale().x;
    Vec3 seek(0);
    if (t) {
        Vec3 to = ground(t->position()) - me;
        // Normalizing a zero vector would give NaN, so a creature right on its target gets no
        // pull.
        if (sqrLength(to) > 1e-6f) seek = glm::normalize(to);
    } else {
        // Nothing in sight: roam the town, a new spot every few seconds or once reached.
        if (now >= nextWander_ || sqrLength(wander_ - me) < 16.0f) {
            // Drawn in a statement of its own: C++ leaves the evaluation order of call arguments
            // open, and two draws in one call could swap x and z between builds.
            float x = wanderDraws_.rangeFloat(-kRoam, kRoam);
            wander_ = Vec3(x, 0, wanderDraws_.rangeFloat(-kRoam, kRoam));
            nextWander_ = now + kWanderFor;
        }
        Vec3 to = wander_ - me;
        if (sqrLength(to) > 1e-6f) seek = glm::normalize(to);
    }

    Vec3 flee(0);
    auto pushAway = [&](Vec3 from, float range, float weight) {
        Vec3 away = me - from;
        float d = glm::length(away);
        if (d >= range) return;
        // Right on top of the danger there is no direction away, so a fixed one is used.
        Vec3 dir = d > 1e-4f ? away / d : Vec3(1, 0, 0);
        // The push grows linearly from 0 at the edge to the full weight at the centre. Against a
        // pull of length 1, a bomb (6) wins inside 5/6 of its range and a bigger rival (3) inside
        // 2/3, while a single gunman (1) can at most cancel it.
        flee += dir * (1.0f - d / range) * weight;
    };
    const float seen = sight(mySize);
    for (GameObject* r : e.findAllWithTag("enemy")) {
        Eater* rc = Eater::on(r);
        if (careless || !rc || rc->level() <= control.scoreLevel) continue;
        if (sqrLength(ground(r->position()) - me) > seen * seen) continue;
        float range = kDangerRange + 0.5f * (mySize + r->localScale().x);
        pushAway(ground(r->position()), range, 3.0f);
    }
    for (auto& b : bombs_)
        if (GameObject* bomb = b.get(); bomb && bomb->activeInHierarchy())
            pushAway(ground(bomb->position()), bombReach(mySize) + kBombMargin, 6.0f);
    for (Vec3 g : guns_) pushAway(g, kGunRange, 1.0f);

    Vec3 h = seek + flee;
    h.y = 0;
    float len = glm::length(h);
    // Only shortened, never stretched: where pull and pushes nearly cancel, the creature slows
    // down.
    return len > 1.0f ? h / len : h;
}

}  // namespace chomp
