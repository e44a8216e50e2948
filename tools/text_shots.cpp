// Offscreen pictures of names in other scripts, as a player would see them: the menu's field
// with a name being typed, and a match whose rivals carry names from ten countries (their
// labels and the live leaderboard). For looking at after changing the text stack.
//
//   SDL_VIDEODRIVER=offscreen text_shots OUT_DIR
//
// Writes OUT_DIR/text-desktop-field-NAME.png for each typed name and
// OUT_DIR/text-desktop-board-*.png (docs/screens keeps them).
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/harness.hpp"
#include "platform/app/window.hpp"
#include "platform/render/picture_io.hpp"
#include "platform/store/store.hpp"
#include "platform/ui/ui.hpp"
#include "player/name_label.hpp"
#include "rivals/rival.hpp"

namespace fs = std::filesystem;
using namespace chomp;

namespace {

// Rivals' names from ten countries: every script the text stack shapes differently.
const char* const kRivalNames[] = {
    "محمد ٢٠٢٤", "יעל כהן", "Nguyễn Văn 🐬", "Дмитрий", "Νίκος",
    "प्रिया",     "สมชาย",   "김민준",       "さくら🌸", "José 👍🏽",
};

// Keeps `rows` rows of a screenshot from row `from` (the field, the board), so that the
// pictures stay small.
bool crop(const std::string& file, int from, int rows) {
    PicturePtr p = decodePng(file);
    if (!p || from < 0 || p->height < from + rows) return p != nullptr;
    std::vector<uint8_t> part(
        p->rgba.begin() + ptrdiff_t(size_t(p->width) * size_t(from) * 4),
        p->rgba.begin() + ptrdiff_t(size_t(p->width) * size_t(from + rows) * 4));
    return writePng(file, p->width, rows, part);
}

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
    } menus[] = {
        {"mixed", "Zoë 山田 🦈"}, {"arabic", "علي 2024"}, {"long", "Christopher Wolfgang"}};
    for (auto& m : menus) {
        Harness h;
        auto window = openWindow(h.engine, WindowOptions{540, 960, false, "text_shots"});
        if (!window) {
            std::fprintf(stderr, "text_shots: no window (try SDL_VIDEODRIVER=offscreen)\n");
            return 1;
        }
        h.loadScene("main");
        h.frames(2);
        GameObject* name = h.engine.find("Canvas/Menu/Name");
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
        std::string file = (out / (std::string("text-desktop-field-") + m.file + ".png")).string();
        if (!window->screenshot(file) || !crop(file, 540, 140)) ++failed;
        std::printf("%s\n", file.c_str());
    }

    // The board shows three rivals: each picture names them from another part of the list
    // (while scores are even, the same three rivals lead).
    const struct {
        const char* file;
        size_t first;
    } boards[] = {{"text-desktop-board-rtl", 5},
                  {"text-desktop-board-scripts", 8},
                  {"text-desktop-board-asian", 1}};
    for (auto& b : boards) {
        Harness h;
        h.store().setString("yourName", "Zoë 山田 🦈");
        auto window = openWindow(h.engine, WindowOptions{540, 960, false, "text_shots"});
        if (!window) return 1;
        h.loadScene("game");
        h.frames(2);
        size_t k = b.first;
        h.engine.forEachOfType<Rival>(
            [&](Rival& rival) { rival.enemyName = kRivalNames[k++ % std::size(kRivalNames)]; });
        // The labels over them were written at their spawn.
        h.engine.forEachOfType<NameLabel>([&](NameLabel& label) {
            GameObject* owner = label.parentObj.get();
            Rival* rival = owner ? owner->getComponent<Rival>() : nullptr;
            if (GameObject* text = rival ? label.gameObject().findChild("nameText") : nullptr)
                if (auto* t3 = text->getComponent<Text3D>()) t3->text = rival->enemyName;
        });
        for (int f = 0; f < 30; ++f) {
            h.frames(1);
            window->present(h.engine);
        }
        std::string file = (out / (std::string(b.file) + ".png")).string();
        if (!window->screenshot(file) || !crop(file, 0, 240)) ++failed;
        std::printf("%s\n", file.c_str());
    }
    return failed ? 1 : 0;
}
