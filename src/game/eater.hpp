#pragma once
// The eaters: the player's creature (Player) and the rivals (Rival). Edible objects,
// hazards, the autopilot and the match manager talk to an eater through this surface and
// never need to know which kind it is; the eaters reach their match through EaterMatch.
//
// An eater's mouth is a child trigger volume tagged "score"; its body is the object that
// carries the eater component. Levels start at 0; an eater may eat objects of its level or
// lower and eaters of a lower level.
#include "platform/core/engine.hpp"

namespace chomp {

class Eater : public Component {
public:
    // The eater whose mouth this volume is (the parent of an object tagged "score"), else
    // nullptr.
    static Eater* ofMouth(GameObject& volume);
    // The eater on this object, else nullptr.
    static Eater* on(GameObject* body);

    virtual int level() const = 0;
    virtual int points() const = 0;

    // Eating an edible object, in this order: biteObject, then the object goes (leaving
    // coins, a splat and a blown-away building behind when leavesSpoils), then ateObject.
    virtual void biteObject() {}
    virtual bool leavesSpoils() const { return false; }
    virtual void ateObject(int objLevel) = 0;

    // A hit from a hazard (a bullet): true when it told, false for an eater without health,
    // which the hazard leaves alone.
    virtual bool takeDamage(float /*amount*/) { return false; }

    // Out of the match: dead, blown up, or the match is over. An eater out of the match
    // eats, fights and scores no more. leaveMatch (a bomb, the end of the match) is false
    // for an eater that plays on regardless: the rivals.
    virtual bool outOfMatch() const { return false; }
    virtual bool leaveMatch() { return false; }

    // Smoothings stop once this close to their target, where they are.
    static constexpr float kSmoothStop = 0.1f;
    static constexpr float kGrowTime = 0.6f;

protected:
    // One frame of growing after a level rise: `size` eases toward `target` over about
    // kGrowTime (the smoothing's state in `velocity`), the body takes it as its scale, and
    // `growing` ends once within kSmoothStop.
    static void growStep(float target, float& size, float& velocity, bool& growing,
                         GameObject* body, float dt);
};

// What the eaters need of the match they play in; the match manager (on the object tagged
// "gameManage") is one.
class EaterMatch {
public:
    virtual ~EaterMatch() = default;
    // The one in the scene, else nullptr.
    static EaterMatch* find(Engine& e);
    // The one on this object, else nullptr.
    static EaterMatch* on(GameObject* o);

    virtual bool matchOver() const = 0;
    // The player's creature's score changed.
    virtual void showPlayerScore(int score) = 0;
    // The player's creature died: the match ends now, before its death effect and sound.
    virtual void playerDied() = 0;
};

}  // namespace chomp
