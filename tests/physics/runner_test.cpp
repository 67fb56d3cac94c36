// The pour run by the real runner: presses on colliders, what a dump shows of bodies, and the same trace
// from the same scenario.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Binary mode keeps the bytes as written, so two traces can be compared exactly. A file that
// cannot be opened yields an empty string, not an error.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct PourRun : ::testing::Test {
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    fs::path dir =
        fs::temp_directory_path() / (std::string("by_physics_runner_") + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Both runs share one data directory and one error file; only the trace name differs between
    // them.
    std::string run(const std::string& trace) {
        const std::string fixtures = BY_PHYSICS_FIXTURES;
        const std::string cmd = "BORANYELLI_CONTENT='" + fixtures + "' '" + BY_PROBE +
                                "' --headless --size 270x480 --data-dir '" + (dir / "data").string() +
                                "' --scene Pour --script '" + fixtures + "/pour.scenario' --trace '" +
                                (dir / trace).string() + "' 2>'" + (dir / "err").string() + "'";
        // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded
        // with its error output and the trace is still read, empty if none was written.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << read(dir / "err");
        return read(dir / trace);
    }
};

TEST_F(PourRun, PressesOnCollidersDumpsOfBodiesAndTheSameTraceTwice) {
    const std::string first = run("a.jsonl");
    const std::string second = run("b.jsonl");
    EXPECT_EQ(first, second);

    std::vector<Json> events;
    std::istringstream in(first);
    for (std::string line; std::getline(in, line);)
        events.push_back(Json::parse(line));
    std::vector<std::string> presses;
    // This points into `events`, which must not grow from here on; the loop has to take its
    // elements by reference for the same reason.
    const Json* dump = nullptr;
    for (auto& e : events) {
        if (e["ev"] == "press") presses.push_back("press " + e["target"].get<std::string>());
        if (e["ev"] == "skip")
            presses.push_back("skip " + e["target"].get<std::string>() + ": " +
                              e["reason"].get<std::string>());
        if (e["ev"] == "dump" && !dump) dump = &e;
    }
    // Presses and skips share one list, so their order relative to each other is checked too.
    EXPECT_EQ(presses, (std::vector<std::string>{"skip Tap: covered by /Cap", "press Cap", "press Shelf",
                                                 "press LiquidParticle"}));
    ASSERT_NE(dump, nullptr);
    int moving = 0, triggers = 0;
    for (auto& o : (*dump)["objects"])
        for (auto& c : o["components"]) {
            if (c["type"] == "Body") {
                EXPECT_EQ(c["body"], "dynamic");
                // Stops the test before the vertical component is read from a pair that is not
                // there.
                ASSERT_EQ(c["velocity"].size(), 2u);
                moving += c["velocity"][1].get<double>() < -0.5;
            }
            if (c["type"] == "BoxCollider") triggers += c["trigger"].get<bool>();
        }
    EXPECT_GT(moving, 5); // the stream is still falling
    EXPECT_EQ(triggers, 1);
}

} // namespace
