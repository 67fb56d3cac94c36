// Scenario lines: every bad line names the file, the line and what was expected.
#include "platform/runtime/scenario.h"

#include <gtest/gtest.h>

namespace by::runtime {
namespace {

TEST(Scenario, GoodLinesParse) {
    auto cmds =
        parse_scenario_text("wait 1.5 # a comment\n\nframes 3\npress Main Camera\n"
                            "touch 2 down 10 20\nstore set Puzzle_State str Failed again\nkey space\n",
                            "s");
    // Seven lines give six commands: the blank one yields nothing, and the comment after wait is
    // cut off.
    ASSERT_EQ(cmds.size(), 6u);
    EXPECT_EQ(cmds[0].number, 1.5);
    EXPECT_EQ(cmds[1].count, 3);
    EXPECT_EQ(cmds[2].words[0], "Main Camera") << "targets may hold spaces";
    EXPECT_EQ(cmds[3].id, 2);
    EXPECT_EQ(cmds[3].y, 20);
    // The word set is not among the words kept, and the value takes the rest of the line with its
    // blank.
    EXPECT_EQ(cmds[4].words, (std::vector<std::string>{"Puzzle_State", "str", "Failed again"}));
    EXPECT_EQ(cmds[5].line, 7);

    // Any blank the words are split on also ends a target, and none is left at its end (CRLF files).
    cmds = parse_scenario_text("press\vPlay Button\r\nshot\rend.png\r\n", "s");
    // The carriage return between shot and end.png separates words but does not end the line, so
    // there are two commands and not three.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].words[0], "Play Button");
    EXPECT_EQ(cmds[1].words[0], "end.png");
}

TEST(Scenario, BadLinesNameFileLineAndExpectation) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"jump 3",
         "s:1: unknown command \"jump\" (expected wait, frames, press, tap, pointer, touch, wheel, key, ads, "
         "ad, store, shot, dump, background, foreground or quit)"},
        {"background now", "s:1: background: expected 0 arguments (background), got 1"},
        {"wait", "s:1: wait: expected 1 argument (wait SECONDS), got 0"},
        {"wait 1 2", "s:1: wait: expected 1 argument (wait SECONDS), got 2"},
        {"wait -1", "s:1: wait: expected a number of seconds of at least 0, got \"-1\""},
        {"frames 2.5", "s:1: frames: expected a whole number of frames, got \"2.5\""},
        {"tap 10", "s:1: tap: expected 2 arguments (tap X Y), got 1"},
        {"tap 10 y", "s:1: tap: expected a pixel y, got \"y\""},
        {"tap 1e39 0", "s:1: tap: expected a pixel x, got \"1e39\""},
        {"wheel -4e38", "s:1: wheel: expected a scroll-wheel value, got \"-4e38\""},
        {"pointer hover 1 2", "s:1: pointer: expected down or move or up, got \"hover\""},
        {"touch a down 1 2", "s:1: touch: expected a touch id, got \"a\""},
        {"ads maybe", "s:1: ads: expected fill or nofill, got \"maybe\""},
        {"ad skip", "s:1: ad: expected close or reward or fail, got \"skip\""},
        {"store set Level int five", "s:1: store: expected a 32-bit integer, got \"five\""},
        {"store set Level int 4294967296", "s:1: store set: expected a 32-bit integer, got \"4294967296\""},
        {"store put Level", "s:1: store: expected set or delete, got \"put\""},
        {"press", "s:1: press: expected 1 argument (press TARGET), got 0"},
        {"dump now", "s:1: dump: expected 0 arguments (dump), got 1"},
    };
    for (const auto& [line, message] : table) {
        try {
            parse_scenario_text("# header\n" + line + "\n", "s");
            // Reached only if the parser did not throw. The loop goes on, so one run reports every
            // row that fails.
            ADD_FAILURE() << "accepted: " << line;
        } catch (const ScenarioError& e) {
            std::string expected = message;
            // Only the first :1: is replaced, the one right after the file name, so the rest of
            // the message is compared as the table gives it.
            expected.replace(expected.find(":1:"), 3, ":2:");
            EXPECT_EQ(e.what(), expected);
        }
    }
}

} // namespace
} // namespace by::runtime
