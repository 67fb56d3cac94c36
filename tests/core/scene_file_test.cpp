// Broken scene files: each kind of error stops the load with one message naming file, place and need.
#include "test_components.h"

#include "platform/core/resources.h"
#include "platform/core/scene_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace by {
namespace {
namespace fs = std::filesystem;

struct BrokenCase {
    // Serves as file name, as part of the expected message and as the name of the test. It must
    // therefore be unique in the table and hold only letters, digits and underscores, which is
    // what GoogleTest accepts in a test name.
    const char* what;
    // Line breaks inside the text are part of the case: they put the error on a known line, so
    // that line and column can both be checked.
    const char* text;
    // Line and column count from 1. For a bad or unknown field they point at the value, not the
    // key: in unknown_field the key starts at column 24 and its value 3 at column 32. For
    // something absent they point at the opening brace of the object or component that lacks it,
    // as in no_name (1:16).
    const char* message;
};

class BrokenSceneFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSceneFile, NamesFilePlaceAndExpectation) {
    // Must come before set_root below, because setup points the resources at the fixture folder.
    // It also registers Recorder and Needy, without which the field cases would stop at an unknown
    // component type.
    test::setup();
    const fs::path dir = fs::temp_directory_path() / ("by_broken_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    resources::set_root(dir);
    // The file lies in a temporary folder, yet the messages call it content/scenes/...: the path
    // is reported relative to the resource root, so the texts do not depend on the machine.
    const fs::path file = dir / "scenes" / (std::string(GetParam().what) + ".json");
    // The unnamed stream is closed at the end of the statement, so read_scene finds the complete
    // text.
    std::ofstream(file) << GetParam().text;
    try {
        content::read_scene(file);
        FAIL() << "loaded a broken file";
    } catch (const ContentFileError& e) {
        // The whole message is compared, so a change of wording, position or JSON path in the
        // loader has to be made in the table as well.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    fs::remove_all(dir);
}

// The number cases fail at different stages. 1e999 does not fit a double, so parsing itself stops;
// 1e39 parses but exceeds a float, and 4294967296 is 2^32, which would wrap to 0 in a 32-bit int.
// not_a_template names its own file as the template: the file exists but has no "template" key,
// unlike misspelt_template, where no file is found. A dangling path is an error even for
// Recorder's optional target. For Needy's required fields an absent key, a null and a null inside
// a list each have their own message.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSceneFile,
    ::testing::Values(
        BrokenCase{
            "syntax", "{ \"objects\": [\n  { \"name\": \"A\" \n ]\n}",
            "content/scenes/syntax.json:3:2: not valid JSON: syntax error while parsing object - unexpected "
            "']'; expected '}'"},
        BrokenCase{
            "number_overflow", "{ \"objects\": [\n  { \"name\": \"A\", \"rotation\": 1e999 } ] }",
            "content/scenes/number_overflow.json:2:30: not valid JSON: number overflow parsing '1e999'"},
        BrokenCase{
            "unknown_type",
            "{ \"objects\": [\n  { \"name\": \"A\",\n    \"components\": [ { \"type\": \"Recordr\" } ] } ] }",
            "content/scenes/unknown_type.json:3:31: at /objects/0/components/0/type: unknown component type "
            "\"Recordr\""},
        BrokenCase{"unknown_field",
                   "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Recorder\", "
                   "\"valu\": 3 } ] } ] }",
                   "content/scenes/unknown_field.json:2:32: at /objects/0/components/0/valu: unknown field "
                   "\"valu\" of "
                   "Recorder"},
        BrokenCase{
            "wrong_type",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Recorder\", \"value\": "
            "\"three\" } ] } ] }",
            "content/scenes/wrong_type.json:2:33: at /objects/0/components/0/value: expected an integer, got "
            "\"three\""},
        BrokenCase{
            "missing_ref",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Recorder\", \"target\": "
            "\"/Nowhere\" } ] } ] }",
            "content/scenes/missing_ref.json:2:34: at /objects/0/components/0/target: no object at path "
            "\"/Nowhere\""},
        BrokenCase{"unknown_key", "{ \"objects\": [ { \"name\": \"A\",\n \"postion\": [0, 0] } ] }",
                   "content/scenes/unknown_key.json:2:13: at /objects/0/postion: unknown key \"postion\" (an "
                   "object has "
                   "name, tag, active, position, rotation, scale, components, children)"},
        BrokenCase{"no_name", "{ \"objects\": [ { \"tag\": \"x\" } ] }",
                   "content/scenes/no_name.json:1:16: at /objects/0: expected a non-empty \"name\""},
        BrokenCase{
            "huge_scale", "{ \"objects\": [\n  { \"name\": \"A\", \"scale\": 1e39 } ] }",
            "content/scenes/huge_scale.json:2:27: at /objects/0/scale: expected a number no larger than "
            "3.4e38, got 1e+39"},
        BrokenCase{"huge_colour_part",
                   "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Needy\", "
                   "\"tint\": [1, -1e39, 0] } ] } ] }",
                   "content/scenes/huge_colour_part.json:2:33: at /objects/0/components/0/tint/1: expected a "
                   "number no larger than 3.4e38, got -1e+39"},
        BrokenCase{
            "huge_integer",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Recorder\", "
            "\"value\": 4294967296 } ] } ] }",
            "content/scenes/huge_integer.json:2:33: at /objects/0/components/0/value: expected an integer "
            "from -2147483648 to 2147483647, got 4294967296"},
        BrokenCase{
            "misspelt_template",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Recorder\", "
            "\"prefab\": \"Templates/Puzzles/Pin_Level_l1\" } ] } ] }",
            "content/scenes/misspelt_template.json:2:34: at /objects/0/components/0/prefab: no template "
            "\"Templates/Puzzles/Pin_Level_l1\" (no file content/Templates/Puzzles/Pin_Level_l1.json)"},
        BrokenCase{
            "not_a_template",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Recorder\", "
            "\"prefab\": \"scenes/not_a_template\" } ] } ] }",
            "content/scenes/not_a_template.json:2:34: at /objects/0/components/0/prefab: \"scenes/not_a_template\" "
            "is no template (content/scenes/not_a_template.json has no \"template\")"},
        BrokenCase{
            "required_null",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Needy\", "
            "\"target\": null, \"targets\": [] } ] } ] }",
            "content/scenes/required_null.json:2:31: at /objects/0/components/0/target: \"target\" of Needy "
            "is required: expected an object or template, got null"},
        BrokenCase{
            "required_null_entry",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Needy\", "
            "\"target\": \"/A\", \"targets\": [\"/A\", null] } ] } ] }",
            "content/scenes/required_null_entry.json:2:55: at /objects/0/components/0/targets/1: "
            "\"targets\" of Needy is required: expected an object or template in every entry, got null"},
        BrokenCase{
            "required_missing",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Needy\", "
            "\"targets\": [] } ] } ] }",
            "content/scenes/required_missing.json:2:2: at /objects/0/components/0: missing \"target\": "
            "Needy cannot work without it"},
        BrokenCase{
            "required_dangling",
            "{ \"objects\": [ { \"name\": \"A\", \"components\": [\n { \"type\": \"Needy\", "
            "\"target\": \"/B\", \"targets\": [] } ] } ] }",
            "content/scenes/required_dangling.json:2:31: at /objects/0/components/0/target: no object at "
            "path \"/B\""}),
    [](const auto& row) { return std::string(row.param.what); });

} // namespace
} // namespace by
