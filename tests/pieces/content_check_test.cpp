// The content check: every puzzle of the game and every fixture puzzle keeps the authoring rules, and
// each broken rule is refused with a message naming the file and the object.
#include "game/author/content_check.h"

#include "world.h"

#include "platform/core/resources.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using author::check_content;
using author::check_file;

// Puts each finding on its own line for a failure message; no findings give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

class ContentCheck : public ::testing::Test {
protected:
    // Runs before each test, so the types are registered and the content root is set before a file
    // is checked.
    void SetUp() override {
        register_all();
        resources::set_root(BY_CONTENT);
    }
};

TEST_F(ContentCheck, TheGamesContentKeepsEveryRule) {
    const auto findings = check_content(BY_CONTENT_SOURCE);
    EXPECT_TRUE(findings.empty()) << joined(findings);
}

// The directory walk does not descend, so the files under "broken", which must fail, are not
// picked up here.
TEST_F(ContentCheck, EveryFixturePuzzleKeepsEveryRule) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BY_PIECE_FIXTURES))
        if (entry.path().extension() == ".json") {
            ++checked;
            const auto findings = check_file(entry.path());
            EXPECT_TRUE(findings.empty()) << joined(findings);
        }
    // The lower bound keeps the test from passing on an empty directory, where the loop would
    // check nothing.
    EXPECT_GE(checked, 17);
}

TEST_F(ContentCheck, RefusesEachBrokenRuleNamingTheFileAndTheObject) {
    // One row is a file name without its extension, the path of the offending object, and a
    // fragment that the message must contain.
    struct Case {
        const char* file;
        const char* object;
        const char* says;
    };
    for (const Case& c : {
             Case{"Root_Active", "/Root_Active", "a puzzle root is authored active"},
             Case{"Missile_No_Wall", "/Missile_No_Wall/Cannon",
                  "meets no solid collider of an object named \"Wall\""},
             Case{"Effect_Forever", "/Effect_Forever/Dart",
                  "Hit_Particle \"/Effect_Forever/Spark\" does not end itself"},
             Case{"Pipe_270", "/Pipe_270/Holder/Pipe", "270 is never read"},
             Case{"Pipe_Quarter", "/Pipe_Quarter/Holder/Pipe", "half a turn apart"},
             Case{"Pipe_None", "/Pipe_None/Holder/Pipe", "is empty"},
             Case{"Stray_Boran_Scene", "/Menu/Boran", "an object named \"Boran\" outside a puzzle root"},
             Case{"Pin_No_Collider", "/Pin_No_Collider/Pin", "a pin has no collider"},
             Case{"Pin_No_Name", "/Pin_No_Name/Pin", "Pin_Name \"\" is neither \"Pull\" nor \"Destroy\""},
             Case{"Character_No_Body", "/Character_No_Body/Boran", "Boran_Pin has no Body"},
             Case{"Enemy_No_Collider", "/Enemy_No_Collider/Enemy", "Enemy has no collider"},
         }) {
        SCOPED_TRACE(c.file);
        const std::string file = std::string(BY_PIECE_FIXTURES) + "/broken/" + c.file + ".json";
        const auto findings = check_file(file);
        // Exactly one finding means that the file breaks the intended rule and no other, and that
        // the one rule is not reported twice. It is an ASSERT because the first element is read
        // next.
        ASSERT_EQ(findings.size(), 1u) << joined(findings);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. For Pipe_270 the message must begin with the file path, then ":
        // /Pipe_270/Holder/Pipe: ".
        EXPECT_EQ(findings[0].rfind(file + ": " + c.object + ": ", 0), 0u) << findings[0];
        EXPECT_NE(findings[0].find(c.says), std::string::npos) << findings[0];
    }
}

// A template path that names no file is a load error of the file that names it, with its line.
TEST_F(ContentCheck, RefusesATemplatePathThatNamesNoTemplate) {
    const std::string file = std::string(BY_PIECE_FIXTURES) + "/broken/Misspelt_Template.json";
    const auto findings = check_file(file);
    ASSERT_EQ(findings.size(), 1u) << joined(findings);
    // A load error carries a line number where a rule finding carries an object path: the file
    // path is followed directly by ":8:".
    EXPECT_EQ(findings[0].rfind(file + ":8:", 0), 0u) << findings[0];
    EXPECT_NE(findings[0].find("no template \"Templates/Puzzles/Dusst\""), std::string::npos) << findings[0];
}

} // namespace
} // namespace by::test
