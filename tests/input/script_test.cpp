// Scripted input: what a script file may say, and how its steps reach the input frame by frame.
#include "platform/input/script.hpp"

#include <gtest/gtest.h>

#include "platform/core/log.hpp"

namespace chomp::test {
namespace {

// Takes the accepting edge of several rules: equal times in a row are allowed, x may be 0 or 1080
// and y 0 or 1920, and the touch is begun, moved and ended in that order. Positions come back
// exactly as written, since they are turned into screen points only when the script is played.
TEST(InputScriptFile, AGoodScriptReadsEveryKindOfStep) {
    auto steps = parseInputScript(R"([
        {"at": 0, "tap": "Canvas/Menu/Start"},
        {"at": 1.5, "touch": "begin", "x": 540, "y": 1500},
        {"at": 1.5, "touch": "move", "x": 0, "y": 1920},
        {"at": 2, "touch": "end", "x": 1080, "y": 0},
        {"at": 2, "key": "Escape"},
        {"at": 3, "text": "Zoë 漢字 🦈"},
        {"at": 3, "screenshot": "shots/menu.png"}])",
                                  "s.json");
    // An assert rather than an expect, because the lines below index up to steps[6] and would read
    // past the end of a shorter list.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].kind, InputStep::Kind::Tap);
    EXPECT_EQ(steps[0].target, "Canvas/Menu/Start");
    EXPECT_EQ(steps[1].kind, InputStep::Kind::TouchBegin);
    EXPECT_EQ(steps[1].position, Vec2(540, 1500));
    EXPECT_EQ(steps[2].kind, InputStep::Kind::TouchMove);
    EXPECT_EQ(steps[3].kind, InputStep::Kind::TouchEnd);
    EXPECT_EQ(steps[4].key, Key::Escape);
    EXPECT_EQ(steps[5].text, "Zoë 漢字 🦈");
    // Step numbers count from one, so the step at index 5 is number 6. The messages name steps by
    // the same count.
    EXPECT_EQ(steps[5].number, 6);
    EXPECT_DOUBLE_EQ(steps[5].at, 3);
    EXPECT_EQ(steps[6].kind, InputStep::Kind::Screenshot);
    EXPECT_EQ(steps[6].text, "shots/menu.png");
    // An empty array is a valid script with nothing to do, unlike a file whose top level is not an
    // array.
    EXPECT_TRUE(parseInputScript("[]", "empty.json").empty());
}

