#include "arena/edible.hpp"

#include "game/eater.hpp"
#include "game/tally.hpp"
#include "platform/data/fields.hpp"

namespace chomp {

void Edible::describe(TypeBuilder<Edible>& t) {
    t.copiesInPlay({"Coin", "effect/EffectExplosionBuilding"});
    t.field("objLevel", &Edible::objLevel)
        .field("EffectEnemyNoSplat", &Edible::EffectEnemyNoSplat)
        .field("posStart", &Edible::posStart)
        .field("endStart", &Edible::endStart);
}

static bool contains(std::string_view s, std::string_view word) {
    return s.find(word) != std::string_view::npos;
}

bool Edible::isWanderer(std::string_view name) {
    return contains(name, "stickmanEnemy") || contains(name, "stickmanGunEnemy");
}

bool Edible::isSwitchedOffWhenEaten(std::string_view name) {
    return contains(name, "stickman") || contains(name, "ObjectLoCot");
}

bool Edible::isBuilding(std::string_view name) {
    return contains(name, "Building");
}

void Edible::onCreate() {
    GameObject& self = gameObject();
    self.setTag("obj");
    if (isWanderer(self.name())) {
        posStart = self.position();
        pickWanderTarget();
        return;  // a wanderer's rigid body stays as the template has it
    }
    if (auto* body = self.getComponent<Rigidbody>()) {
        body->mass = float(10LL * objLevel);  // wide product: no overflow on odd data
        body->freezeAll(true);                // physics never moves or turns a standing object
    }
}

void Edible::pickWanderTarget() {
    float a = random().rangeFloat(-10.0f, 10.0f);
    float b = random().rangeFloat(0.0f, 10.0f);
    endStart = posStart + Vec3(a, 0.0f, b);  // on the ground, never up in the air
}

void Edible::onFrame() {
    GameObject& self = gameObject();
    if (!isWanderer(self.name())) {
        // A name is settled before the object's first frame step (a spawner only adds a
        // number to a copy's name, which makes no wanderer of a prop): a prop never wanders.
        stopFrameSteps();
        return;
    }
    self.setPosition(moveTowards(self.position(), endStart, kWanderStep));
    if (distance(self.position(), endStart) < kWanderStep) pickWanderTarget();
}

void Edible::onContactBegin(Collider& other) {
    GameObject& volume = other.gameObject();
    if (volume.tag() != "score") return;
    // A "score" volume under something that is no eater: the object goes, nobody scores.
    Eater* eater = Eater::ofMouth(volume);
    if (eater) eater->biteObject();
    if (eater && eater->leavesSpoils())
        leaveSpoils();
    else
        hideOrDestroy();
    if (eater) eater->ateObject(objLevel);
    if (eater && eater->gameObject().tag() == "Player")
        noteEaten(engine(), edibleKind(gameObject().name()));
}

void Edible::leaveSpoils() {
    GameObject& self = gameObject();
    Vec3 at = self.position();
    if (isBuilding(self.name())) {
        spawn("effect/EffectExplosionBuilding", at);
        if (auto* body = self.getComponent<Rigidbody>()) {
            body->freezeAll(false);
            body->addForce(kBuildingForce);
        }
        engine().destroy(&self, kBuildingDestroyDelay);
    } else {
        hideOrDestroy();
    }

    float c = random().rangeFloat(-2.0f, 2.0f);
    float d = random().rangeFloat(0.5f, 1.0f);
    spawn("Coin", at + Vec3(c, d, 0.0f));

    if (EffectEnemyNoSplat) engine().instantiate(EffectEnemyNoSplat, at, identityQuat());
}

void Edible::hideOrDestroy() {
    GameObject& self = gameObject();
    if (isSwitchedOffWhenEaten(self.name()))
        self.setActive(false);  // a spawner switches it on again later, state and all
    else
        engine().destroy(&self, kDestroyDelay);
}

void Edible::spawn(const char* resourcePath, Vec3 position) {
    // A missing effect or coin costs the eat nothing: the rest of it still runs.
    if (engine().resourceFile(resourcePath, {".json"}).empty()) return;
    TemplateRef t = engine().tryLoadTemplate(resourcePath);
    if (t) engine().instantiate(t, position, identityQuat());
}

}  // namespace chomp
