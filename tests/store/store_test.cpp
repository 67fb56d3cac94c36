/*
 * Exercises Store through its public calls against real SQLite files, each store in a scratch
 * folder of its own. The StoreAccess tests cover values, keys and reopening; StoreTrace and
 * StoreFailure watch the trace through a TraceCatcher, which has to exist before the action whose
 * lines it should see. Failures are provoked for real, by a second connection that holds the write
 * lock, by a path that cannot be a folder or by folder permissions. What reached the disk is then
 * checked through a newly opened store or by comparing the folder's bytes. StoreGlobal covers the
 * process-wide current store and the default data folder.
 */
#include "platform/store/store.h"
#include "store_test_util.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <unistd.h>

namespace by {
namespace {

using test::TempDir;
using test::TraceCatcher;
using Value = std::variant<std::int32_t, std::string>;

TEST(StoreAccess, MissingKeysReadAsZeroAndEmpty) {
    TempDir dir;
    Store store(dir.path());
    EXPECT_EQ(store.get_int("Level"), 0);
    EXPECT_EQ(store.get_string("Puzzle_State"), "");
    // A missing key reads like a stored 0 or empty string; has_key is what tells the two apart.
    EXPECT_FALSE(store.has_key("Level"));
    EXPECT_TRUE(store.entries().empty());
}

TEST(StoreAccess, ValuesRoundTripExactly) {
    TempDir dir;
    Store store(dir.path());
    // The length of 3 keeps the NUL and the "b"; without it the string would end after "a".
    const std::string with_nul("a\0b", 3);
    const std::string long_text(100000, 'x');
    const std::vector<std::pair<std::string, Value>> cases = {
        {"max", INT32_MAX},
        {"min", INT32_MIN},
        {"zero", 0},
        {"empty", std::string()},
        {"nul", with_nul},
        {"long", long_text},
        {"utf8", "Bör\xc3\xa4"},
        {"", std::string("empty key")},
        {"with space", "On Off"},
    };
    // All writes come before the first read, so a key that overwrote another one, such as the
    // empty key, would show up below.
    for (const auto& [key, value] : cases) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            ASSERT_TRUE(store.set_int(key, *i));
        } else {
            ASSERT_TRUE(store.set_string(key, std::get<std::string>(value)));
        }
    }
    for (const auto& [key, value] : cases) {
        // Names the key in a failure message, since the checks in this loop look the same for each
        // case.
        SCOPED_TRACE(key);
        EXPECT_TRUE(store.has_key(key));
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            EXPECT_EQ(store.get_int(key), *i);
        } else {
            EXPECT_EQ(store.get_string(key), std::get<std::string>(value));
        }
    }
}

TEST(StoreAccess, KeysAreCaseSensitive) {
    TempDir dir;
    Store store(dir.path());
    store.set_int("Level", 5);
    store.set_int("level", 7);
    EXPECT_EQ(store.get_int("Level"), 5);
    EXPECT_EQ(store.get_int("level"), 7);
    // This spelling was not written; a lookup that ignored case would give 5 or 7 here.
    EXPECT_EQ(store.get_int("LEVEL"), 0);
    store.delete_key("level");
    EXPECT_EQ(store.get_int("Level"), 5);
}

// A key holds one value with one type. Writing the other type replaces both, and reading through
// the wrong type gives the default without converting.
TEST(StoreAccess, KeyWrittenAsOneTypeIsMissingThroughTheOther) {
    TempDir dir;
    Store store(dir.path());
    store.set_int("Stage", 2);
    EXPECT_EQ(store.get_string("Stage"), "");
    EXPECT_TRUE(store.has_key("Stage"));

    store.set_string("Stage", "7");
    // The text "7" is not turned into the number 7.
    EXPECT_EQ(store.get_int("Stage"), 0);
    EXPECT_EQ(store.get_string("Stage"), "7");

    store.set_int("Stage", 3);
    EXPECT_EQ(store.get_string("Stage"), "");
    EXPECT_EQ(store.get_int("Stage"), 3);
    // Three writes of two types leave one entry, so ints and strings share one set of keys.
    ASSERT_EQ(store.entries().size(), 1u);
}

TEST(StoreAccess, DeleteAndDeleteAll) {
    TempDir dir;
    Store store(dir.path());
    store.set_int("Level", 12);
    store.set_string("Sound_State", "On");
    store.set_int("Intro_State", 1);

    EXPECT_TRUE(store.delete_key("DustState")); // deleting a missing key is not an error
    EXPECT_TRUE(store.delete_key("Level"));
    EXPECT_FALSE(store.has_key("Level"));
    EXPECT_EQ(store.get_int("Level"), 0);
    EXPECT_EQ(store.get_string("Sound_State"), "On");

    EXPECT_TRUE(store.delete_all());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(store.get_int("Intro_State"), 0);
    // Clearing must leave a store that still takes writes.
    store.set_int("Level", 1);
    EXPECT_EQ(store.get_int("Level"), 1);
}

