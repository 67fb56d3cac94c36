// What the game and the store command do with each kind of damaged store file.
#include "platform/store/store.h"
#include "store_test_util.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <sstream>

namespace by {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TraceCatcher;

constexpr int page_size = 4096;
constexpr int filler_keys = 120;

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng());
    return out;
}

// A store of several pages: "Level" = 5 and filler strings.
void fill(Store& store) {
    store.set_int("Level", 5);
    for (int i = 0; i < filler_keys; ++i)
        store.set_string("key_" + std::to_string(i), std::string(150, 'a' + i % 26));
}

void write_closed_store(const fs::path& dir) {
    Store store(dir);
    fill(store);
}

// The files as a killed process leaves them: the last write ("Level" = 6) and several before it
// still only in the write-ahead file.
void write_killed_store(const fs::path& dir, bool with_database = true) {
    TempDir live;
    Store store(live.path());
    fill(store);
    store.set_int("Level", 6);
    if (with_database) fs::copy_file(live.path() / "progress.db", dir / "progress.db");
    fs::copy_file(live.path() / "progress.db-wal", dir / "progress.db-wal");
}

void resize(const fs::path& p, std::uintmax_t size) {
    fs::resize_file(p, size);
}

struct DamageCase {
    std::string name;
    std::function<void(const fs::path&)> make;
    bool damaged;
    std::string reason; // part of the error text when damaged
    std::int32_t level; // what "Level" reads when not damaged
};

