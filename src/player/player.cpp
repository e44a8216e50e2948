/*
 * Runs the player's creature: eating raises the score, the score raises the level, and the level
 * sets the zoom and the size. Objects come in through scoreAdd and rivals through contacts; both
 * go on to scoreAddPlay, which sets flags that onFrame works off over the following frames.
 * Gunfire and rivals of a higher level lead to die. objLevel and scoreLevelEnemy carry the eaten
 * level into both the score and the pop-up, so they must be set before the scoring call.
 */
#include "player/player.hpp"
#include "game/progress.hpp"

#include <cmath>
#include <string>

#include "game/tally.hpp"
#include "platform/data/fields.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/utf8.hpp"
#include "player/name_label.hpp"
#include "player/player_cues.hpp"

namespace chomp {

void Player::describe(TypeBuilder<Player>& t) {
    t.copiesInPlay({"name", "eat_fx", "dead_fx"});
    t.field("scoreAddCount", &Player::scoreAddCount)
        .field("scoreAddEnemyCount", &Player::scoreAddEnemyCount)
        .field("scoreLevelCount", &Player::scoreLevelCount)
        .field("cameraField", &Player::cameraField)
        .field("scaleNum", &Player::scaleNum)
        .field("objLevel", &Player::objLevel)
        .field("Level_Txt", &Player::Level_Txt)
        .field("anim", &Player::anim)
        .field("CurrentHP_Img", &Player::CurrentHP_Img)
        .field("currentHP", &Player::currentHP)
        .field("MaxHP", &Player::MaxHP)
        .field("scoreAddText", &Player::scoreAddText)
        .field("score", &Player::score)
        .field("veclity", &Player::veclity)
        .field("veclityScale", &Player::veclityScale)
        .field("camera", &Player::camera)
        .field("player", &Player::player)
        .field("scaleNumTemp", &Player::scaleNumTemp)
        .field("cameraChangeDO", &Player::cameraChangeDO)
        .field("scaleChangeDO", &Player::scaleChangeDO)
        .field("scoreLevel", &Player::scoreLevel)
        .field("gameOverDO", &Player::gameOverDO)
        .field("died", &Player::died)
        .field("sr", &Player::sr)
        .field("scoreLevelEnemy", &Player::scoreLevelEnemy)
        .field("isAttackEnemy", &Player::isAttackEnemy)
        .field("timerWalk", &Player::timerWalk)
        .field("MaxTimerWalk", &Player::MaxTimerWalk);
}

void Player::onSetUp() {
    GameObject& self = gameObject();
    // Growth starts from the size the scene gave the creature, not from a value loaded into the
    // field.
    scaleNumTemp = self.localScale().x;

    if (GameObject* cam = engine().findWithTag("MainCamera")) camera = cam->getComponent<Camera>();
    player = &self;

    if (GameObject* popUp = engine().findWithTag("scoreAddText")) {
        scoreAddText = popUp->getComponent<Text>();
        popUp->setActive(false);  // only a template from now on
    }

    // Without the template the match simply runs with no label. parentObj is set at once, because
    // a NameLabel that finds no owner in its frame step destroys itself.
    if (TemplateRef t = engine().tryLoadTemplate("name")) {
        GameObject* label = engine().instantiate(t, self.position(), identityQuat());
        if (auto* n = label->getComponent<NameLabel>()) n->parentObj = &self;
        // The player's level shows on the game screen, not over its head.
        if (GameObject* levelText = label->child(1)) levelText->setActive(false);
        if (GameObject* text = label->findChild("nameText"))
            if (auto* t3 = text->getComponent<Text3D>())
                t3->text = utf8::oneLine(engine().hasStore() ? Progress(store()).playerName() : "");
    }

    if (GameObject* m = engine().findWithTag("gameManage")) sr = m->getComponent<GameSounds>();
    // Replaces any currentHP loaded from the scene, so a match starts at full health.
    currentHP = MaxHP;
}

void Player::onFrame() {
    GameObject& self = gameObject();
    float dt = time().deltaTime;

    if (Level_Txt) Level_Txt->text = "Lv." + std::to_string(scoreLevel);

    // Puts the body back on the ground every frame. The eating rule measures distance in all three
    // axes, so any height would count against an overlap.
    Vec3 p = self.position();
    self.setPosition({p.x, 0.0f, p.z});

    if (isAttackEnemy) {
        timerWalk += dt;
        if (timerWalk >= MaxTimerWalk) {
            isAttackEnemy = false;
            if (anim) anim->setBool("isAttackNew", false);
            timerWalk = 0;
        }
    }

    // Runs only while a level change is being worked off. The target is read again each frame, so
    // a second level gained during the zoom just moves the target. veclity must survive between
    // frames, as it carries the smoothing from one step to the next.
    if (cameraChangeDO && camera) {
        float target = table_.at(*this, cameraField, scoreLevel, "cameraField");
        camera->fieldOfView = smoothDamp(camera->fieldOfView, target, veclity, kZoomTime, dt);
        if (std::fabs(camera->fieldOfView - target) < kSmoothStop) cameraChangeDO = false;
    }

    if (scaleChangeDO)
        growStep(table_.at(*this, scaleNum, scoreLevel, "scaleNum"), scaleNumTemp, veclityScale,
                 scaleChangeDO, player.get(), dt);
}

// Starts the bite that onFrame ends after MaxTimerWalk seconds. The timer is not reset here, so
// with 1.3 seconds a second bite 1 second into the first still ends 0.3 seconds later.
void Player::SetAnimAttack() {
    if (!anim) return;
    isAttackEnemy = true;
    anim->setBool("isAttackNew", true);
}

void Player::scoreAdd() {
    score = saturatingAdd(score, table_.at(*this, scoreAddCount, objLevel, "scoreAddCount"));
    startRoutine(waitScoreAddText());
    scoreAddPlay();
    if (auto* s = sound()) s->play("Coin");
}

void Player::scoreAddEnemy() {
    score = saturatingAdd(
        score, table_.at(*this, scoreAddEnemyCount, scoreLevelEnemy, "scoreAddEnemyCount"));
    startRoutine(waitScoreAddEnemyText());
    scoreAddPlay();
}

// Call after the score has changed. Each call raises the level by one at most, and only when the
// score is strictly above the threshold. With thresholds {10, 30} at level 0, a score of 10
// changes nothing and 12 gives level 1; at level 1 a score of 40 gives 2, which is cut back to 1,
// the last entry.
void Player::scoreAddPlay() {
    if (EaterMatch* m = EaterMatch::find(engine())) m->showPlayerScore(score);

    int levels = tableLength(scoreLevelCount);
    if (levels == 0) return;  // no thresholds: the level cannot rise
    if (score > table_.at(*this, scoreLevelCount, scoreLevel, "scoreLevelCount")) {
        scoreLevel += 1;
        if (scoreLevel >= levels) scoreLevel = levels - 1;
        cameraChangeDO = true;
        scaleChangeDO = true;
    }
}

ObjectRef Player::showPopUp(int amount) {
    GameObject* tpl = scoreAddText ? scoreAddText.object().get() : nullptr;
    if (!tpl) return {};
    // The pop-up stands where a copy made under the template would, moved beside it with
    // its on-screen placement kept: the template's own placement applied twice. (Built
    // beside it directly: copying an object into itself would copy the copy.)
    GameObject* copy = engine().instantiate(tpl, tpl->parent());
    Vec3 p = tpl->localPosition();
    Quat r = tpl->localRotation();
    Vec3 s = tpl->localScale();
    // Applies the template's transform to its own position. With no rotation and scale 1, an
    // offset of 10 becomes 20; with scale 2 it becomes 10 + 2 * 10 = 30.
    copy->setLocalPosition(p + r * (s * p));
    copy->setLocalRotation(r * r);
    copy->setLocalScale(s * s);
    auto* layout = copy->getComponent<RectLayout>();
    // For point anchors the offset doubles too, plus the distance from the template's pivot to the
    // anchor point within its rectangle. With anchor and pivot both at 0.5 that distance is zero,
    // so (0, 40) becomes (0, 80).
    if (layout && layout->anchorMin == layout->anchorMax)
        layout->anchoredPosition = 2.0f * layout->anchoredPosition +
                                   (layout->anchorMin - layout->pivot) * layout->sizeDelta;
    copy->setActive(true);
    if (auto* text = copy->getComponent<Text>()) text->text = "+" + std::to_string(amount);
    return copy;
}

Routine Player::waitScoreAddText() {
    ObjectRef copy = showPopUp(table_.at(*this, scoreAddCount, objLevel, "scoreAddCount"));
    co_await Wait{kPopUpLife};
    engine().destroy(copy);
}

Routine Player::waitScoreAddEnemyText() {
    ObjectRef copy =
        showPopUp(table_.at(*this, scoreAddEnemyCount, scoreLevelEnemy, "scoreAddEnemyCount"));
    co_await Wait{kPopUpLife};
    engine().destroy(copy);
}

// a and b are diameters, so half their difference is the room the smaller circle has to move.
// Sizes 3 and 1 need a distance below 1. Equal sizes leave no room and give false even at the same
// spot.
bool Player::inside(Vec3 p, float a, Vec3 q, float b) {
    return distance(p, q) < std::fabs(a / 2 - b / 2);
}

void Player::onContactStay(Collider& other) {
    if (gameOverDO) return;
    GameObject& rivalObj = other.gameObject();
    if (rivalObj.tag() != "enemy") return;
    Eater* rival = Eater::on(&rivalObj);
    if (!rival) return;  // a body tagged "enemy" without a rival behind it
    int L = rival->level();
    GameObject& self = gameObject();
    bool overlapped =
        inside(self.position(), self.localScale().x, rivalObj.position(), rivalObj.localScale().x);
    if (!overlapped || scoreLevel == L) return;

    if (scoreLevel > L) {
        // Must come before scoreAddEnemy, which looks up the points by this level.
        scoreLevelEnemy = L;
        scoreAddEnemy();
        noteEaten(engine(), "rival");
        engine().destroy(&rivalObj);
        spawnEffect("eat_fx", true);
        if (auto* s = sound()) s->play("kill");
    } else {
        die(Death::Rival);
    }
}

void Player::TakeDamgePlayer(float damge) {
    currentHP -= damge;
    // A NaN compares false with everything, so without the second test such health would never
    // count as dead.
    if (currentHP <= 0 || std::isnan(currentHP)) {
        if (CurrentHP_Img) CurrentHP_Img->fillAmount = 0;
        die(Death::Gunfire);
        return;
    }
    // A scene with MaxHP 0 would divide by zero: the bar reads empty.
    if (CurrentHP_Img) CurrentHP_Img->fillAmount = MaxHP > 0 ? currentHP / MaxHP : 0.0f;
}

void Player::die(Death cause) {
    // Once per match: hits on a player already dead take health but never run the end of
    // the match again. The match manager ends a match once, whoever asks.
    if (died) return;
    // Set before the match manager is called, so a call that came back here would stop at the
    // check above. It is kept apart from gameOverDO, which leaveMatch also sets without a death.
    died = true;
    deathCause = cause;
    if (EaterMatch* m = EaterMatch::find(engine())) m->playerDied();
    spawnEffect("dead_fx", false);
    gameOverDO = true;
    log().info("Die");
    if (auto* s = sound()) s->play("kill");
    PlayerCues::buzz(engine(), PlayerCues::kDeathBuzzMs);
}

// Effects are optional: when the template cannot be loaded, play goes on without one.
void Player::spawnEffect(const char* resourcePath, bool attach) {
    TemplateRef t = engine().tryLoadTemplate(resourcePath);
    if (!t) return;
    GameObject& self = gameObject();
    GameObject* fx = engine().instantiate(t, self.position(), identityQuat());
    if (attach) fx->setParent(&self, true);  // follows the player
}

GameSounds* Player::sound() {
    return sr.get();
}

}  // namespace chomp