TEST(StoreAccess, EntriesAreSortedByKeyWithTheirType) {
    TempDir dir;
    Store store(dir.path());
    store.set_string("b", "two");
    store.set_int("a", 1);
    store.set_int("B", 3);
    // "a2" sorts after its prefix "a" and before "b", and its empty text must come back as a
    // string entry, not as a missing one.
    store.set_string("a2", "");
    const auto entries = store.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "B"); // byte order: capitals first
    // Variants are equal only if they hold the same alternative, so these comparisons check the
    // type as well as the value.
    EXPECT_EQ(entries[0].value, Value(3));
    EXPECT_EQ(entries[1].key, "a");
    EXPECT_EQ(entries[1].value, Value(1));
    EXPECT_EQ(entries[2].key, "a2");
    EXPECT_EQ(entries[2].value, Value(std::string()));
    EXPECT_EQ(entries[3].key, "b");
    EXPECT_EQ(entries[3].value, Value(std::string("two")));
}

TEST(StoreAccess, ProgressSurvivesReopeningWithoutASaveCall) {
    TempDir dir;
    // Neither folder exists yet, so the store has to create both levels.
    const auto data = dir.path() / "nested" / "data";
    {
        Store store(data);
        store.set_int("Level", 4);
        store.set_string("failedPuzzle", "true");
        store.set_int("Pin_Level", 3);
        // A deletion has to survive the reopening just as the writes do.
        store.delete_key("Pin_Level");
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "progress.db"));
    // Set up before the store, so that an error logged while opening is caught too.
    TraceCatcher trace;
    Store store(data);
    EXPECT_EQ(store.get_int("Level"), 4);
    EXPECT_EQ(store.get_string("failedPuzzle"), "true");
    EXPECT_FALSE(store.has_key("Pin_Level"));
    EXPECT_TRUE(trace.errors().empty());
}

TEST(StoreAccess, WritesFromAnotherProcessAreSeenAtOnce) {
    TempDir dir;
    Store game(dir.path());
    game.set_int("Level", 1);
    std::ostringstream out, err;
    // The command gets only the folder, while `game` stays open. The next read must give its 9 and
    // not the 1 that `game` wrote itself.
    ASSERT_EQ(store::run_command({"set", "Level", "int", "9"}, dir.path(), out, err), 0) << err.str();
    EXPECT_EQ(game.get_int("Level"), 9);
}

TEST(StoreTrace, WritesEmitEventsAfterTheySucceed) {
    TempDir dir;
    Store store(dir.path());
    TraceCatcher trace;
    store.set_int("Level", 2);
    store.set_int("Level", 2); // an unchanged value is still a write the game made
    store.set_string("Sound_State", "On");
    store.delete_key("DustState");
    store.delete_all();
    EXPECT_EQ(store.get_int("Level"), 0);

    // Lines are gathered kind by kind, so the comparison fixes the order among the sets but not
    // between sets and deletes.
    std::vector<std::string> lines;
    for (auto ev : trace.events("set"))
        lines.push_back(ev.dump());
    for (auto ev : trace.events("delete"))
        lines.push_back(ev.dump());
    for (auto ev : trace.events("delete_all"))
        lines.push_back(ev.dump());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"f":0,"t":0.0,"ev":"set","key":"Level","int":2})",
                         R"({"f":0,"t":0.0,"ev":"set","key":"Level","int":2})",
                         R"({"f":0,"t":0.0,"ev":"set","key":"Sound_State","str":"On"})",
                         R"({"f":0,"t":0.0,"ev":"delete","key":"DustState"})",
                         R"({"f":0,"t":0.0,"ev":"delete_all"})",
                     }));
}

