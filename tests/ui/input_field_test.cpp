/*
 * Types, edits and selects in a text field through simulated input, then checks its text, caret,
 * label and clipboard. The Fields fixture builds one field with a label and a placeholder; run()
 * plays a list of steps at one frame each. A table of cases covers editing, with limits counted in
 * characters as a reader sees them and carets in UTF-8 bytes. The remaining tests cover looking up
 * the field under a point, copying, the placeholder and the drawn selection.
 */
#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

struct Fields : UiFixture {
    Fields() {
        root = canvas();
        auto* o = centred("Name", root, {0, 0}, {600, 100});
        o->addComponent<Image>();
        field = o->addComponent<InputField>();
        label = centred("Text", o, {0, 0}, {580, 90})->addComponent<Text>();
        hint = centred("Placeholder", o, {0, 0}, {580, 90})->addComponent<Text>();
        hint->text = "Your name";
        field->textComponent = label;
        field->placeholder = hint;
        frame();
    }
    // One frame of input: typed text, or a key with or without Shift. An unset key means typing
    // only.
    struct Step {
        Step(std::string t) : typed(std::move(t)) {}  // NOLINT: typing reads best bare
        Step(std::string t, Key k, bool sh = false) : typed(std::move(t)), key(k), shift(sh) {}
        std::string typed;
        std::optional<Key> key;
        bool shift = false;
    };
    void run(const std::vector<Step>& steps) {
        for (auto& s : steps) {
            // Shift goes down before the key and both come up after the frame, so the field sees
            // them held together.
            if (s.shift) input->keyDown(Key::Shift);
            if (!s.typed.empty()) input->typeText(s.typed);
            if (s.key) input->keyDown(*s.key);
            frame();
            if (s.key) input->keyUp(*s.key);
            if (s.shift) input->keyUp(Key::Shift);
        }
    }
    GameObject* root;
    InputField* field;
    Text* label;
    Text* hint;
};

// One row of the editing table: the field's state before the steps, and the text and caret
// expected after them. A limit of 0 means no limit.
struct EditCase {
    const char* name;
    std::string start;
    int limit;
    std::string clipboard;
    std::vector<Fields::Step> steps;
    std::string text;
    size_t caret;  // bytes
};

TEST_F(Fields, EditingByWholeCharacters) {
    using S = Step;
    // Pasting into "ab" with limit 6 leaves room for four of the pasted characters, two bytes
    // each, so the caret ends at 2 + 4 * 2 = 10. In the joined characters case an accented e (3
    // bytes), a joined emoji (11) and a flag (8) fill a limit of 3 with 22 bytes. With everything
    // selected, the old text makes room first, so three new letters fit a limit of 3. In the last
    // case the third Left has nowhere to go, and the caret ends after "-ÿ+", 1 + 2 + 1 bytes.
    const std::vector<EditCase> cases = {
        {"greek typing", "", 0, "", {S{"Καλη"}, S{"μέρα"}}, "Καλημέρα", 16},
        {"limit counts characters", "", 5, "", {S{"αβγδεζη"}, S{"x"}}, "αβγδε", 10},
        {"paste within the limit", "ab", 6, "Ωμέγα!!", {S{"", Key::Paste}}, "abΩμέγ", 10},
        {"backspace and delete take whole characters",
         "aΩ€😀",
         0,
         "",
         {S{"", Key::Backspace}, S{"", Key::Backspace}, S{"", Key::Left}, S{"", Key::Delete}},
         "a",
         1},
        {"bad bytes typed are dropped",
         "",
         0,
         "",
         {S{"a\xFF\xC3"
            "b\xE2\x82"},
          S{"\xED\xA0\x80"
            "c"}},
         "abc",
         3},
        {"bad bytes already there go one at a time",
         "x\xFFy",
         0,
         "",
         {S{"", Key::Backspace}, S{"", Key::Backspace}, S{"", Key::Backspace}},
         "",
         0},
        {"control characters are dropped", "", 0, "", {S{"a\nb\tc\x7F"}}, "abc", 3},
        {"shift-arrows select, typing replaces",
         "hello",
         0,
         "",
         {S{"", Key::Left, true}, S{"", Key::Left, true}, S{"p!"}},
         "help!",
         5},
        {"home and end",
         "βγ",
         0,
         "",
         {S{"", Key::Home}, S{"α"}, S{"", Key::End}, S{"δ"}},
         "αβγδ",
         8},
        {"select all then type within the limit",
         "abc",
         3,
         "",
         {S{"", Key::SelectAll}, S{"ωψχφ"}},
         "ωψχ",
         6},
        {"cut and paste",
         "κόσμε",
         0,
         "",
         {S{"", Key::SelectAll}, S{"", Key::Cut}, S{"", Key::Paste}, S{"", Key::Paste}},
         "κόσμεκόσμε",
         20},
        {"the limit counts what a reader sees as one character",
         "",
         3,
         "",
         {S{"e\u0301👩‍💻🇯🇵xyz"}},
         "e\u0301👩‍💻🇯🇵",
         22},
        {"a mark joining the last letter is no character more",
         "abc",
         3,
         "",
         {S{"\u0301"}},
         "abc\u0301",
         5},
        {"sixteen of the widest letters",
         "",
         16,
         "",
         {S{std::string(40, 'W')}},
         std::string(16, 'W'),
         16},
        {"a joined emoji is one step back",
         "a👨‍👩‍👧",
         0,
         "",
         {S{"", Key::Backspace}},
         "a",
         1},
        {"arrows never split a character",
         "ÿ€",
         0,
         "",
         {S{"", Key::Left}, S{"", Key::Left}, S{"", Key::Left}, S{"-"}, S{"", Key::Right}, S{"+"}},
         "-ÿ+€",
         4},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases reuse one field, so text, limit and clipboard are set afresh before the tap
        // gives it the focus.
        field->text = c.start;
        field->characterLimit = c.limit;
        input->clipboard = c.clipboard;
        // The caret starts at the end of the text wherever the tap lands, which the Backspace and
        // Shift-arrow cases depend on.
        tap({540, 960});
        ASSERT_TRUE(field->focused());
        run(c.steps);
        EXPECT_EQ(field->text, c.text);
        EXPECT_EQ(field->caret(), c.caret);
        // The label must show exactly the field's text.
        EXPECT_EQ(label->text, c.text);
        tap({100, 100});  // elsewhere: drops the focus
        EXPECT_FALSE(field->focused());
    }
}

