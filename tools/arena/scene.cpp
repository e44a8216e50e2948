#include "arena/scene.hpp"

#include <fstream>
#include <stdexcept>

#include "arena/city.hpp"
#include "arena/creatures.hpp"
#include "arena/levels.hpp"

namespace arena {

namespace {

J intArray(const std::vector<int>& v) {
    return J(v);
}

const char* kManager = "GameManager";

}  // namespace

J managerObject() {
    J m = node(kManager);
    m["tag"] = "gameManage";
    J g = comp("gameManage");
    g["scoreText"] = "Canvas/HUD/Score";
    g["scoreAddCount"] = intArray(kScoreAddCount);
    g["scoreAddEnemyCount"] = intArray(kScoreAddEnemyCount);
    g["scoreLevelCount"] = intArray(kScoreLevelCount);
    g["cameraField"] = floatArray(kCameraField);
    g["scaleNum"] = floatArray(kScaleNum);
    J list = J::array();
    for (size_t i = 0; i < characterCount(); ++i)
        list.push_back("Player/Characters/character" + std::to_string(i));
    g["listPlayers"] = list;
    g["Coin_Txt"] = "Canvas/HUD/CoinPanel/CoinText";
    g["timeShowText"] = "Canvas/HUD/Clock";
    g["gameOverUI"] = "Canvas/GameOverUI";
    g["createEnemyAgainCD"] = 3.0f;
    g["timeLastUI"] = "Canvas/HUD/TimeLast";
    g["Level_Txt"] = "Canvas/HUD/Stage";
    g["ScorePanelItem"] = "hud/ScorePanelItem";
    g["parentRank"] = "Canvas/HUD/Leaderboard";
    g["pauseUI"] = "Canvas/PauseUI";
    g["pauseClockText"] = "Canvas/PauseUI/Panel/ClockNote";
    g["coinsEarnedText"] = "Canvas/GameOverUI/Panel/CoinsRow/Value";
    g["replayButton"] = "Canvas/GameOverUI/Panel/Replay";
    addComp(m, g);
    J best = comp("bestScore");
    best["scoreText"] = "Canvas/GameOverUI/Panel/ScoreRow/Value";
    best["bestScoreText"] = "Canvas/GameOverUI/Panel/BestRow/Value";
    best["newBestMark"] = "Canvas/GameOverUI/Panel/BestRow/NewBest";
    addComp(m, best);
    addComp(m, comp("soundResources"));
    addComp(m, comp("AudioSource"));
    return m;
}

J cameraObject() {
    J c = node("MainCamera");
    c["tag"] = "MainCamera";
    at(c, {0, 14, -10});
    rot(c, {52, 0, 0});
    J cam = comp("Camera");
    cam["fieldOfView"] = kCameraField[0];
    cam["nearClip"] = 0.5f;
    cam["farClip"] = 1200.0f;
    cam["background"] = "#9fd6f7";
    cam["fogStart"] = 170.0f;
    cam["fogEnd"] = 560.0f;
    addComp(c, cam);
    J follow = comp("CameraFollow");
    follow["offset"] = vec({0, 14, -10});
    // Looking just ahead of the shark: the see-through ray runs along the view, so it meets
    // whatever stands between the camera and the shark.
    follow["lookOffset"] = vec({0, 0.3f, 0.8f});
    follow["smoothTime"] = 0.25f;
    follow["sizeFollow"] = 0.6f;
    addComp(c, follow);
    // A building between the camera and the shark turns see-through, and so do the walls
    // and the trees beyond them when the camera looks over them.
    J see = comp("cameraRay");
    see["sceneryToFade"] = J::array({"Arena/Walls", "Arena/Outskirts"});
    addComp(c, see);
    return c;
}

J lightObject() {
    J l = node("DirectionalLight");
    rot(l, {50, -35, 0});
    J c = comp("Light");
    c["kind"] = 0;
    c["color"] = "#fff2dc";
    c["intensity"] = 1.05f;
    addComp(l, c);
    // Each match a slightly different time of day.
    J rc = comp("RandomColor");
    rc["light"] = "DirectionalLight";
    rc["colorList"] = J::array({"#fff2dc", "#ffe7c4", "#f2f5ff", "#ffdcb8", "#fff8ea"});
    addComp(l, rc);
    return l;
}

// The spawners: the crowd in the blocks and on the pavements, gunmen on the sidewalks' corners
// (as many as the saved stage asks for), and ten bunkers; and the one gunshot sound.
J spawners() {
    J g = node("Spawners");
    for (const char* where : {"Blocks", "Pavements"}) {
        J crowd = node(std::string("CrowdSpawner") + where);
        J c = comp("CreateObjectEnemy");
        c["posParentInitEnemy"] = std::string("Arena/CrowdPoints/") + where;
        c["objectEnemy"] = "crowd/stickmanEnemy";
        addComp(crowd, c);
        addChild(g, crowd);
    }
    auto gunSpawner = [&](const char* name, const char* points, bool bunkers) {
        J o = node(name);
        J s = comp("CreatGunEnemy");
        s["posParentInitEnemy"] = points;
        s["objectGunEnemy"] = "crowd/stickmanGunEnemy";
        s["objectLoCot"] = "crowd/ObjectLoCot";
        s["isInitLoCotEnemy"] = bunkers;
        addComp(o, s);
        addChild(g, o);
    };
    gunSpawner("GunSpawner", "Arena/GunPoints", false);
    gunSpawner("BunkerSpawner", "Arena/BunkerPoints", true);
    return g;
}

J audioManager() {
    J o = node("AudioManager");
    J src = comp("AudioSource");
    src["clip"] = "sounds/gunshot";
    src["volume"] = 0.7f;
    addComp(o, src);
    J am = comp("AudioManager");
    am["SoundGunEnemy"] = "AudioManager";
    addComp(o, am);
    return o;
}

// The screens are hand-edited (tools/arena/screens/*.json: one object each, as it stands in
// the scene): the HUD, the pause overlay and the results screen; the joystick reads the
// touches between them. Their buttons call the match manager, so they belong to the scene.
J canvas(const std::filesystem::path& screens) {
    auto screen = [&](const std::string& name) {
        std::filesystem::path file = screens / (name + ".json");
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file.string());
        try {
            return J::parse(in);
        } catch (const std::exception& e) {
            throw std::runtime_error(file.string() + ": " + e.what());
        }
    };
    J c = node("Canvas");
    addComp(c, comp("Canvas"));
    addChild(c, screen("HUD"));
    J stick = node("Joystick");
    addComp(stick, comp("Joystick"));
    addChild(c, stick);
    addChild(c, screen("PauseUI"));
    addChild(c, screen("GameOverUI"));
    return c;
}

}  // namespace arena