const std::vector<DamageCase>& damage_cases() {
    static const std::vector<DamageCase> cases = {
        {"EmptyFile", [](const fs::path& d) { test::write_bytes(d / "progress.db", ""); }, true,
         "the file is empty", 0},
        {"RandomBytes",
         [](const fs::path& d) { test::write_bytes(d / "progress.db", random_bytes(3 * page_size, 7)); },
         true, "file is not a database", 0},
        {"TruncatedToAThird",
         [](const fs::path& d) {
             write_closed_store(d);
             resize(d / "progress.db", fs::file_size(d / "progress.db") / 3);
         },
         true, "malformed", 0},
        {"PageOverwritten",
         [](const fs::path& d) {
             write_closed_store(d);
             std::string bytes = test::read_bytes(d / "progress.db");
             bytes.replace(3 * page_size, page_size, random_bytes(page_size, 5));
             test::write_bytes(d / "progress.db", bytes);
         },
         true, "integrity check failed", 0},
        {"ForeignDatabase",
         [](const fs::path& d) {
             sqlite3* db = nullptr;
             sqlite3_open((d / "progress.db").c_str(), &db);
             sqlite3_exec(
                 db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)",
                 nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         true, "not a progress store", 0},
        // It still reads, but its check now refuses every integer: the game would never save again.
        {"SchemaChanged",
         [](const fs::path& d) {
             write_closed_store(d);
             sqlite3* db = nullptr;
             sqlite3_open((d / "progress.db").c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = "
                          "replace(sql, '''integer''', '''igtener''') WHERE name = 'entries'",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         true, "the schema is not the store's", 0},
        {"WriteAheadFileWithoutDatabase", [](const fs::path& d) { write_killed_store(d, false); }, true,
         "exists without the database", 0},
        // SQLite would read one byte as an empty database and delete the write-ahead file beside it.
        {"OneByteBesideWriteAheadFile",
         [](const fs::path& d) {
             write_killed_store(d, false);
             test::write_bytes(d / "progress.db", "x");
         },
         true, "too short to be a database", 0},
        // Not damage: a killed process leaves committed writes in the write-ahead file.
        {"UncheckpointedWriteAheadFile", [](const fs::path& d) { write_killed_store(d); }, false, "", 6},
        // Not damage either: a tear can only hit the write in flight, which was never acknowledged, and
        // SQLite stops replaying at the first frame whose checksum fails.
        {"TornWriteAheadFile",
         [](const fs::path& d) {
             write_killed_store(d);
             resize(d / "progress.db-wal", fs::file_size(d / "progress.db-wal") - page_size / 2);
         },
         false, "", 5},
        {"WriteAheadFileWithGarbageTail",
         [](const fs::path& d) {
             write_killed_store(d);
             const auto wal = d / "progress.db-wal";
             std::string bytes = test::read_bytes(wal);
             bytes.replace(bytes.size() - 1000, 1000, random_bytes(1000, 11));
             test::write_bytes(wal, bytes);
         },
         false, "", 5},
    };
    return cases;
}

class StoreDamage : public ::testing::TestWithParam<DamageCase> {};

// Where the game moved the damaged files: the common "progress.db.damaged-..." prefix of their names.
std::string moved_base(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("progress.db.damaged-", 0) != 0) continue;
        for (const std::string suffix : {"-wal", "-shm", "-journal"}) {
            if (name.size() > suffix.size() && name.ends_with(suffix) &&
                name.find("Z" + suffix) != std::string::npos) {
                name.resize(name.size() - suffix.size());
            }
        }
        return name;
    }
    return {};
}

TEST_P(StoreDamage, GameMovesDamagedFilesAsideOrRecovers) {
    const DamageCase& c = GetParam();
    TempDir dir;
    c.make(dir.path());
    const auto before = test::snapshot(dir.path());
    const auto file = dir.path() / "progress.db";

    TraceCatcher trace;
    {
        Store store(dir.path());
        const auto errors = trace.errors();
        if (!c.damaged) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_EQ(store.get_int("Level"), c.level);
            EXPECT_EQ(store.entries().size(), filler_keys + 1u);
            EXPECT_EQ(moved_base(dir.path()), "");
            return;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
        const std::string base = moved_base(dir.path());
        ASSERT_NE(base, "");
        EXPECT_NE(errors[0].find(test::quoted(file)), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        const std::string first_moved = before.count("progress.db") ? base : base + "-wal";
        EXPECT_NE(errors[0].find("moved it to " + test::quoted(dir.path() / first_moved)), std::string::npos)
            << errors[0];
        // Every damaged file is kept byte for byte under the new name.
        for (const auto& [name, bytes] : before) {
            if (name == lock_file_name) continue; // the folder's, not the store's
            const auto moved = dir.path() / (base + name.substr(std::string("progress.db").size()));
            ASSERT_TRUE(fs::exists(moved)) << moved;
            EXPECT_EQ(test::read_bytes(moved), bytes) << moved;
        }
        EXPECT_TRUE(store.entries().empty());
        EXPECT_TRUE(store.set_int("Level", 1));
    }
    trace.clear();
    Store again(dir.path());
    EXPECT_TRUE(trace.errors().empty());
    EXPECT_EQ(again.get_int("Level"), 1);
}

TEST_P(StoreDamage, CommandReportsDamageAndChangesNothing) {
    const DamageCase& c = GetParam();
    TempDir dir;
    c.make(dir.path());
    // A read-only look may add the shared-memory index; the store's own files must stay as they were.
    auto without_index = [](std::map<std::string, std::string> files) {
        std::erase_if(files, [](const auto& f) { return f.first.ends_with("-shm"); });
        return files;
    };
    const auto before = without_index(test::snapshot(dir.path()));
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"get", "Level"}, {"set", "Level", "int", "3"}, {"delete", "Level"}, {"clear"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        std::ostringstream out, err;
        const int code = store::run_command(args, dir.path(), out, err);
        if (c.damaged) {
            EXPECT_EQ(code, 2);
            EXPECT_EQ(out.str(), "");
            const std::string damaged = test::quoted(dir.path() / "progress.db") + " is damaged";
            EXPECT_NE(err.str().find(damaged), std::string::npos) << err.str();
            EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
            EXPECT_TRUE(without_index(test::snapshot(dir.path())) == before) << test::names(dir.path());
        } else if (args[0] == "get") {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(out.str(), std::to_string(c.level) + "\n");
        } else if (args[0] == "list") {
            EXPECT_EQ(code, 0);
            EXPECT_NE(out.str().find("Level\tint\t" + std::to_string(c.level) + "\n"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreDamage, ::testing::ValuesIn(damage_cases()),
                         [](const ::testing::TestParamInfo<DamageCase>& param_info) {
                             return param_info.param.name;
                         });

TEST(StoreDamageAside, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    const auto file = dir.path() / "progress.db";
    // Within one second both copies would want the same name.
    for (unsigned seed : {1u, 2u, 3u}) {
        test::write_bytes(file, random_bytes(page_size, seed));
        Store store(dir.path());
        store.set_int("Level", 2);
    }
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("progress.db.damaged-", 0) == 0) kept.push_back(test::read_bytes(e.path()));
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> want = {random_bytes(page_size, 1), random_bytes(page_size, 2),
                                     random_bytes(page_size, 3)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(kept, want);
}

} // namespace
} // namespace by
