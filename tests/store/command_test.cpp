/*
 * Runs the store's command line in-process and checks exit codes, printed text and what is left on
 * disk. Each test passes argument lists and a temporary folder through one helper, which returns
 * the code and both output streams. Nothing but the folder links one command to the next, so a
 * value read back has been through the disk. The tests expect code 0 for success, 1 for a key that
 * is not there and 2 for bad arguments. Some tests also open the store directly, to compare the
 * command's view with that of the class.
 */
#include "platform/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>
#include <sstream>

namespace by {
namespace {

using test::TempDir;

struct Result {
    int code;
    std::string out, err;
};

// Captures both streams in strings, so tests can compare the output exactly, including the
// trailing newline.
Result run(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    std::ostringstream out, err;
    const int code = store::run_command(args, dir, out, err);
    return {code, out.str(), err.str()};
}

TEST(StoreCommand, ReadingAMissingStoreCreatesNothing) {
    TempDir dir;
    // TempDir makes only the parent; "data" does not exist yet, which lets the last check prove
    // that reading did not create it.
    const auto data = dir.path() / "data";
    const Result list = run({"list"}, data);
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "");
    const Result get = run({"get", "Level"}, data);
    EXPECT_EQ(get.code, 1);
    EXPECT_EQ(get.out, "");
    EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(StoreCommand, SetGetListDeleteClear) {
    TempDir dir;
    const auto data = dir.path() / "data";
    // The steps share one folder and depend on their order. Keys are case-sensitive ("level" is
    // not found) and listed in byte order, capitals before "buildingLevel". Deleting an absent key
    // still succeeds, and an empty string counts as present: get prints a bare newline with code
    // 0, not code 1.
    const std::vector<std::pair<std::vector<std::string>, Result>> steps = {
        {{"set", "Level", "int", "5"}, {0, "", ""}},
        {{"set", "Puzzle_State", "str", "Failed twice"}, {0, "", ""}},
        {{"set", "Pin_Level", "int", "-2147483648"}, {0, "", ""}},
        {{"set", "buildingLevel", "int", "+7"}, {0, "", ""}},
        {{"get", "Level"}, {0, "5\n", ""}},
        {{"get", "Puzzle_State"}, {0, "Failed twice\n", ""}},
        {{"get", "level"}, {1, "", ""}},
        {{"list"},
         {0,
          "Level\tint\t5\nPin_Level\tint\t-2147483648\nPuzzle_State\tstr\tFailed "
          "twice\nbuildingLevel\tint\t7\n",
          ""}},
        {{"set", "Level", "str", "5"}, {0, "", ""}}, // a key takes the type of its last write
        {{"list"},
         {0,
          "Level\tstr\t5\nPin_Level\tint\t-2147483648\nPuzzle_State\tstr\tFailed "
          "twice\nbuildingLevel\tint\t7\n",
          ""}},
        {{"delete", "Pin_Level"}, {0, "", ""}},
        {{"delete", "Pin_Level"}, {0, "", ""}},
        {{"get", "Pin_Level"}, {1, "", ""}},
        {{"set", "Empty", "str", ""}, {0, "", ""}},
        {{"get", "Empty"}, {0, "\n", ""}},
        {{"clear"}, {0, "", ""}},
        {{"list"}, {0, "", ""}},
    };
    for (const auto& [args, want] : steps) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const Result got = run(args, data);
        EXPECT_EQ(got.code, want.code);
        EXPECT_EQ(got.out, want.out);
        EXPECT_EQ(got.err, want.err);
    }
}

TEST(StoreCommand, WritesAreWhatTheGameReads) {
    TempDir dir;
    ASSERT_EQ(run({"set", "Level", "int", "12"}, dir.path()).code, 0);
    ASSERT_EQ(run({"set", "Vibration_State", "str", "Off"}, dir.path()).code, 0);
    Store store(dir.path());
    EXPECT_EQ(store.get_int("Level"), 12);
    // Reading an int key as a string gives the empty default, not "12".
    EXPECT_EQ(store.get_string("Level"), "");
    EXPECT_EQ(store.get_string("Vibration_State"), "Off");
}

TEST(StoreCommand, ListKeepsOneLinePerKey) {
    TempDir dir;
    {
        // The inner scope closes the store before the command opens the same folder.
        Store store(dir.path());
        store.set_string("a\tkey", "line one\nline two\\");
    }
    const Result got = run({"list"}, dir.path());
    EXPECT_EQ(got.code, 0);
    // Tabs separate the columns and newlines end the rows, so both are escaped within keys and
    // values. The backslash is doubled as well, which keeps a real backslash followed by n
    // distinct from an escaped newline.
    EXPECT_EQ(got.out, "a\\tkey\tstr\tline one\\nline two\\\\\n");
}

TEST(StoreCommand, BadIntegersExitTwoAndChangeNothing) {
    TempDir dir;
    ASSERT_EQ(run({"set", "Level", "int", "3"}, dir.path()).code, 0);
    const auto before = test::snapshot(dir.path());
    // 2147483648 and -2147483649 lie one past either end of the 32-bit range, and the twenty-digit
    // value overflows 64 bits too.
    for (const std::string bad : {"", "abc", "2147483648", "-2147483649", "1.5", " 5", "5 ", "0x10", "1e3",
                                  "+-1", "--1", "99999999999999999999"}) {
        SCOPED_TRACE("value '" + bad + "'");
        const Result got = run({"set", "Level", "int", bad}, dir.path());
        EXPECT_EQ(got.code, 2);
        EXPECT_EQ(got.out, "");
        EXPECT_NE(got.err.find("'" + bad + "'"), std::string::npos) << got.err;
        EXPECT_NE(got.err.find("not a 32-bit integer"), std::string::npos) << got.err;
    }
    // Compares the folder with the snapshot taken before the loop, so a rejected value must leave
    // the files as they were, not just the key.
    EXPECT_TRUE(test::snapshot(dir.path()) == before) << test::names(dir.path());
    EXPECT_EQ(run({"get", "Level"}, dir.path()).out, "3\n");
}

TEST(StoreCommand, UsageErrorsNameWhatWasWrong) {
    TempDir dir;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "missing subcommand"},
        {{"show"}, "unknown subcommand 'show'"},
        {{"get"}, "'get' takes 1 argument, got 0"},
        {{"get", "a", "b"}, "'get' takes 1 argument, got 2"},
        {{"set", "Level", "int"}, "'set' takes 3 arguments, got 2"},
        {{"set", "Level", "float", "1"}, "type must be int or str, not 'float'"},
        {{"list", "extra"}, "'list' takes 0 arguments, got 1"},
        {{"clear", "now"}, "'clear' takes 0 arguments, got 1"},
        {{"delete"}, "'delete' takes 1 argument, got 0"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        // The folder does not exist beforehand, so arguments must be rejected before a store is
        // created there; the check after the loop relies on this.
        const Result got = run(args, dir.path() / "data");
        EXPECT_EQ(got.code, 2);
        EXPECT_NE(got.err.find(message), std::string::npos) << got.err;
        EXPECT_NE(got.err.find("usage: store list"), std::string::npos) << got.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
}

TEST(StoreCommand, ParseInt32AcceptsWholeDecimalsOnly) {
    EXPECT_EQ(store::parse_int32("0"), 0);
    // Leading zeros do not mean octal: "007" is 7.
    EXPECT_EQ(store::parse_int32("007"), 7);
    EXPECT_EQ(store::parse_int32("+2147483647"), INT32_MAX);
    // The magnitude 2147483648 does not fit a positive int32, so negating after parsing into 32
    // bits would not work for this value.
    EXPECT_EQ(store::parse_int32("-2147483648"), INT32_MIN);
    EXPECT_EQ(store::parse_int32("+"), std::nullopt);
    EXPECT_EQ(store::parse_int32("-"), std::nullopt);
    EXPECT_EQ(store::parse_int32("12a"), std::nullopt);
}

} // namespace
} // namespace by
