// The real runner, run as a process on a small fixture: its trace, its repeatability, its errors.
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

// Outcome of one child process. The code stays -1 when no normal exit status was obtained, which
// no test accepts as a pass.
struct Result {
    int code = -1;
    std::string err;
};

// Wraps a word in single quotes so the shell passes it on unchanged. A quote inside closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'. An empty string becomes ''
// and so still counts as an argument.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that cannot be opened reads as an empty string, not as an error, so callers cannot tell a
// missing file from an empty one.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Runner : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files. SetUp creates the folder and TearDown deletes it with everything the runs wrote.
    fs::path dir =
        fs::temp_directory_path() / ("by_runner_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the binary through the shell and waits for it. The content folder is set for this one
    // command only, and every word is quoted because paths and arguments may hold blanks. Standard
    // output is dropped. Standard error goes to a file that each call overwrites, so it is read
    // back before returning.
    Result run(const std::vector<std::string>& args, const std::string& binary = BY_PROBE) {
        std::string cmd =
            "BORANYELLI_CONTENT=" + quote(std::string(BY_FIXTURES) + "/runtime") + " " + quote(binary);
        for (auto& a : args)
            cmd.append(1, ' ').append(quote(a));
        cmd += " >/dev/null 2>" + quote((dir / "stderr").string());
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir / "stderr")};
    }
    // Each line of a trace is one JSON object. A blank or malformed line makes the parse throw,
    // which fails the test that asked for it.
    std::vector<Json> trace_of(const fs::path& file) {
        std::vector<Json> events;
        std::istringstream in(read(file));
        for (std::string line; std::getline(in, line);)
            events.push_back(Json::parse(line));
        return events;
    }
    // Arguments for a run of the basic scenario. The data folder is the same for every call within
    // a test, so stored values carry over from run to run unless the test deletes it. The script
    // path must stay last: the bad scenario test swaps it through args.back().
    std::vector<std::string> headless(const std::string& trace, const std::string& seed) {
        return {"--headless",
                "--data-dir",
                (dir / "data").string(),
                "--seed",
                seed,
                "--trace",
                (dir / trace).string(),
                "--script",
                std::string(BY_FIXTURES) + "/runtime/basic.scenario"};
    }
};

// Gives the first event of this kind, or of this kind with the given value when a key is named,
// and null if there is none. The key is looked up with contains first because reading an absent
// key of a const object is not allowed. The result points into the vector, so the vector must
// outlive it unchanged.
const Json* find_event(const std::vector<Json>& events, const std::string& ev, const std::string& key = {},
                       const Json& value = {}) {
    for (auto& e : events)
        if (e["ev"] == ev && (key.empty() || (e.contains(key) && e[key] == value))) return &e;
    return nullptr;
}

