// Several writes in one durable commit: one sync, all of them or none, their trace events in place.
#include "fault_vfs.h"
#include "platform/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>
#include <optional>

namespace by {
namespace {

using test::TempDir;
using test::TraceCatcher;

std::vector<std::string> order_of(const TraceCatcher& trace) {
    std::vector<std::string> out;
    for (const auto& e : trace.all())
        if (e["ev"] != "log")
            out.push_back(e["ev"].get<std::string>() +
                          (e.contains("key") ? " " + e["key"].get<std::string>() : ""));
    return out;
}

std::optional<Store> reader(const TempDir& dir) {
    return Store::open_checked(dir.path(), false, true);
}

TEST(StoreBatch, ABatchIsOneSyncAndItsEventsKeepTheirPlacesOnceOnDisk) {
    test::install_fault_vfs(std::nullopt);
    TempDir dir;
    Store store(dir.path());
    store.set_int("GeneralLevel", 2);
    TraceCatcher trace;
    const int syncs = test::fault_counts().syncs;
    {
        Store::Batch together(store);
        EXPECT_TRUE(store.set_int("GeneralLevel", 3));
        trace::emit("sound", {{"name", "Activate_New_Chapter_Sound"}});
        EXPECT_TRUE(store.set_int("Pin_Level", 1));
        {
            Store::Batch inner(store); // a batch inside one joins it
            EXPECT_TRUE(store.set_string("Puzzle_State", "Completed"));
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(store.delete_key("GeneralLevel"));
        EXPECT_TRUE(store.set_int("GeneralLevel", 3));
        // The session reads its batch at once; the disk has none of it yet, and nothing is traced.
        EXPECT_EQ(store.get_int("Pin_Level"), 1);
        EXPECT_EQ(store.get_string("Puzzle_State"), "Completed");
        EXPECT_EQ(reader(dir)->get_int("GeneralLevel"), 2);
        EXPECT_FALSE(reader(dir)->has_key("Pin_Level"));
        EXPECT_TRUE(trace.all().empty());
        EXPECT_TRUE(together.commit());
        EXPECT_TRUE(together.commit());
    }
    EXPECT_EQ(test::fault_counts().syncs - syncs, 1);
    EXPECT_EQ(order_of(trace),
              (std::vector<std::string>{"set GeneralLevel", "sound", "set Pin_Level", "set Puzzle_State",
                                        "delete GeneralLevel", "set GeneralLevel"}));
    auto disk = reader(dir);
    EXPECT_EQ(disk->get_int("GeneralLevel"), 3);
    EXPECT_EQ(disk->get_int("Pin_Level"), 1);
    EXPECT_EQ(disk->get_string("Puzzle_State"), "Completed");
}

// Large values make the commit span several page writes; each one failing in turn must leave the disk
// with none of the batch, the session with all of it, and the next chance (here the close) with all of
// it on disk, or, on a disk that stays broken, none and the old values intact.
TEST(StoreBatch, AFailureAnywhereInTheCommitLeavesNoneOfItOnDisk) {
    const std::string big_a(6000, 'a'), big_b(6000, 'b');
    auto write_batch = [&](Store& store) {
        Store::Batch together(store);
        store.set_string("A", big_a);
        trace::emit("sound", {{"name", "between"}});
        store.set_string("B", big_b);
        store.set_int("Level", 5);
        store.delete_key("Old");
        return together.commit();
    };
    auto seed = [](Store& store) {
        store.set_int("Level", 4);
        store.set_string("Old", "kept");
    };
    int commit_writes = 0;
    {
        test::install_fault_vfs(std::nullopt);
        TempDir dir;
        Store store(dir.path());
        seed(store);
        const int before = test::fault_counts().writes;
        ASSERT_TRUE(write_batch(store));
        commit_writes = test::fault_counts().writes - before;
    }
    ASSERT_GE(commit_writes, 3) << "the commit should span several page writes";

    for (const bool sticky : {false, true}) {
        for (int nth = 1; nth <= commit_writes; ++nth) {
            SCOPED_TRACE("write " + std::to_string(nth) + (sticky ? " of a disk that stays broken" : ""));
            TempDir dir;
            test::install_fault_vfs(std::nullopt);
            std::optional<Store> store(std::in_place, dir.path());
            seed(*store);
            test::install_fault_vfs(
                test::FaultPlan{test::FaultOp::write, nth, test::FaultKind::io_error, sticky});
            {
                TraceCatcher trace;
                EXPECT_FALSE(write_batch(*store));
                EXPECT_EQ(order_of(trace), std::vector<std::string>{"sound"});
                const auto errors = trace.errors();
                ASSERT_EQ(errors.size(), 4u);
                for (const char* key : {"'A'", "'B'", "'Level'", "'Old'"}) {
                    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
                        return e.find(key) != std::string::npos &&
                               e.find("progress.db") != std::string::npos &&
                               e.find("kept for this session") != std::string::npos;
                    })) << key;
                }
            }
            EXPECT_EQ(store->get_string("A"), big_a);
            EXPECT_EQ(store->get_int("Level"), 5);
            EXPECT_FALSE(store->has_key("Old"));
            {
                auto disk = reader(dir);
                EXPECT_FALSE(disk->has_key("A"));
                EXPECT_FALSE(disk->has_key("B"));
                EXPECT_EQ(disk->get_int("Level"), 4);
                EXPECT_EQ(disk->get_string("Old"), "kept");
            }
            store.reset(); // the last try
            test::install_fault_vfs(std::nullopt);
            auto disk = reader(dir);
            EXPECT_EQ(disk->has_key("A"), !sticky);
            EXPECT_EQ(disk->has_key("B"), !sticky);
            EXPECT_EQ(disk->get_int("Level"), sticky ? 4 : 5);
            EXPECT_EQ(disk->has_key("Old"), sticky);
        }
    }
}

// What the disk refused before a batch goes down with it, and is acknowledged then.
TEST(StoreBatch, AWriteRefusedBeforeABatchReachesTheDiskWithIt) {
    TempDir dir;
    test::install_fault_vfs(std::nullopt);
    Store store(dir.path());
    store.set_int("Level", 1);
    test::install_fault_vfs(test::FaultPlan{test::FaultOp::write, 1, test::FaultKind::disk_full, false});
    EXPECT_FALSE(store.set_int("Stage", 2));
    test::install_fault_vfs(std::nullopt);
    TraceCatcher trace;
    {
        Store::Batch together(store);
        store.set_int("Level", 2);
        EXPECT_TRUE(together.commit());
    }
    EXPECT_EQ(order_of(trace), (std::vector<std::string>{"set Level", "set Stage"}));
    EXPECT_EQ(store.unsaved_reason(), "");
    auto disk = reader(dir);
    EXPECT_EQ(disk->get_int("Level"), 2);
    EXPECT_EQ(disk->get_int("Stage"), 2);
}

} // namespace
} // namespace by
