#include "player/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arena/objScore.hpp"
#include "game/eater.hpp"
#include "player/playerControl.hpp"

namespace chomp {

static Vec3 ground(Vec3 p) {
    return {p.x, 0.0f, p.z};
}

static void collectBombs(GameObject* o, std::vector<ObjectRef>& out) {
    if (o->getComponent("BoomControl")) out.push_back(o);
    for (GameObject* c : o->children()) collectBombs(c, out);
}

void PlayerAutopilot::setUp(Engine& e) {
    bombs_.clear();
    for (GameObject* root : e.roots()) collectBombs(root, bombs_);
}

bool PlayerAutopilot::skipped(const GameObject* o, double now) const {
    for (auto& s : skips_)
        if (s.obj.get() == o && s.until > now) return true;
    return false;
}

void PlayerAutopilot::retarget(Engine& e, GameObject& self, const playerControl& control) {
    double now = e.time().time;
    nextSearch_ = now + kRetargetEvery;
    std::erase_if(skips_, [&](const Skip& s) { return !s.obj || s.until <= now; });

    Vec3 me = ground(self.position());
    float mySize = self.localScale().x;
    int myLevel = control.scoreLevel;

    // Bigger rivals: food next to them is not worth the trip.
    std::vector<GameObject*> rivals = e.findAllWithTag("enemy");
    auto nearDanger = [&](Vec3 at) {
        for (GameObject* r : rivals) {
            Eater* rc = Eater::on(r);
            if (!rc || rc->level() <= myLevel) continue;
            float reach = kDangerRange * 0.5f + 0.5f * r->localScale().x;
            if (distance(ground(r->position()), at) < reach) return true;
        }
        return false;
    };

    GameObject* best = nullptr;
    float bestD2 = std::numeric_limits<float>::infinity();
    auto consider = [&](GameObject* o) {
        if (skipped(o, now)) return;
        Vec3 at = ground(o->position());
        float d2 = sqrLength(at - me);
        if (d2 >= bestD2 || nearDanger(at)) return;
        best = o;
        bestD2 = d2;
    };
    for (GameObject* o : e.findAllWithTag("obj")) {
        auto* edible = o->getComponent<objScore>();
        if (edible && edible->objLevel <= myLevel) consider(o);
    }
    for (GameObject* r : rivals) {
        Eater* rc = Eater::on(r);
        // Same level never eats; a lower one is eaten once it lies inside our body.
        if (rc && rc->level() < myLevel && r->localScale().x < mySize) consider(r);
    }

    if (!(ObjectRef(best) == target_)) {
        target_ = best;
        targetSince_ = now;
    }
}

Vec3 PlayerAutopilot::heading(Engine& e, GameObject& self, const playerControl& control) {
    double now = e.time().time;
    GameObject* t = target_.get();
    bool stale = !t || !t->activeInHierarchy() || (t->tag() != "obj" && t->tag() != "enemy");
    if (t && !stale && now - targetSince_ > kGiveUpAfter) {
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
        if (sqrLength(to) > 1e-6f) seek = glm::normalize(to);
    } else if (sqrLength(me) > 25.0f) {
        seek = glm::normalize(-me) * 0.5f;  // nothing to eat: drift back to the middle
    }

    Vec3 flee(0);
    auto pushAway = [&](Vec3 from, float range, float weight) {
        Vec3 away = me - from;
        float d = glm::length(away);
        if (d >= range) return;
        Vec3 dir = d > 1e-4f ? away / d : Vec3(1, 0, 0);
        flee += dir * (1.0f - d / range) * weight;
    };
    for (GameObject* r : e.findAllWithTag("enemy")) {
        Eater* rc = Eater::on(r);
        if (!rc || rc->level() <= control.scoreLevel) continue;
        float range = kDangerRange + 0.5f * (mySize + r->localScale().x);
        pushAway(ground(r->position()), range, 3.0f);
    }
    for (auto& b : bombs_)
        if (GameObject* bomb = b.get(); bomb && bomb->activeInHierarchy())
            pushAway(ground(bomb->position()), 2.0f + 0.5f * mySize, 4.0f);

    Vec3 h = seek + flee;
    h.y = 0;
    float len = glm::length(h);
    return len > 1.0f ? h / len : h;
}

}  // namespace chomp