// Each case pairs one broken script with a piece of the message it must raise. The piece is
// searched for inside the whole text, so an entry may leave out the file name or stop before a
// part that is free to change.
TEST(InputScriptFile, ABadScriptIsRefusedWithOneLineNamingTheStep) {
    struct Case {
        const char* json;
        const char* message;
    };
    // A script with several steps must blame the right one: times 2 then 1 are reported at step 2,
    // but a touch that never ends is reported at step 1, where it began. The number 1e309 is
    // beyond the largest double, about 1.8e308, so it is refused as malformed JSON and never gets
    // to the range check on "at".
    const Case cases[] = {
        {R"({"at": 1, "tap": "A"})", "s.json: expected a JSON array of steps"},
        {R"([{"at": 1, "tap": "A"})", "s.json: malformed JSON: "},
        {R"([{"at": 1e309, "tap": "A"}])", "s.json: malformed JSON: "},
        {R"([{"at": 1, "tap": "A"}, 3])", "s.json: step 2: expected an object"},
        {R"([{"tap": "A"}])", "s.json: step 1: needs \"at\""},
        {R"([{"at": "1", "tap": "A"}])", "step 1: \"at\" must be a number"},
        {R"([{"at": -0.5, "tap": "A"}])", "step 1: \"at\" must be from 0 to"},
        {R"([{"at": 2, "tap": "A"}, {"at": 1, "tap": "B"}])",
         "step 2: \"at\" 1 is before the step before it (2)"},
        {R"([{"at": 1}])", "step 1: needs one of \"tap\", \"touch\", \"key\", \"text\""},
        {R"([{"at": 1, "tap": "A", "key": "Escape"}])",
         "step 1: has both \"tap\" and \"key\"; one action per step"},
        {R"([{"at": 1, "tap": "A", "x": 3}])", "step 1: unknown key \"x\""},
        {R"([{"at": 1, "tap": ""}])", "step 1: \"tap\" is empty"},
        {R"([{"at": 1, "tap": 7}])", "step 1: \"tap\" must be a string"},
        {R"([{"at": 1, "touch": "press", "x": 1, "y": 1}])",
         "step 1: \"touch\" must be \"begin\", \"move\" or \"end\""},
        {R"([{"at": 1, "touch": "begin", "x": 1}])", "step 1: needs \"y\""},
        {R"([{"at": 1, "touch": "begin", "x": 1081, "y": 1}])",
         "step 1: \"x\" must be from 0 to 1080, not 1081"},
        {R"([{"at": 1, "touch": "begin", "x": 1, "y": 1920.5}])", "step 1: \"y\" must be from 0"},
        {R"([{"at": 1, "touch": "move", "x": 1, "y": 1}])",
         "step 1: touch \"move\" without a touch begun"},
        {R"([{"at": 1, "touch": "begin", "x": 1, "y": 1},
             {"at": 2, "touch": "begin", "x": 1, "y": 1}])",
         "step 2: a touch begins while the one begun at step 1 is held"},
        {R"([{"at": 1, "touch": "begin", "x": 1, "y": 1}, {"at": 2, "tap": "A"}])",
         "step 2: a tap while the touch begun at step 1 is held"},
        {R"([{"at": 1, "touch": "begin", "x": 1, "y": 1},
             {"at": 2, "touch": "move", "x": 1, "y": 1}])",
         "step 1: the touch begun here never ends"},
        {R"([{"at": 1, "key": "Esc"}])", "step 1: unknown key \"Esc\" (known: Escape, Back,"},
        {R"([{"at": 1, "key": 27}])", "step 1: \"key\" must be a key name"},
        {R"([{"at": 1, "text": ""}])", "step 1: \"text\" is empty"},
        {R"([{"at": 1, "screenshot": ""}])", "step 1: \"screenshot\" is empty"},
        {R"([{"at": 1, "screenshot": true}])", "step 1: \"screenshot\" must be a string"},
        {R"([{"at": 1, "screenshot": "a.png", "text": "b"}])", "step 1: has both \"text\" and"},
    };
    for (const Case& c : cases) {
        // Adds the script's text to any failure below, as the cases share the same lines of code.
        SCOPED_TRACE(c.json);
        try {
            parseInputScript(c.json, "s.json");
            // Reached only when the parser did not throw. It records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const InputScriptError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
    // A file that cannot be opened raises the same exception type as bad content, so a caller
    // needs one handler for both.
    EXPECT_THROW(loadInputScript("/nonexistent/script.json"), InputScriptError);
}

// Reference points have y growing downwards while screen points have it growing upwards, so the
// first check sends the top left corner to y = 960.
TEST(InputScriptFile, ReferencePointsLandWhereTheCanvasPutsThem) {
    // 540 x 960 is the reference shape at half size; a wider screen adds room at the sides.
    EXPECT_EQ(referenceToScreen({0, 0}, {540, 960}), Vec2(0, 960));
    EXPECT_EQ(referenceToScreen({1080, 1920}, {540, 960}), Vec2(540, 0));
    // Height sets the scale, 960 / 1920 = 0.5, so the canvas is 540 wide on a screen of 1000 and
    // leaves (1000 - 540) / 2 = 230 on each side. The middle lands at 230 + 270 = 500, and the
    // left edge in the next check at 230.
    EXPECT_EQ(referenceToScreen({540, 960}, {1000, 960}), Vec2(500, 480));
    EXPECT_EQ(referenceToScreen({0, 960}, {1000, 960}), Vec2(230, 480));
}

struct Player : ::testing::Test {
    Player() : engine(EngineOptions{CHOMP_TEST_DATA}) {
        engine.log().setEcho(false);
        input = engine.addSystem(std::make_unique<InputSystem>());
        // Half the reference size, so the tests below expect touch positions with halved numbers.
        input->setScreenSize({540, 960});
    }
    // One frame of 0.1 s with the script fed first, as the program does.
    void frame(InputScript& s, const InputScript::Locate& locate = nullptr) {
        // The script is given the time the coming frame will have, not the current one. A step at
        // 0.1 is therefore played in the first frame.
        s.feed(*input, engine.time().unscaledTime + 0.1, locate, engine.log());
        engine.frame(0.1f);
    }
    Engine engine;
    // Not owned: the engine holds the system, and this pointer is good for as long as the engine
    // lives.
    InputSystem* input;
};

// With frames of 0.1 s, the step at 0.2 is not due in the first frame, presses in the second and
// releases in the third.
TEST_F(Player, ATapPressesInOneFrameAndReleasesInTheNextAtTheObjectsCentre) {
    InputScript s(parseInputScript(R"([{"at": 0.2, "tap": "Canvas/Start"}])", "s.json"));
    std::vector<std::string> asked;
    auto locate = [&](const std::string& path) -> std::optional<Vec2> {
        asked.push_back(path);
        return Vec2(100, 200);
    };
    frame(s, locate);
    EXPECT_EQ(input->touchCount(), 0);  // not due yet
    frame(s, locate);
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->touch().phase, TouchPhase::Began);
    // The located point is used as it is, already in screen units, with no scaling or flip.
    EXPECT_EQ(input->touch().position, Vec2(100, 200));
    // The release is still owed, so a caller that stops on done() will not leave the finger down.
    EXPECT_FALSE(s.done());
    frame(s, locate);
    EXPECT_EQ(input->touch().phase, TouchPhase::Ended);
    EXPECT_TRUE(s.done());
    // The object is looked up once, for the press; the release does not ask again.
    EXPECT_EQ(asked, std::vector<std::string>{"Canvas/Start"});
    EXPECT_EQ(s.failures(), 0);
}

