// Broken controller files: each error names the file, the line and column, the place and the expectation,
// and a scene that refers to a broken controller does not load.
#include "anim_test_util.h"

#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/core/trace.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace by {
namespace {
namespace fs = std::filesystem;

// Builds an empty content folder and makes it the resource root, so a test reads only the files it
// writes. The folder goes with the object, but the root is not put back; a following test sets its
// own through setup.
class TempContent {
public:
    TempContent() {
        test::setup();
        // Must follow setup, which installs a writer that collects lines and sets the root to the
        // fixtures; both are replaced here.
        trace::set_writer({});
        dir_ = fs::temp_directory_path() /
               ("by_anim_" + std::to_string(::getpid()) + "_" + std::to_string(++count_));
        fs::create_directories(dir_ / "Animations");
        fs::create_directories(dir_ / "scenes");
        resources::set_root(dir_);
    }
    ~TempContent() { fs::remove_all(dir_); }
    // Replaces a file that exists and returns its full path. The stream is a temporary, closed at
    // the end of its statement, so the text is written out before the path is returned. rel must
    // lie in Animations or scenes, as opening a file makes no folders.
    fs::path write(const std::string& rel, const std::string& text) const {
        std::ofstream(dir_ / rel) << text;
        return dir_ / rel;
    }

private:
    fs::path dir_;
    static inline int count_ = 0;
};

struct BrokenCase {
    // Names both the file and the test, so each must be unique and made of letters, digits and
    // underscores only.
    const char* what;
    const char* text;
    const char* message; // after "content/Animations/<what>.json:"
};

class BrokenController : public ::testing::TestWithParam<BrokenCase> {};

// Any other exception type escapes the catch and fails the test too. The whole message is
// compared, so a change of wording or of position has to be made in the table as well.
TEST_P(BrokenController, NamesFilePlaceAndExpectation) {
    TempContent content;
    const auto& c = GetParam();
    const fs::path file = content.write("Animations/" + std::string(c.what) + ".json", c.text);
    try {
        anim::read_file(file);
        FAIL() << "read a broken file";
    } catch (const ContentFileError& e) {
        // Messages give the path from the content folder on, not the temporary folder, which is
        // why the expected text can be fixed.
        EXPECT_EQ(std::string(e.what()), "content/Animations/" + std::string(c.what) + ".json:" + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenController,
    ::testing::Values(
        BrokenCase{"syntax", "{ \"states\": [\n  { \"name\": \"A\" \n ]\n}",
                   "3:2: not valid JSON: syntax error while parsing object - unexpected ']'; expected '}'"},
        BrokenCase{"number_overflow", "{ \"states\": [\n { \"name\": \"A\", \"length\": -2e400 } ] }",
                   "2:27: not valid JSON: number overflow parsing '-2e400'"},
        BrokenCase{"no_states", "{ \"default\": \"A\" }",
                   "1:1: at /: expected a controller: { \"states\": [ ... ], \"transitions\": [ ... ] }"},
        BrokenCase{
            "unknown_key", "{ \"states\": [\n { \"name\": \"A\", \"lenght\": 1 } ] }",
            "2:27: at /states/0/lenght: unknown key \"lenght\" (a state has name, length, loop, tracks, "
            "events)"},
        BrokenCase{
            "property",
            "{ \"states\": [ { \"name\": \"A\", \"tracks\": [\n  { \"property\": \"colour\", \"keys\": [[0, "
            "1]] } "
            "] } ] }",
            "2:17: at /states/0/tracks/0/property: expected one of position, scale, rotation, color, alpha, "
            "picture, sprite_rotation, got \"colour\""},
        BrokenCase{
            "relative_position",
            "{ \"states\": [ { \"name\": \"A\", \"tracks\": [\n  { \"property\": \"position\", "
            "\"relative\": true, \"keys\": [[0, [1, 0]]] } ] } ] }",
            "2:41: at /states/0/tracks/0/relative: only rotation and scale tracks can be relative (position "
            "keys always are)"},
        BrokenCase{"relative_scale_zero",
                   "{ \"states\": [ { \"name\": \"A\", \"tracks\": [\n  { \"property\": \"scale\", "
                   "\"relative\": true, \"keys\": [[0, 1], [1, 0]] } ] } ] }",
                   "2:65: at /states/0/tracks/0/keys/1/1: a relative scale multiplies the object's own: its "
                   "keys must "
                   "be above 0"},
        BrokenCase{"bad_value",
                   "{ \"states\": [ { \"name\": \"A\", \"tracks\": [\n  { \"property\": \"position\", "
                   "\"keys\": [[0, "
                   "\"up\"]] } ] } ] }",
                   "2:42: at /states/0/tracks/0/keys/0/1: expected [x, y] or [x, y, z], got \"up\""},
        BrokenCase{"order",
                   "{ \"states\": [ { \"name\": \"A\", \"tracks\": [\n  { \"property\": \"alpha\", \"keys\": "
                   "[[0.5, 1], "
                   "[0.2, 0]] } ] } ] }",
                   "2:46: at /states/0/tracks/0/keys/1/0: keys must be in time order: 0.200000 s follows "
                   "0.500000 s"},
        BrokenCase{
            "beyond_length",
            "{ \"states\": [ { \"name\": \"A\", \"length\": 1,\n  \"events\": [ { \"time\": 1.5, "
            "\"operation\": "
            "\"Shoot\" } ] } ] }",
            "2:25: at /states/0/events/0/time: an event at 1.500000 s lies beyond the state's length of "
            "1.000000 s"},
        BrokenCase{"loop_without_length", "{ \"states\": [ { \"name\": \"A\", \"loop\": true } ] }",
                   "1:15: at /states/0: a looping state needs a length above 0"},
        BrokenCase{"twice", "{ \"states\": [ { \"name\": \"A\" },\n { \"name\": \"A\" } ] }",
                   "2:12: at /states/1/name: a second state named \"A\""},
        BrokenCase{
            "transition_to",
            "{ \"states\": [ { \"name\": \"A\" }, { \"name\": \"B\" } ],\n  \"transitions\": [ { \"from\": "
            "\"A\", \"trigger\": \"Go\", \"to\": \"C\" } ] }",
            "2:58: at /transitions/0/to: expected a state of this controller: \"A\", \"B\", got \"C\""},
        BrokenCase{"any_without_trigger",
                   "{ \"states\": [ { \"name\": \"A\" } ],\n  \"transitions\": [ { \"from\": \"*\", \"to\": "
                   "\"A\" } ] }",
                   "2:20: at /transitions/0: a transition from any state needs a trigger"},
        BrokenCase{"event_without_operation",
                   "{ \"states\": [ { \"name\": \"A\", \"events\": [\n { \"time\": 0 } ] } ] }",
                   "2:2: at /states/0/events/0: expected an \"operation\""}),
    [](const auto& row) { return std::string(row.param.what); });

TEST(ControllerFile, SceneWithABrokenControllerDoesNotLoad) {
    TempContent content;
    content.write("Animations/Broken.json", "{ \"states\": [ { \"name\": \"A\", \"loop\": true } ] }");
    const fs::path scene = content.write(
        "scenes/Stage.json",
        "{ \"objects\": [ { \"name\": \"Gun\", \"components\": [\n"
        "  { \"type\": \"AnimationController\", \"controller\": \"Animations/Broken\" } ] } ] }");
    try {
        content::read_scene(scene);
        FAIL() << "loaded a scene with a broken controller";
    } catch (const ContentFileError& e) {
        // The error is nested: 2:50 is where the controller's path starts in the scene, and 1:15
        // is the place of the fault inside the controller file that it names.
        EXPECT_EQ(
            std::string(e.what()),
            "content/scenes/Stage.json:2:50: at /objects/0/components/0/controller: broken animation "
            "controller: content/Animations/Broken.json:1:15: at /states/0: a looping state needs a length "
            "above 0");
    }
    // Mended first, so what is left to go wrong in the second scene is the controller that does
    // not exist.
    content.write("Animations/Broken.json", "{ \"states\": [ { \"name\": \"A\" } ] }");
    try {
        content::read_scene(content.write(
            "scenes/Other.json", "{ \"objects\": [ { \"name\": \"Other\", \"components\": [\n"
                                 "  { \"type\": \"AnimationController\", \"controller\": \"Animations/Gone\" "
                                 "} ] } ] }"));
        FAIL() << "loaded a scene with a missing controller";
    } catch (const ContentFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "content/scenes/Other.json:2:50: at /objects/0/components/0/controller: "
                  "broken animation controller: no animation controller at resource path "
                  "\"Animations/Gone\"");
    }
}

TEST(ControllerFile, CheckAllFindsBrokenControllersAnywhereInContent) {
    TempContent content;
    content.write("Animations/Good.json", "{ \"states\": [ { \"name\": \"A\" } ] }");
    // An object without "states" is passed over by check_all, though read_file refuses one, as the
    // "no_states" row shows. Other content may therefore lie beside the controllers.
    content.write("Animations/NotAController.json", "{ \"template\": { \"name\": \"X\" } }");
    EXPECT_NO_THROW(anim::check_all());
    // With "states" present the file counts as a controller, and an empty list is then an error.
    content.write("Animations/Bad.json", "{ \"states\": [] }");
    EXPECT_THROW(anim::check_all(), ContentFileError);
}

TEST(ControllerFile, SetControllerReportsAndKeepsRunning) {
    TempContent content;
    content.write("Animations/Bad.json", "{ \"states\": 3 }");
    test::AnimWorld w;
    auto* a = w.engine.create_object("Gun")->add<anim::AnimationController>();
    // Unlike read_file, set_controller answers a bad or missing file by returning false, so the
    // caller is not stopped by an exception.
    EXPECT_FALSE(a->set_controller("Animations/Bad"));
    EXPECT_FALSE(a->set_controller("Animations/Nowhere"));
    // With no states loaded these calls and the five frames must pass without effect, leaving the
    // state name empty.
    a->play("A");
    a->set_trigger("Go");
    w.run(5);
    EXPECT_EQ(a->state(), "");
}

} // namespace
} // namespace by
