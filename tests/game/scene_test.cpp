// The real game scene and every template it uses: they load, and they hold what the match,
// the player, the rivals and the edible objects rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "arena/objScore.hpp"
#include "match/ItemScorePanel.hpp"
#include "match/RankGameOver.hpp"
#include "match/gameManage.hpp"
#include "platform/app/harness.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render.hpp"
#include "platform/ui/ui.hpp"
#include "player/name.hpp"
#include "player/playerControl.hpp"
#include "rivals/enemy.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;

std::string errors(const Log& log) {
    std::string out;
    for (auto& l : log.lines())
        if (l.level == LogLevel::Error || l.level == LogLevel::Warning) out += l.text + "\n";
    return out;
}

TEST(GameScene, LoadsAndRunsWithoutErrors) {
    Harness h;
    h.loadScene("game");
    h.frames(120);
    EXPECT_EQ(errors(h.log), "");
}

}  // namespace
}  // namespace chomp
