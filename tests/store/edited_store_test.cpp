// Stores edited or placed by something other than the game: values beyond 32 bits, a newer game's store,
// a data folder that is a file.
#include "platform/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>

namespace by {
namespace {

using test::TempDir;
using test::TraceCatcher;
namespace fs = std::filesystem;

// Runs SQL on the store file the way another program would, bypassing the store's own checks.
void edit(const fs::path& data, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "progress.db").c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

int command(const std::vector<std::string>& args, const fs::path& data, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int code = store::run_command(args, data, o, e);
    out = o.str();
    err = e.str();
    return code;
}

// Another tool wrote integers the store's check would refuse: each is damage of that one value, read as
// missing (said once), never wrapped into a 32-bit one; the rest of the store is untouched.
TEST(EditedStore, IntegersBeyond32BitsReadAsMissingNeverWrapped) {
    TempDir dir;
    { Store(dir.path()).set_int("Stage", 2); }
    edit(dir.path(), "PRAGMA ignore_check_constraints = ON;"
                     "INSERT INTO entries VALUES ('Level', 99999999999), ('GeneralLevel', -2147483649),"
                     " ('Pin_Level', 2147483647)");
    TraceCatcher trace;
    Store store(dir.path());
    EXPECT_EQ(store.get_int("Level"), 0);
    EXPECT_EQ(store.get_int("Level"), 0);
    EXPECT_FALSE(store.has_key("GeneralLevel"));
    EXPECT_EQ(store.get_int("Pin_Level"), 2147483647);
    EXPECT_EQ(store.get_int("Stage"), 2);
    std::vector<std::string> keys;
    for (const auto& e : store.entries())
        keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Pin_Level", "Stage"}));
    const auto errors = trace.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("'Level' holds 99999999999"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("'GeneralLevel' holds -2147483649"), std::string::npos) << errors[1];
    // The game's next write of the key replaces the damaged value.
    EXPECT_TRUE(store.set_int("Level", 3));
    EXPECT_EQ(store.get_int("Level"), 3);

    std::string out, err;
    EXPECT_EQ(command({"get", "GeneralLevel"}, dir.path(), out, err), 1);
    EXPECT_EQ(command({"list"}, dir.path(), out, err), 0);
    EXPECT_EQ(out, "Level\tint\t3\nPin_Level\tint\t2147483647\nStage\tint\t2\n");
}

// A store from a newer game is kept exactly as it is: the game plays on without saving, the command
// refuses it with its version.
TEST(EditedStore, AStoreOfANewerVersionIsRefusedWithItsNumberAndLeftAsItIs) {
    TempDir dir;
    { Store(dir.path()).set_int("Level", 4); }
    edit(dir.path(), "PRAGMA user_version = 7");
    const auto before = test::read_bytes(dir.path() / "progress.db");
    {
        TraceCatcher trace;
        Store store(dir.path());
        EXPECT_EQ(store.get_int("Level"), 0);
        store.set_int("Level", 5);
        const auto errors = trace.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("newer version of the game (store version 7"), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find("will not be saved"), std::string::npos) << errors[0];
        EXPECT_FALSE(store.unsaved_reason().empty());
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"get", "Level"}, {"set", "Level", "int", "5"}, {"clear"}}) {
        std::string out, err;
        EXPECT_EQ(command(args, dir.path(), out, err), 2) << args[0];
        EXPECT_NE(err.find("store version 7"), std::string::npos) << err;
    }
    EXPECT_EQ(test::read_bytes(dir.path() / "progress.db"), before);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
}

TEST(EditedStore, EveryCommandRefusesADataFolderThatIsAFile) {
    TempDir dir;
    const auto data = dir.path() / "data";
    test::write_bytes(data, "a file");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list"},
                                                 {"get", "Level"},
                                                 {"set", "Level", "int", "5"},
                                                 {"delete", "Level"},
                                                 {"clear"}}) {
        std::string out, err;
        EXPECT_EQ(command(args, data, out, err), 2) << args[0];
        EXPECT_NE(err.find("is not a folder"), std::string::npos) << args[0] << ": " << err;
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(test::read_bytes(data), "a file");
}

} // namespace
} // namespace by