TEST_F(Runner, ScenarioRunsAndTraceRecordsIt) {
    ASSERT_EQ(run(headless("t.jsonl", "7")).code, 0);
    auto events = trace_of(dir / "t.jsonl");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], Json::parse(R"({"f":0,"t":0.0,"ev":"scene","name":"Main","index":0})"));

    const Json* level = find_event(events, "set", "key", "Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ((*level)["int"], 3);
    EXPECT_EQ((*level)["f"], 2) << "commands after `frames 2` run in frame 2";
    const Json* sound = find_event(events, "set", "key", "Sound_State");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ((*sound)["str"], "On");

    const Json* hidden = find_event(events, "skip", "target", "Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ((*hidden)["reason"], "no active object of this name");
    const Json* nope = find_event(events, "skip", "target", "/Panel/Nope");
    ASSERT_NE(nope, nullptr);
    EXPECT_EQ((*nope)["reason"], "no object at this path");

    // A press is a tap at the button: down now, up (the click) in the next frame.
    const Json* play = find_event(events, "press", "target", "Play");
    const Json* clicked = find_event(events, "log", "text", "clicked");
    ASSERT_TRUE(play && clicked);
    EXPECT_EQ((*clicked)["f"], (*play)["f"].get<int>() + 2);
    const Json* locked = find_event(events, "skip", "target", "Settings");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ((*locked)["reason"], "not interactable");
    // Counts over the whole trace: one click in total means the press on Settings, skipped as not
    // interactable, caused none.
    int clicks = 0;
    for (auto& e : events)
        clicks += e["ev"] == "log" && e["text"] == "clicked";
    EXPECT_EQ(clicks, 1);

    const Json* dump = find_event(events, "dump");
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ((*dump)["store"]["Level"], 3);
    // Without this flag the checks inside the loop would pass unnoticed if the dump did not list
    // the object at all.
    bool saw_hidden = false;
    for (auto& o : (*dump)["objects"])
        if (o["path"] == "/Panel/Hidden") {
            saw_hidden = true;
            EXPECT_EQ(o["self"], false);
            EXPECT_EQ(o["pos"], Json::parse("[1.0, 2.0, 0.0]")) << "world position follows the parent";
        }
    EXPECT_TRUE(saw_hidden);
    // wait 0.05 s at 1/60 s a frame is three frames.
    EXPECT_EQ(events.back()["ev"], "dump");
    EXPECT_EQ(events.back()["f"], 7);

    // The write went to the data folder and is there for the next run.
    std::ofstream(dir / "check.scenario") << "dump\n";
    // This script only dumps, so a Level of 3 in its trace has to come from what the first run
    // left in the data folder.
    ASSERT_EQ(run({"--headless", "--data-dir", (dir / "data").string(), "--trace",
                   (dir / "t2.jsonl").string(), "--script", (dir / "check.scenario").string()})
                  .code,
              0);
    const auto second = trace_of(dir / "t2.jsonl");
    const Json* again = find_event(second, "dump");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ((*again)["store"]["Level"], 3);
}

TEST_F(Runner, SameSeedSameTraceOtherSeedOtherDraw) {
    ASSERT_EQ(run(headless("a.jsonl", "7")).code, 0);
    // Each run has to start from an empty store, or values saved by the one before could make the
    // traces differ for a reason other than the seed.
    fs::remove_all(dir / "data");
    ASSERT_EQ(run(headless("b.jsonl", "7")).code, 0);
    fs::remove_all(dir / "data");
    ASSERT_EQ(run(headless("c.jsonl", "8")).code, 0);
    // Compared as raw text, so order, frame numbers and number formatting must match too, not just
    // the events.
    EXPECT_EQ(read(dir / "a.jsonl"), read(dir / "b.jsonl"));
    const auto seven = trace_of(dir / "a.jsonl"), eight = trace_of(dir / "c.jsonl");
    // The first log event is the probe's random draw, made at start before any button can be
    // clicked.
    const Json* draw7 = find_event(seven, "log");
    const Json* draw8 = find_event(eight, "log");
    ASSERT_TRUE(draw7 && draw8);
    EXPECT_NE((*draw7)["text"], (*draw8)["text"]);
}

TEST_F(Runner, HelpListsEveryOptionOnOneLine) {
    const std::string cmd = quote(BY_PROBE) + " --help >" + quote((dir / "help").string());
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    const std::string help = read(dir / "help");
    for (const char* option : {"--headless", "--data-dir", "--seed", "--dt", "--size", "--safe-area",
                               "--script", "--trace", "--ads ", "--ad-seconds", "--scene"}) {
        // The two blanks in front pick the place where the option itself is listed rather than a
        // mention of it inside another description.
        const auto at = help.find(std::string("  ") + option);
        ASSERT_NE(at, std::string::npos) << option;
        // Cuts from the option to the end of its line. A description wrapped onto the next line
        // leaves this piece too short for the check below.
        const std::string line = help.substr(at, help.find('\n', at) - at);
        EXPECT_GT(line.size(), 50u) << "no description on the option's line: " << line;
    }
    EXPECT_NE(help.find("boranyelli store list|get KEY|set KEY int|str VALUE|delete KEY|clear"),
              std::string::npos);
}

struct BadOption {
    std::vector<std::string> args;
    std::string message; // a part of the error text
};

TEST_F(Runner, BadOptionsExitTwoNamingTheOption) {
    // Safe area values are top, right, bottom, left. In the first oversized row 600 + 400 leaves
    // 920 of 1920 pixels of height, under the half of 960. In the second 200 + 100 leaves 240 of
    // 540 pixels of width, under 270.
    const std::vector<BadOption> table = {
        {{"--bogus"}, "The following argument was not expected: --bogus"},
        {{"--dt", "0"}, "--dt: Value 0 not in range 0.000100 to 1.000000"},
        {{"--dt", "fast"}, "--dt"},
        {{"--seed", "x"}, "--seed"},
        {{"--size", "10x10"}, "--size: expected WxH with W and H from 16 to 8192, got \"10x10\""},
        {{"--size", "wide"}, "--size: expected WxH"},
        {{"--safe-area", "10,0,0"}, "--safe-area: expected T,R,B,L in whole pixels"},
        {{"--safe-area", "10,0,-4,0"}, "--safe-area: expected T,R,B,L"},
        {{"--safe-area", "1,2,3,4,5"}, "--safe-area: expected T,R,B,L"},
        {{"--safe-area", "a,b,c,d"}, "--safe-area: expected T,R,B,L"},
        // more than half the height of the 1080x1920 default, and of the size given with it
        {{"--safe-area", "600,0,400,0"},
         "leaving at least half of the 1080x1920 screen, got \"600,0,400,0\""},
        {{"--size", "540x960", "--safe-area", "0,200,0,100"}, "half of the 540x960 screen"},
        {{"--ads", "maybe"}, "--ads: maybe not in {fill,nofill}"},
        {{"--ad-seconds", "-1"}, "--ad-seconds"},
        {{"--script", "/no/such/file"}, "--script: File does not exist: /no/such/file"},
        {{"--headless", "--scene", "Nowhere"},
         "--scene: no scene named \"Nowhere\" in content/scenes/build.json"},
        {{"--headless", "--trace", "/no/such/dir/t.jsonl"}, "--trace: cannot write \"/no/such/dir/t.jsonl\""},
    };
    for (const auto& row : table) {
        std::vector<std::string> args = row.args;
        // Added after the row's own arguments, so the option under test comes first and any data
        // stays inside the test's folder.
        args.insert(args.end(), {"--data-dir", (dir / "data").string()});
        Result r = run(args);
        EXPECT_EQ(r.code, 2) << row.args[0];
        EXPECT_NE(r.err.find(row.message), std::string::npos) << "stderr was: " << r.err;
    }
}

TEST_F(Runner, BadScenarioStopsBeforeTheFirstFrame) {
    // The bad line is the third, after a valid command and a comment, so the test shows that the
    // whole script is checked before its first command runs and that comment lines count in the
    // line number.
    std::ofstream(dir / "bad.scenario") << "frames 1\n# fine so far\nwait soon\n";
    auto args = headless("t.jsonl", "1");
    args.back() = (dir / "bad.scenario").string();
    Result r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(
        r.err.find((dir / "bad.scenario").string() + ":3: wait: expected a number of seconds, got \"soon\""),
        std::string::npos)
        << r.err;
    // Holds whether the trace file was never created or was created and left empty.
    EXPECT_TRUE(trace_of(dir / "t.jsonl").empty()) << "nothing ran";
}

TEST_F(Runner, BrokenContentStopsTheStart) {
    const fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "build.json") << R"({ "scenes": ["Main"] })";
    std::ofstream(content / "scenes" / "Main.json")
        << R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })";
    // Built by hand because run() fixes the content folder to the fixtures, while this test needs
    // its own broken one and the game's binary instead of the probe.
    const std::string cmd = "BORANYELLI_CONTENT=" + quote(content.string()) + " " + quote(BY_GAME) +
                            " --headless --data-dir " + quote((dir / "data").string()) + " 2>" +
                            quote((dir / "err").string());
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // The whole of standard error is compared, so one extra line would fail. Column 57, counted
    // from 1, is the opening quote of "Nope" in the one-line scene written above.
    EXPECT_EQ(
        read(dir / "err"),
        "boranyelli: content/scenes/Main.json:1:57: at /objects/0/components/0/type: unknown component type "
        "\"Nope\"\n");
}

} // namespace