// A refused write is logged and not traced, but the session goes on with it (reads see it, the game's
// flow moves on) and the next write that reaches the disk takes it along, in order.
TEST(StoreFailure, RefusedWritesAreKeptForTheSessionAndWrittenWithTheNextOne) {
    TempDir dir;
    {
        Store store(dir.path());
        store.set_int("Level", 3);
        store.set_string("Name", "Boran");

        // Another connection holding the write lock past the busy timeout makes the write fail for real.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "progress.db").c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, without writing anything, and holds it
        // until the ROLLBACK below.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            TraceCatcher trace;
            // Two writes are now waiting: clear everything, then Level = 4. The file itself still
            // holds Level 3 and the name.
            EXPECT_FALSE(store.delete_all());
            EXPECT_FALSE(store.set_int("Level", 4));
            EXPECT_TRUE(trace.events("set").empty());
            EXPECT_TRUE(trace.events("delete_all").empty());
            const auto errors = trace.errors();
            ASSERT_EQ(errors.size(), 2u);
            EXPECT_NE(errors[0].find((dir.path() / "progress.db").string()), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("all keys"), std::string::npos) << errors[0];
            EXPECT_NE(errors[1].find("'Level'"), std::string::npos) << errors[1];
            // Reads must apply both waiting writes in order: the clearing hides "Name", and the
            // later set leaves Level 4 as the only entry.
            EXPECT_EQ(store.get_int("Level"), 4);
            EXPECT_EQ(store.get_string("Name"), "");
            EXPECT_FALSE(store.has_key("Name"));
            ASSERT_EQ(store.entries().size(), 1u);
            EXPECT_EQ(store.unsaved_reason(), "another program is using the progress file");
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // The earlier catcher has to be gone by now: its destructor removes the one global trace
        // writer and would silence this catcher as well.
        TraceCatcher trace;
        // With the lock released, this write succeeds and must bring the two waiting ones along.
        EXPECT_TRUE(store.set_string("Coins", "many"));
        std::vector<std::string> order;
        for (const auto& e : trace.all())
            if (e["ev"] != "log")
                order.push_back(e["ev"].get<std::string>() +
                                (e.contains("key") ? " " + e["key"].get<std::string>() : ""));
        // Order matters for the result: had delete_all come after "set Level", the 4 would be
        // wiped from the disk.
        EXPECT_EQ(order, (std::vector<std::string>{"delete_all", "set Level", "set Coins"}));
        EXPECT_EQ(store.unsaved_reason(), "");
    }
    // The first store is closed by now, so this one can only know what is in the file.
    auto disk = Store::open_checked(dir.path(), false, true);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->get_int("Level"), 4);
    EXPECT_EQ(disk->get_string("Coins"), "many");
    EXPECT_FALSE(disk->has_key("Name"));
}

// What is still refused when the store closes gets its last try then; a disk that stays full loses it
// with one line, and nothing acknowledged before is touched.
TEST(StoreFailure, RefusedWritesGetALastTryAtCloseAndAreCountedWhenLost) {
    // Both endings of the same story: the lock is gone before the store closes, or is still held
    // while it does.
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released);
        TempDir dir;
        sqlite3* other = nullptr;
        {
            // Held in an optional so that reset() can close the store while the catcher below is
            // still listening.
            std::optional<Store> store(std::in_place, dir.path());
            store->set_int("Level", 3);
            ASSERT_EQ(sqlite3_open((dir.path() / "progress.db").c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            EXPECT_FALSE(store->set_int("Level", 4));
            EXPECT_FALSE(store->set_int("Stage", 2));
            if (released) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            // Created after the two refusals, so their own error lines are not counted among those
            // of the close.
            TraceCatcher trace;
            store.reset();
            const auto errors = trace.errors();
            if (released) {
                EXPECT_TRUE(errors.empty());
                // The waiting sets are traced once they succeed, here during the close.
                EXPECT_EQ(trace.events("set").size(), 2u);
            } else {
                // Both losses share one line, which gives their number.
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_NE(errors[0].find("2 changes of this session could not be saved"), std::string::npos)
                    << errors[0];
            }
        }
        // In the other round the lock had to outlast the close, so it is released only here.
        if (!released) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        auto disk = Store::open_checked(dir.path(), false, true);
        ASSERT_TRUE(disk);
        // Level 3 was saved before the lock was taken, so it is what remains when the later 4 is
        // lost; Stage then has no value and reads 0.
        EXPECT_EQ(disk->get_int("Level"), released ? 4 : 3);
        EXPECT_EQ(disk->get_int("Stage"), released ? 2 : 0);
    }
}

TEST(StoreFailure, UnusableDataFolderFallsBackToMemoryWithOneErrorLine) {
    TempDir dir;
    test::write_bytes(dir.path() / "file", "not a folder");
    TraceCatcher trace;
    // A regular file stands where the parent folder should be, so creating "data" fails even for
    // root and no child process is needed.
    Store store(dir.path() / "file" / "data");
    const auto errors = trace.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((dir.path() / "file" / "data").string()), std::string::npos) << errors[0];
    // An empty file() marks a store that lives in memory only; writes to it still succeed.
    EXPECT_TRUE(store.file().empty());
    EXPECT_TRUE(store.set_int("Level", 2));
    EXPECT_EQ(store.get_int("Level"), 2);
    EXPECT_EQ(test::read_bytes(dir.path() / "file"), "not a folder");
}