// A browser page asks, inside a touch's own handler, which field the touch will focus: the
// topmost field under it, with its box, and nothing where something covers it or off it.
TEST_F(Fields, FieldAtAnswersAsTheNextTouchWill) {
    field->text = "Kit";
    Vec4 box(0);
    EXPECT_EQ(ui->fieldAt(engine, {540, 960}, &box), field);
    // The box is x, y, width and height from the lower left corner: 540 - 300 = 240 and 960 - 50 =
    // 910.
    EXPECT_EQ(box, Vec4(240, 910, 600, 100));
    EXPECT_EQ(ui->fieldAt(engine, {100, 100}), nullptr);
    // An image over the field's left half takes touches there.
    centred("Cover", root, {-150, 0}, {300, 200})->addComponent<Image>();
    // The cover spans x 240 to 540, so it hides the field at 400 but not at 700. No frame runs in
    // between, so the answer has to reflect the canvas as it is now.
    EXPECT_EQ(ui->fieldAt(engine, {400, 960}), nullptr);
    EXPECT_EQ(ui->fieldAt(engine, {700, 960}), field);
    // A field switched off since the last frame is not there.
    field->object()->setActive(false);
    EXPECT_EQ(ui->fieldAt(engine, {700, 960}), nullptr);
}

TEST_F(Fields, CopyFillsTheClipboardAndPlaceholderShowsWhenEmpty) {
    EXPECT_TRUE(hint->enabled());
    tap({540, 960});
    EXPECT_TRUE(input->textInputActive);
    run({{"Ελένη"}});
    EXPECT_FALSE(hint->enabled());
    // Two steps left with Shift select the last two letters, which are four bytes.
    run({{"", Key::Left, true}, {"", Key::Left, true}, {"", Key::Copy}});
    EXPECT_EQ(input->clipboard, "νη");
    EXPECT_TRUE(input->clipboardWritten);
    run({{"", Key::SelectAll}, {"", Key::Backspace}});
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(hint->enabled());
    // Enter ends editing: the field loses the focus and text input is turned off.
    run({{"", Key::Enter}});
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(input->textInputActive);
    run({{"ignored"}});
    EXPECT_EQ(field->text, "") << "typing goes nowhere without the focus";
}

TEST_F(Fields, CaretAndSelectionAreDrawnInTheLabel) {
    field->text = "abc";
    tap({540, 960});
    run({{"", Key::Left, true}});
    const UiDrawList& dl = draw();
    // Plain rectangles: the field's image, the selection highlight and (blinking) caret.
    size_t plainQuads = 0;
    // Letters are drawn from a textured atlas, so leaving out batches with a picture makes the
    // count the same with or without a font.
    for (auto& b : dl.batches)
        if (!b.picture) plainQuads += b.vertices.size() / 6;
    // One quad each for the image and the highlight, and a third when the caret is in the visible
    // part of its blink.
    EXPECT_GE(plainQuads, 2u);
    EXPECT_LE(plainQuads, 3u);
}

}  // namespace
}  // namespace chomp::test
