// The committed assets are what the generators in tools/ write: running them again into an
// empty folder reproduces every file byte for byte, and no generated folder keeps a file the
// generators no longer write.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "store/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using chomp::test::TempDir;

// Binary mode keeps line endings from being translated before the comparison.
std::string contents(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(GeneratedAssets, RegeneratingReproducesTheCommittedFiles) {
    TempDir temp("chomp-generated");
    const fs::path out = temp.path;
    for (const char* tool : {"gen_arena", "gen_sounds", "gen_pictures", "gen_menus", "gen_shop"}) {
        // Single quotes keep a path with spaces as one shell argument. Only normal output is
        // dropped, so a generator's errors still show.
        std::string cmd = std::string("'") + CHOMP_TOOLS_DIR + "/" + tool + "' '" + out.string() +
                          "' > /dev/null";
        // A failed generator ends the test, since comparing partial output would only add noise.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << tool;
    }
    const fs::path committed = CHOMP_SOURCE_ASSETS;
    std::set<fs::path> written, folders;
    for (auto& e : fs::recursive_directory_iterator(out)) {
        if (!e.is_regular_file()) continue;
        fs::path rel = fs::relative(e.path(), out);
        written.insert(rel);
        // Files in these two folders are compared, but the folders are not searched for leftovers,
        // so they may also hold files no generator writes.
        if (rel.parent_path() != "resources" && rel.parent_path() != "scenes")
            folders.insert(rel.parent_path());
        ASSERT_TRUE(fs::exists(committed / rel)) << rel << " is generated but not committed";
        // Comparing inside EXPECT_TRUE keeps whole file contents out of the failure message.
        EXPECT_TRUE(contents(e.path()) == contents(committed / rel))
            << rel << " differs from what the generators write: run them and commit the result";
    }
    // Without a minimum, generators that exit with 0 but write nothing would pass, as the loops
    // would have nothing to check.
    EXPECT_GT(written.size(), 50u);
    for (auto& f : folders)
        for (auto& e : fs::directory_iterator(committed / f))
            EXPECT_TRUE(written.count(fs::relative(e.path(), committed)))
                << fs::relative(e.path(), committed) << " is left over: no generator writes it";
}

// Every generator reads its command line and reports a failure the same way (one main):
// a missing folder is a usage error, a folder it cannot write into a one-line failure.
TEST(Generators, AMissingOrUnwritableFolderIsRefusedWithOneLineNamingTheTool) {
    TempDir temp("chomp-generators");
    const fs::path blocked = temp.path / "blocked";
    fs::create_directories(blocked);
    // Files where the generators make their folders.
    std::ofstream(blocked / "resources") << "in the way";
    std::ofstream(blocked / "scenes") << "in the way";
    for (const char* tool : {"gen_arena", "gen_sounds", "gen_pictures", "gen_menus", "gen_shop"}) {
        SCOPED_TRACE(tool);
        auto run = [&](const fs::path& dir, const fs::path& out) {
            std::string cmd = std::string("'") + CHOMP_TOOLS_DIR + "/" + tool + "' '" +
                              dir.string() + "' > '" + out.string() + "' 2>&1";
            int st = std::system(cmd.c_str());
            return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        };
        const fs::path out = temp.path / "out.txt";
        EXPECT_EQ(run(temp.path / "nowhere", out), 2);
        EXPECT_EQ(contents(out).rfind(std::string("usage: ") + tool, 0), 0u) << contents(out);
        EXPECT_EQ(run(blocked, out), 1);
        std::string said = contents(out);
        EXPECT_NE(said.find(std::string(tool) + ": "), std::string::npos) << said;
        EXPECT_EQ(said.back(), '\n');
    }
}

}  // namespace