// Runs `body` in a child process that cannot write to folders it does not own (root drops to
// "nobody" for it, since root ignores permissions); the child's exit code is whether `body` held.
void expect_in_unprivileged_child(const std::function<bool()>& body) {
    // EXPECT_EXIT runs the block in a child process, so the dropped rights do not affect later
    // tests. The group is changed first, because after setuid the process may no longer do so.
    // Exit code 2 means the rights could not be dropped, 1 that `body` failed. _Exit ends the
    // child at once, without unwinding into the test's TempDir, whose folder the parent still
    // needs.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
            std::_Exit(body() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A folder the child may read but not write.
void make_read_only(const std::filesystem::path& dir) {
    using std::filesystem::perms;
    // These permissions replace the old ones. mkdtemp makes a folder for its owner alone, so the
    // read and execute bits for others are what let the child in once it runs as "nobody".
    std::filesystem::permissions(dir, perms::owner_read | perms::owner_exec | perms::group_read |
                                          perms::group_exec | perms::others_read | perms::others_exec);
}

TEST(StoreFailure, WriteProtectedStorePlaysOnACopy) {
    TempDir dir;
    {
        Store store(dir.path());
        store.set_int("Level", 7);
    }
    make_read_only(dir.path());
    // Holds the names and bytes of the files, so a journal left beside the database would show up
    // as well as a changed one.
    const auto before = test::snapshot(dir.path());
    expect_in_unprivileged_child([&] {
        TraceCatcher trace;
        Store store(dir.path());
        const auto errors = trace.errors();
        // Expectations that fail in the child would not be counted by the parent, so everything is
        // folded into one bool: one error line, no file, the saved 7 still readable, and an 8
        // accepted in memory.
        return errors.size() == 1 && errors[0].find("cannot write progress store") != std::string::npos &&
               store.file().empty() && store.get_int("Level") == 7 && store.set_int("Level", 8) &&
               store.get_int("Level") == 8;
    });
    EXPECT_TRUE(test::snapshot(dir.path()) == before) << test::names(dir.path());
    // Without write permission TempDir could not delete the files, and since it ignores errors the
    // folder would stay behind.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

TEST(StoreFailure, DamagedFileThatCannotBeMovedIsLeftAlone) {
    TempDir dir;
    test::write_bytes(dir.path() / "progress.db",
                      "garbage that is no database, long enough to have a header..");
    // Moving a file aside is a rename, which needs write permission on the folder and not on the
    // file.
    make_read_only(dir.path());
    const auto before = test::snapshot(dir.path());
    expect_in_unprivileged_child([&] {
        TraceCatcher trace;
        Store store(dir.path());
        const auto errors = trace.errors();
        // Unlike the write-protected store above, there is nothing to copy here, so play starts
        // from an empty store in memory.
        return errors.size() == 1 && errors[0].find("cannot be moved aside") != std::string::npos &&
               store.file().empty() && store.set_int("Level", 1) && store.get_int("Level") == 1;
    });
    EXPECT_TRUE(test::snapshot(dir.path()) == before) << test::names(dir.path());
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

TEST(StoreGlobal, CurrentStoreFollowsOpenAndClose) {
    TempDir dir;
    // Puts the test in a known state, whatever store was current before it.
    store::close();
    EXPECT_THROW(store::current(), std::logic_error);
    store::open(dir.path() / "one").set_int("Level", 6);
    EXPECT_EQ(store::current().get_int("Level"), 6);
    store::open(dir.path() / "two");
    // The second open replaced the first store; the 6 belongs to folder "one", so "two" reads 0.
    EXPECT_EQ(store::current().get_int("Level"), 0);
    store::close();
    EXPECT_THROW(store::current(), std::logic_error);
}

TEST(StoreGlobal, DefaultDataDirFollowsXdgThenHome) {
    // Returns a copy, because the pointer from getenv may stop being valid once setenv runs. No
    // value means the variable was unset, which is different from empty.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");

    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(default_data_dir(), std::filesystem::path("/data/xdg/boranyelli"));
    // The XDG rules have relative paths ignored, so the result falls back to HOME as if the
    // variable were unset.
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(default_data_dir(), std::filesystem::path("/home/player/.local/share/boranyelli"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_data_dir(), std::filesystem::path("/home/player/.local/share/boranyelli"));

    // The environment belongs to the whole process, so later tests would see the changes. The
    // checks above are EXPECT and not ASSERT, so a failed one still gets here.
    xdg ? setenv("XDG_DATA_HOME", xdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
}

} // namespace
} // namespace by
