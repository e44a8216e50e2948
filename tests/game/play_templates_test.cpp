// Templates the game copies by name during play (coins, labels, rivals, effects): a broken
// one stops the scene from loading, naming it; what only play can find is said once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/harness.hpp"
#include "store/temp_dir.hpp"

namespace chomp {
namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

// The real assets, linked into a temporary folder, with one template replaced.
struct AssetsWithOneBroken {
    // Members are built in the order they are declared, so temp has to stand before root, which is
    // read from temp.path.
    TempDir temp{"chomp-play-templates"};
    fs::path root = temp.path;
    // The loop looks only at the top level of resources: a subfolder is linked as one entry, so
    // templatePath has to name a file directly in that folder.
    AssetsWithOneBroken(const std::string& templatePath, const std::string& text) {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "resources");
        const fs::path real = fs::path(CHOMP_SOURCE_ASSETS) / "resources";
        for (auto& e : fs::directory_iterator(real))
            if (e.path().filename() != templatePath + ".json")
                fs::create_symlink(e.path(), root / "resources" / e.path().filename());
        // The loop left this name unlinked, so a new file is made here. Writing through a link
        // would overwrite the real asset. The unnamed stream closes at the end of the statement,
        // so the text is on disk before a harness reads it.
        std::ofstream(root / "resources" / (templatePath + ".json")) << text;
    }
};

HarnessOptions at(const fs::path& root) {
    HarnessOptions o;
    o.assetsDir = root.string();
    return o;
}

TEST(PlayTemplates, ABrokenOneRefusesTheSceneThatWouldCopyIt) {
    struct Case {
        const char* component;
        const char* templatePath;
        // Each text breaks at a different stage: a number too large for a double, JSON that is cut
        // short, an unknown component type, and two top-level objects where the others have one.
        const char* broken;
    } cases[] = {
        {"objScore", "Coin", R"({"objects": [{"name": "Coin", "position": [1e309, 0, 0]}]})"},
        {"playerControl", "name", "{\"objects\": ["},
        {"enemy", "eat_fx", R"({"objects": [{"name": "fx", "components": [{"type": "Nope"}]}]})"},
        {"gameManage", "enemy3", R"({"objects": [{"name": "a"}, {"name": "b"}]})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.component);
        AssetsWithOneBroken assets(c.templatePath, c.broken);
        Harness h(at(assets.root));
        try {
            h.loadJson(std::string(R"({"objects": [{"name": "it", "components": [{"type": ")") +
                       c.component + R"("}]}]})");
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            // The chain runs from the scene file through the object to the template and its own
            // file. The reason after the last colon is left open, since it differs from case to
            // case.
            EXPECT_NE(
                msg.find("fixture.json: object \"it\": template \"" + std::string(c.templatePath) +
                         "\": resources/" + c.templatePath + ".json: "),
                std::string::npos)
                << msg;
        }
        // The object "it" must not remain as a root after the load has thrown.
        EXPECT_TRUE(h.engine.roots().empty()) << "nothing of the refused file stays";
    }
}

TEST(PlayTemplates, WhatOnlyPlayFindsIsSaidOnceNamingTheFile) {
    AssetsWithOneBroken assets("dead_fx",
                               R"({"objects": [{"name": "fx", "scale": [1e999, 1, 1]}]})");
    Harness h(at(assets.root));
    // Two hundred failed loads may leave just two log lines, one for each name, in the order of
    // the first failures.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(h.engine.tryLoadTemplate("dead_fx"));
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(h.engine.tryLoadTemplate("nowhere"));
    ASSERT_EQ(h.log.lines().size(), 2u);
    EXPECT_NE(h.log.lines()[0].text.find("resources/dead_fx.json: malformed JSON"),
              std::string::npos)
        << h.log.lines()[0].text;
    EXPECT_NE(h.log.lines()[1].text.find("resources/nowhere.json: no such template"),
              std::string::npos);
}

}  // namespace
}  // namespace chomp
