// Numbers and shapes of data files that the engine could not take: each refused with the
// usual one message (file, object path, field), never let through, never a crash.
#include <string>

#include "fixture.hpp"
#include "platform/data/time_fields.hpp"

namespace chomp::test {
namespace {

// One field of each kind of number a component can describe.
class Gauge : public Component {
    CHOMP_COMPONENT(Gauge, "Gauge")
public:
    int count = 0;
    // The one field described with bounds of its own, 0 to 100. `count` has the same C++ type but
    // no bounds, so only the 32-bit range limits it.
    int crowd = 0;
    float level = 0;
    double exact = 0;
    Vec3 offset{0};
    Color tint;
    Duration wait{0};
    DateTime since;
    std::shared_ptr<std::vector<float>> table;
    static void describe(TypeBuilder<Gauge>& t) {
        // The names given here are the keys the test JSON uses and the ones the refusal messages
        // quote, so renaming one means changing the expected texts too.
        t.field("count", &Gauge::count)
            .field("crowd", &Gauge::crowd, 0, 100)
            .field("level", &Gauge::level)
            .field("exact", &Gauge::exact)
            .field("offset", &Gauge::offset)
            .field("tint", &Gauge::tint)
            .field("wait", &Gauge::wait)
            .field("since", &Gauge::since)
            .field("table", &Gauge::table);
    }
};

struct DataLimits : EngineFixture {
    DataLimits() {
        // GoogleTest builds a new fixture for each test, while the static's initialiser runs once
        // per process, so `Gauge` is registered a single time however many tests run.
        static bool once = [] {
            registry().add<Gauge>();
            return true;
        }();
        (void)once;
    }
    // The message of the refusal, or "" when the file loaded.
    std::string refusal(const std::string& text) {
        // Taken afresh at each call, because one test sends many files through the same engine.
        size_t before = engine.objectCount();
        try {
            // Parsing is inside the try as well, so a LoadError from the reader and one from the
            // scene loader both come back as text. An exception of another type is not caught here
            // and fails the test.
            engine.loadSceneJson(parseDataText(text, "limits.json"), "limits.json", "limits");
        } catch (const LoadError& e) {
            EXPECT_EQ(engine.objectCount(), before) << "nothing of a refused file stays";
            return e.what();
        }
        return "";
    }
};

// The value is pasted in as raw JSON text, which lets a case give numbers no C++ type could hold.
// `gauge("crowd", "101")` yields one object "g" with a component `{"type": "Gauge", "crowd":
// 101}`.
std::string gauge(const std::string& field, const std::string& value) {
    return R"({"objects": [{"name": "g", "components": [{"type": "Gauge", ")" + field + R"(": )" +
           value + "}]}]}";
}
// As `gauge`, but the key sits on the object itself, for its transform fields.
std::string object(const std::string& key, const std::string& value) {
    return R"({"objects": [{"name": "g", ")" + key + R"(": )" + value + "}]}";
}

// `levels` objects each the child of the one before, each at `scale`.
std::string nested(int levels, const std::string& scale) {
    std::string json = "";
    // Built from the inside out: each pass wraps the text so far as the children of the next
    // object up. With two levels, n1 is written first and n0 then encloses it; the innermost
    // object gets no "children" key.
    for (int i = levels - 1; i >= 0; --i)
        json = R"({"name": "n)" + std::to_string(i) + R"(", "scale": )" + scale +
               (json.empty() ? "" : R"(, "children": [)" + json + "]") + "}";
    return R"({"objects": [)" + json + "]}";
}

TEST_F(DataLimits, AKeyGivenTwiceIsRefusedNotTakenLast) {
    try {
        parseDataText(R"({"objects": [{"name": "a", "name": "b"}]})", "twice.json");
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("twice.json: the key \"name\" is given twice"),
                  std::string::npos)
            << e.what();
    }
    // The same key in two separate objects is no duplicate.
    EXPECT_NO_THROW(parseDataText(R"({"a": {"name": 1}, "b": {"name": 2}})", "apart.json"));
}

TEST_F(DataLimits, NumbersTheEngineCannotTakeAreRefused) {
    // `expect` is only a part of the message, so most cases leave out the object path or the
    // closing words.
    struct Case {
        std::string json, expect;
    } cases[] = {
        {object("scale", "[1e15, 1, 1]"),
         "object \"g\": field \"scale\": out of range (at most 10000"},
        {object("scale", "[1, 3e38, 1]"), "field \"scale\": out of range (at most 10000"},
        {object("scale", "[1, 1, 10001]"), "field \"scale\": out of range (at most 10000"},
        {object("position", "[1e39, 0, 0]"), "field \"position\": out of range (at most 100000"},
        {object("position", "[0, -100001, 0]"), "field \"position\": out of range"},
        {object("rotation", "[0, 1e308, 0]"), "field \"rotation\": out of range (at most 1e+06"},
        {gauge("level", "3.4e38"), "field \"level\": number out of range (at most 1e+09"},
        {gauge("exact", "1e300"), "field \"exact\": number out of range"},
        {gauge("offset", "[0, 1e39, 0]"), "field \"offset\": number out of range"},
        {gauge("tint", "[1e39, 0, 0]"), "field \"tint\": number out of range"},
        {gauge("wait", "1e300"), "field \"wait\": number out of range"},
        {gauge("since", "1e19"), "field \"since\": number out of range"},
        {gauge("table", "[1, 1e19]"), "field \"table\": number out of range"},
        {gauge("count", "18446744073709551615"), "field \"count\": whole number out of the 32-bit"},
        {gauge("count", "2147483648"), "field \"count\": whole number out of the 32-bit"},
        {gauge("count", "-2147483649"), "field \"count\": whole number out of the 32-bit"},
        {gauge("count", "123456789012345678901234567890"), "field \"count\": expected a whole"},
        {gauge("crowd", "101"), "object \"g\": field \"crowd\": out of range (from 0 to 100)"},
        {gauge("crowd", "-1"), "field \"crowd\": out of range (from 0 to 100)"},
        {nested(10, "[10000, 10000, 10000]"),
         "field \"scale\": the world transform leaves the limits (scale and position at most "
         "1e+09"},
        {nested(3, "[2000, 1, 1]"), "the world transform leaves the limits"},
    };
    // In the two nested cases each scale is allowed by itself and only the product is too large:
    // 2000 on three levels makes 8e9, above the 1e9 limit for the world transform.
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string msg = refusal(c.json);
        EXPECT_NE(msg.find("limits.json: "), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
    }
    // The edges themselves load.
    for (const std::string& ok :
         {object("scale", "[10000, -10000, 0]"), object("position", "[100000, -100000, 0]"),
          gauge("crowd", "100"), nested(2, "[10000, 10000, 10000]"), gauge("level", "1e9"),
          gauge("count", "2147483647"), gauge("count", "-2147483648"),
          gauge("since", "1766534400")}) {
        // Two levels of 10000 multiply to 1e8, still under the world limit. Zero and negative
        // scales load too, as the limit is on magnitude.
        SCOPED_TRACE(ok);
        EXPECT_EQ(refusal(ok), "");
    }
}

TEST_F(DataLimits, TransformsSetAtRunTimeStayWithinTheSameLimits) {
    GameObject* o = engine.createObject("o");
    // Out of range at run time means clamped, not refused: each axis goes to the limit of 1e4 with
    // its sign kept, and the 2 stays.
    o->setLocalScale(Vec3(1e19f, -1e19f, 2));
    EXPECT_EQ(o->localScale(), Vec3(1e4f, -1e4f, 2));
    o->setLocalPosition(Vec3(3e38f, 1, -1e6f));
    EXPECT_EQ(o->localPosition(), Vec3(1e5f, 1, -1e5f));
    o->setLocalPosition(Vec3(NAN, INFINITY, 7));  // not numbers: those axes keep their value
    EXPECT_EQ(o->localPosition(), Vec3(1e5f, 1, 7));
    // A quaternion with a NaN or of zero length is no rotation, so both calls must leave the old
    // one in place.
    Quat before = o->localRotation();
    o->setLocalRotation(Quat(NAN, 0, 0, 0));
    o->setLocalRotation(Quat(0, 0, 0, 0));
    EXPECT_EQ(o->localRotation(), before);
    GameObject* parent = engine.createObject("p");
    parent->setLocalScale(Vec3(1e-4f));
    o->setParent(parent, true);  // keeping a world scale of 1e4 would take a local 1e8
    // The local limit wins over keeping the world scale: 1e4 under a parent of 1e-4 comes to about
    // 1 in the world.
    EXPECT_EQ(o->localScale().x, 1e4f);
}

// Whatever a file holds, reading it is a refusal naming the file: no exception of the JSON
// library escapes, and nesting that would exhaust the stack is refused first.
TEST_F(DataLimits, FilesThatBreakTheReaderAreRefusedNamingTheFile) {
    // Hides the namespace's `nested` within this test. It appends all openings and then all
    // closings, so 10000 levels stay cheap to build.
    auto nested = [](int levels) {
        std::string s = R"({"objects": [)";
        for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
        for (int i = 0; i < levels; ++i) s += "]}";
        return s + "]}";
    };
    struct Case {
        std::string json, expect;
    } cases[] = {
        {gauge("level", "1e309"), "limits.json: malformed JSON"},
        {object("position", "[-1e309, 0, 0]"), "limits.json: malformed JSON"},
        {nested(65), "children nested deeper than 64 levels"},
        {nested(10000), "children nested deeper than 64 levels"},
    };
    // 1e309 is beyond the largest double, about 1.8e308, so it fails in the parser before any
    // field's range is looked at.
    for (auto& c : cases) {
        // The deepest case is hundreds of kilobytes long, so only its start goes into the trace.
        SCOPED_TRACE(c.json.substr(0, 80));
        std::string msg = refusal(c.json);
        EXPECT_NE(msg.find(c.expect), std::string::npos) << msg.substr(0, 300);
    }
    // 64 levels is the deepest nesting that still loads.
    EXPECT_EQ(refusal(nested(64)), "");
}

}  // namespace
}  // namespace chomp::test
