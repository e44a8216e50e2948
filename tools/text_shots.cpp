// Offscreen pictures of names in other scripts, as a player would see them: the menu's field
// with a name being typed, and a match whose rivals carry names from ten countries (their
// labels and the live leaderboard). For looking at after changing the text stack.
//
//   SDL_VIDEODRIVER=offscreen text_shots OUT_DIR
//
// Writes OUT_DIR/menu-NAME.png for each typed name and OUT_DIR/board.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/harness.hpp"
#include "platform/app/window.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/ui.hpp"
#include "player/name_label.hpp"
#include "rivals/rival.hpp"

namespace fs = std::filesystem;
using namespace chomp;

namespace {

GameObject* at(Engine& e, const std::string& path) {
    auto slash = path.find('/');
    for (GameObject* r : e.roots())
        if (r->name() == path.substr(0, slash))
            return slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
    return nullptr;
}

// Rivals' names from ten countries: every script the text stack shapes differently.
const char* const kRivalNames[] = {
    "محمد ٢٠٢٤", "יעל כהן", "Zoë 山田 🦈", "Дмитрий", "Νίκος", "प्रिया", "สมชาย",
    "김민준", "さくら🌸", "José 👍🏽",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_shots OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    int failed = 0;

    const struct {
        const char* file;
        const char* typed;
    } menus[] = {{"mixed", "Zoë 山田 🦈"}, {"arabic", "علي 2024"}, {"long", "Christopher Wolfgang"}};
    for (auto& m : menus) {
        Harness h;
        auto window = openWindow(h.engine, WindowOptions{540, 960, false, "text_shots"});
        if (!window) {
            std::fprintf(stderr, "text_shots: no window (try SDL_VIDEODRIVER=offscreen)\n");
            return 1;
        }
        h.loadScene("main");
        h.frames(2);
        GameObject* name = at(h.engine, "Canvas/Menu/Name");
        if (!name) {
            std::fprintf(stderr, "text_shots: the menu has no name field\n");
            return 1;
        }
        Vec4 r = name->getComponent<RectLayout>()->screenRect();
        Vec2 c(r.x + r.z / 2, r.y + r.w / 2);
        h.input->pointerDown(c);
        h.frames(1);
        h.input->pointerUp(c);
        h.frames(1);
        h.input->typeText(m.typed);
        // A moment with the caret showing.
        for (int f = 0; f < 40; ++f) {
            h.frames(1);
            window->present(h.engine);
        }
        std::string file = (out / (std::string("menu-") + m.file + ".png")).string();
        if (!window->screenshot(file)) ++failed;
        std::printf("%s\n", file.c_str());
    }

    Harness h;
    h.store().setString("yourName", "Zoë 山田 🦈");
    auto window = openWindow(h.engine, WindowOptions{540, 960, false, "text_shots"});
    if (!window) return 1;
    h.loadScene("game");
    h.frames(2);
    size_t k = 0;
    h.engine.forEachOfType<Rival>([&](Rival& rival) {
        rival.enemyName = kRivalNames[k++ % std::size(kRivalNames)];
    });
    // The labels over them were written at their spawn.
    h.engine.forEachOfType<NameLabel>([&](NameLabel& label) {
        GameObject* owner = label.parentObj.get();
        Rival* rival = owner ? owner->getComponent<Rival>() : nullptr;
        if (GameObject* text = rival ? label.gameObject().findChild("nameText") : nullptr)
            if (auto* t3 = text->getComponent<Text3D>()) t3->text = rival->enemyName;
    });
    for (int f = 0; f < 150; ++f) {
        h.frames(1);
        window->present(h.engine);
    }
    std::string file = (out / "board.png").string();
    if (!window->screenshot(file)) ++failed;
    std::printf("%s\n", file.c_str());
    return failed ? 1 : 0;
}
