// Broken scene files: each kind of error stops the load with one message naming file, place and need.
#include "test_components.h"

#include "core/resources.h"
#include "core/scene_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace by {
namespace {
namespace fs = std::filesystem;

struct BrokenCase {
    const char* what;
    const char* text;
    const char* message;
};

class BrokenSceneFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSceneFile, NamesFilePlaceAndExpectation) {
    test::setup();
    const fs::path dir = fs::temp_directory_path() / ("by_broken_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    resources::set_root(dir);
    const fs::path file = dir / "scenes" / (std::string(GetParam().what) + ".json");
    std::ofstream(file) << GetParam().text;
    try {
        content::read_scene(file);
        FAIL() << "loaded a broken file";
    } catch (const ContentFileError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    fs::remove_all(dir);
}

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
                   "content/scenes/no_name.json:1:16: at /objects/0: expected a non-empty \"name\""}),
    [](const auto& row) { return std::string(row.param.what); });

} // namespace
} // namespace by