// All four steps are due at once, yet they take three frames: begin, then move with the key, then
// end. A step that has to wait holds back those after it, which keeps the script's order.
TEST_F(Player, StepsDueTogetherSeeOneTouchChangeAFrameInTheirOrder) {
    InputScript s(parseInputScript(R"([
        {"at": 0, "touch": "begin", "x": 540, "y": 960},
        {"at": 0, "touch": "move", "x": 1080, "y": 960},
        {"at": 0, "key": "Enter"},
        {"at": 0, "touch": "end", "x": 1080, "y": 0}])",
                                   "s.json"));
    frame(s);
    EXPECT_EQ(input->touch().phase, TouchPhase::Began);
    EXPECT_EQ(input->touch().position, Vec2(270, 480));
    EXPECT_FALSE(input->keyPressed(Key::Enter));  // waits behind the move
    frame(s);
    EXPECT_EQ(input->touch().phase, TouchPhase::Moved);
    EXPECT_EQ(input->touch().position, Vec2(540, 480));
    EXPECT_TRUE(input->keyPressed(Key::Enter));
    frame(s);
    EXPECT_EQ(input->touch().phase, TouchPhase::Ended);
    EXPECT_EQ(input->touch().position, Vec2(540, 960));
    EXPECT_FALSE(input->keyHeld(Key::Enter));  // released the frame after its press
    EXPECT_TRUE(s.done());
}

// Text from two steps due in one frame is joined in script order, and a key can arrive in that
// same frame. Neither carries over into the next.
TEST_F(Player, KeysAndTextArriveInTheFrameTheyAreDue) {
    InputScript s(parseInputScript(R"([{"at": 0.1, "text": "Zo"}, {"at": 0.1, "text": "ë"},
                                       {"at": 0.1, "key": "Backspace"}])",
                                   "s.json"));
    frame(s);
    EXPECT_EQ(input->textTyped(), "Zoë");
    EXPECT_TRUE(input->keyPressed(Key::Backspace));
    EXPECT_TRUE(input->keyHeld(Key::Backspace));
    frame(s);
    EXPECT_EQ(input->textTyped(), "");
    EXPECT_FALSE(input->keyHeld(Key::Backspace));
}

TEST_F(Player, ATapOnAMissingObjectLogsOneErrorCountsAFailureAndTheScriptGoesOn) {
    InputScript s(
        parseInputScript(R"([{"at": 0, "tap": "Canvas/Gone"}, {"at": 0, "text": "x"}])", "s.json"));
    frame(s, [](const std::string&) { return std::nullopt; });
    EXPECT_EQ(s.failures(), 1);
    EXPECT_TRUE(engine.log().contains("input step 1: no object \"Canvas/Gone\" on screen to tap"));
    // A failed tap makes no press and owes no release, so the text step behind it plays in the
    // same frame and the script is done at once.
    EXPECT_EQ(input->touchCount(), 0);
    EXPECT_EQ(input->textTyped(), "x");
    EXPECT_TRUE(s.done());
}

}  // namespace
}  // namespace chomp::test
