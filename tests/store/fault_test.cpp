// The store on a failing disk: a scripted play session and the store command, run once cleanly to count
// their file operations, then once for every write, sync and open of that count failing as a full disk,
// an I/O error or a write-protected file (see fault_vfs.h). After each run the store is opened again
// without faults. Promises:
// - the game plays the session to its end, and each failure gives one error line naming the store file;
// - every store call is either acknowledged (its trace event) or reported failed (an error line naming
//   its key), never both, never neither;
// - acknowledged values are on disk afterwards, unchanged; a failed write leaves the old value (only a
//   failed sync may leave the new one: the bytes were written, the disk just could not confirm them);
// - the next start opens the store cleanly (nothing is taken for damage);
// - the store command exits 0 having saved, or 2 with the reason, never anything else.
#include "fault_vfs.h"
#include "store_test_util.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

namespace by {
namespace {

namespace fs = std::filesystem;
using test::FaultKind;
using test::FaultOp;
using Json = nlohmann::json;
using Values = std::map<std::string, std::string>; // key -> "int:5" or "str:On"

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Result {
    int code = -1;
    std::string out, err;
    int writes = 0, syncs = 0, opens = 0, failed = 0;
};

// Runs the fault game with `args` in `dir`, failing as `fault` says ("" for none).
Result run(const fs::path& dir, const std::string& fault, const std::vector<std::string>& args) {
    std::string cmd = "BORANYELLI_CONTENT=" + shell_quote(BY_CONTENT) + " BY_FAULT=" + shell_quote(fault) +
                      " BY_FAULT_COUNTS=" + shell_quote((dir / "counts").string()) + " " +
                      shell_quote(BY_FAULT_GAME);
    for (const auto& a : args) {
        cmd += ' ';
        cmd += shell_quote(a);
    }
    cmd += " >" + shell_quote((dir / "stdout").string()) + " 2>" + shell_quote((dir / "stderr").string());
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = test::read_bytes(dir / "stdout");
    r.err = test::read_bytes(dir / "stderr");
    std::ifstream(dir / "counts") >> r.writes >> r.syncs >> r.opens >> r.failed;
    return r;
}

Values parse_list(const std::string& listing) {
    Values v;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        v[line.substr(0, a)] = line.substr(a + 1, b - a - 1) + ":" + line.substr(b + 1);
    }
    return v;
}

std::string value_of(const Json& ev) {
    return ev.contains("int") ? "int:" + std::to_string(ev["int"].get<int>())
                              : "str:" + ev["str"].get<std::string>();
}

std::string show(const Values& v) {
    std::string out;
    for (const auto& [k, x] : v)
        out += k + "=" + x + " ";
    return out;
}

// One store call as the session made it: the key, what it wrote (empty for a deletion), whether it held.
struct Call {
    std::string key, value;
    bool ok = true;
};

struct Session {
    int code = -1;
    std::vector<Call> calls;
    std::vector<std::string> errors;
    bool finished = false;  // the scenario reached its closing dump
    bool in_memory = false; // the store said this run's progress will not be saved
    Result counts;
};

// Plays the session, or with `session` false only starts the game (it loads the first scene and ends).
Session play(const fs::path& dir, const std::string& fault, bool session = true) {
    const fs::path trace = dir / "trace.jsonl";
    std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--trace",
                                     trace.string()};
    if (session) args.insert(args.end(), {"--script", BY_FAULT_SESSION});
    Session s;
    s.counts = run(dir, fault, args);
    s.code = s.counts.code;
    static const std::regex failed_call("cannot (write|delete) key '([^']*)'");
    std::istringstream in(test::read_bytes(trace));
    for (std::string line; std::getline(in, line);) {
        const Json ev = Json::parse(line);
        const std::string kind = ev["ev"];
        if (kind == "set") s.calls.push_back({ev["key"], value_of(ev), true});
        if (kind == "delete") s.calls.push_back({ev["key"], "", true});
        if (kind == "dump") s.finished = true;
        if (kind == "log" && ev["level"] == "error") {
            const std::string text = ev["text"];
            s.errors.push_back(text);
            if (text.find("will not be saved") != std::string::npos) s.in_memory = true;
            std::smatch m;
            // A failed write's value is not in its line: "?" stands for it, "" for a failed deletion.
            if (std::regex_search(text, m, failed_call))
                s.calls.push_back({m[2], m[1] == "write" ? "?" : "", false});
        }
    }
    return s;
}

struct Plan {
    FaultOp op;
    FaultKind kind;
    bool sticky;
    std::string spec(int n) const {
        const char* ops[] = {"write", "sync", "open"};
        const char* kinds[] = {"full", "io", "readonly"};
        return std::string(ops[static_cast<int>(op)]) + ":" + std::to_string(n) + ":" +
               kinds[static_cast<int>(kind)] + (sticky ? ":sticky" : "");
    }
};

const std::vector<Plan> plans = {
    {FaultOp::write, FaultKind::disk_full, false}, {FaultOp::write, FaultKind::io_error, false},
    {FaultOp::write, FaultKind::read_only, false}, {FaultOp::write, FaultKind::disk_full, true},
    {FaultOp::sync, FaultKind::io_error, false},   {FaultOp::sync, FaultKind::disk_full, true},
    {FaultOp::open, FaultKind::io_error, false},   {FaultOp::open, FaultKind::read_only, false},
};

int count_of(const Result& r, FaultOp op) {
    return op == FaultOp::write ? r.writes : op == FaultOp::sync ? r.syncs : r.opens;
}

// BY_FAULT_SLICE="K/N" takes every Nth fault from the Kth, so that CTest runs the slices side by side.
std::vector<std::string> this_slice(const std::vector<std::string>& specs) {
    const char* slice = std::getenv("BY_FAULT_SLICE");
    int k = 0, n = 1;
    if (slice && (std::sscanf(slice, "%d/%d", &k, &n) != 2 || n < 1 || k < 0 || k >= n)) {
        ADD_FAILURE() << "BY_FAULT_SLICE is \"" << slice << "\", not K/N with 0 <= K < N";
        return {};
    }
    std::vector<std::string> mine;
    for (std::size_t i = static_cast<std::size_t>(k); i < specs.size(); i += static_cast<std::size_t>(n))
        mine.push_back(specs[i]);
    return mine;
}

// Runs `job(spec, dir)` for every plan and every N up to the clean run's count, a few at a time; each
// returns what went wrong (empty when nothing did).
void over_every_fault(const Result& clean,
                      const std::function<std::string(const std::string&, const fs::path&)>& job) {
    std::vector<std::string> specs;
    for (const Plan& p : plans)
        for (int n = 1; n <= count_of(clean, p.op); ++n)
            specs.push_back(p.spec(n));
    ASSERT_GT(specs.size(), 20u) << "the clean run did too little to test";
    specs = this_slice(specs);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::vector<std::string> problems;
    auto worker = [&] {
        for (std::size_t i; (i = next++) < specs.size();) {
            test::TempDir dir;
            const std::string problem = job(specs[i], dir.path());
            if (problem.empty()) continue;
            std::lock_guard lock(mutex);
            problems.push_back(specs[i] + ": " + problem);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(2u, std::min(6u, std::thread::hardware_concurrency())); ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    std::sort(problems.begin(), problems.end());
    for (const auto& p : problems)
        ADD_FAILURE() << p;
}

TEST(StoreFaults, PlaySessionSurvivesEveryFailingWriteSyncAndOpen) {
    test::TempDir clean_dir;
    const Session clean = play(clean_dir.path(), "");
    ASSERT_EQ(clean.code, 0) << clean.counts.err;
    ASSERT_TRUE(clean.finished);
    ASSERT_TRUE(clean.errors.empty()) << clean.errors.front();
    ASSERT_GE(clean.calls.size(), 8u);

    over_every_fault(clean.counts, [&](const std::string& spec, const fs::path& dir) -> std::string {
        const Session s = play(dir, spec);
        if (s.code != 0 || !s.finished) return "the session did not play to its end: " + s.counts.err;
        if (s.counts.failed == 0) return "the fault was never hit";
        for (const auto& e : s.errors)
            if (e.find("progress.db") == std::string::npos) return "an error line names no store file: " + e;
        // Each call of the clean run, in order, is acknowledged or reported. The game may make more: it
        // reads back what failed to save and writes its default again.
        std::size_t matched = 0;
        for (const Call& c : s.calls)
            if (matched < clean.calls.size() && c.key == clean.calls[matched].key) ++matched;
        if (matched != clean.calls.size())
            return "store call " + std::to_string(matched) + " of the clean run (" +
                   clean.calls[matched].key + ") was neither acknowledged nor reported";
        Values expected, or_else;
        int failed_calls = 0;
        for (const Call& c : s.calls) {
            if (!c.ok) {
                ++failed_calls;
                or_else[c.key] = c.value;
                continue;
            }
            or_else.erase(c.key);
            if (c.value.empty())
                expected.erase(c.key);
            else
                expected[c.key] = c.value;
        }
        if (s.errors.size() > static_cast<std::size_t>(failed_calls) + 1)
            return "more than one error line for one failure: " + s.errors[0] + " | " + s.errors[1];
        if (failed_calls == 0 && !s.in_memory && !s.errors.empty())
            return "an error without a failed call: " + s.errors[0];
        if (s.in_memory) expected.clear(); // said so at start: nothing of this run is kept

        // The next start, without faults.
        const Result listed = run(dir, "", {"store", "list", "--data-dir", (dir / "data").string()});
        if (listed.code != 0) return "the next start cannot open the store: " + listed.err;
        const Values disk = parse_list(listed.out);
        // A failed sync may leave the call's change on disk after all: any value the session wrote to that
        // key, or its deletion.
        const bool sync_fault = spec.rfind("sync", 0) == 0;
        auto unconfirmed = [&](const std::string& key, const std::string* value) {
            const auto f = or_else.find(key);
            if (!sync_fault || f == or_else.end()) return false;
            if (!value) return f->second.empty();
            return std::any_of(clean.calls.begin(), clean.calls.end(),
                               [&](const Call& c) { return c.key == key && c.value == *value; });
        };
        for (const auto& [key, value] : disk) {
            const auto want = expected.find(key);
            if ((want == expected.end() || want->second != value) && !unconfirmed(key, &value))
                return "on disk " + show(disk) + "; acknowledged " + show(expected);
        }
        for (const auto& [key, value] : expected)
            if (!disk.count(key) && !unconfirmed(key, nullptr))
                return "acknowledged " + key + "=" + value + " is lost; on disk " + show(disk);
        const Session next = play(dir, "", false);
        if (!next.errors.empty()) return "the next start reports: " + next.errors[0];
        for (const auto& e : fs::directory_iterator(dir / "data"))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                return "the store was taken for damaged: " + e.path().filename().string();
        return {};
    });
}

TEST(StoreFaults, StoreCommandExitsTwoWithTheReasonOnEveryFault) {
    struct Case {
        std::vector<std::string> args;
        Values after; // on disk when the command succeeded
    };
    const Values before = {{"Level", "int:4"}, {"Name", "str:Boran"}};
    const std::vector<Case> cases = {
        {{"set", "Level", "int", "5"}, {{"Level", "int:5"}, {"Name", "str:Boran"}}},
        {{"set", "New", "str", "x"}, {{"Level", "int:4"}, {"Name", "str:Boran"}, {"New", "str:x"}}},
        {{"delete", "Name"}, {{"Level", "int:4"}}},
        {{"clear"}, {}},
    };
    // Seeded once by the command itself, then copied for each run: two starts fewer per fault.
    test::TempDir seeded;
    const std::string seeded_data = (seeded.path() / "data").string();
    for (const auto& set : {std::vector<std::string>{"Level", "int", "4"}, {"Name", "str", "Boran"}}) {
        std::vector<std::string> a = {"store", "set"};
        a.insert(a.end(), set.begin(), set.end());
        a.insert(a.end(), {"--data-dir", seeded_data});
        const Result r = run(seeded.path(), "", a);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    for (const Case& c : cases) {
        auto seed = [&](const fs::path& dir) {
            fs::copy(seeded_data, dir / "data", fs::copy_options::recursive);
        };
        std::vector<std::string> args = {"store"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        test::TempDir clean_dir;
        seed(clean_dir.path());
        args.insert(args.end(), {"--data-dir", (clean_dir.path() / "data").string()});
        const Result clean = run(clean_dir.path(), "", args);
        ASSERT_EQ(clean.code, 0) << clean.err;
        args.resize(args.size() - 2);

        over_every_fault(clean, [&](const std::string& spec, const fs::path& dir) -> std::string {
            seed(dir);
            std::vector<std::string> a = args;
            a.insert(a.end(), {"--data-dir", (dir / "data").string()});
            const Result r = run(dir, spec, a);
            if (r.code != 0 && r.code != 2) return "exit " + std::to_string(r.code) + ": " + r.err;
            if (r.code == 2 && (r.err.find("store: ") == std::string::npos ||
                                r.err.find("progress.db") == std::string::npos))
                return "exit 2 without the file and the reason: " + r.err;
            const Result listed = run(dir, "", {"store", "list", "--data-dir", (dir / "data").string()});
            if (listed.code != 0) return "the store does not open afterwards: " + listed.err;
            const Values disk = parse_list(listed.out);
            const bool unconfirmed = spec.rfind("sync", 0) == 0 && disk == c.after;
            if (r.code == 0 && disk != c.after) return "exit 0 but on disk " + show(disk);
            if (r.code == 2 && disk != before && !unconfirmed) return "exit 2 but on disk " + show(disk);
            return {};
        });
    }
}

// A disk full from the first write: the command says so, in those words.
TEST(StoreFaults, TheStoreCommandNamesAFullDisk) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        test::TempDir dir;
        const std::string data = (dir.path() / "data").string();
        if (existing) run(dir.path(), "", {"store", "set", "Level", "int", "4", "--data-dir", data});
        const Result r =
            run(dir.path(), "write:1:full:sticky", {"store", "set", "Level", "int", "5", "--data-dir", data});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("not an error"), std::string::npos) << r.err;
    }
}

// Reading needs no write access: a store that can only be opened for reading still lists and gets.
TEST(StoreFaults, TheStoreCommandReadsAWriteProtectedStore) {
    test::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    run(dir.path(), "", {"store", "set", "Level", "int", "4", "--data-dir", data});
    const Result listed = run(dir.path(), "open:1:readonly:sticky", {"store", "list", "--data-dir", data});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out, "Level\tint\t4\n");
    const Result got =
        run(dir.path(), "open:1:readonly:sticky", {"store", "get", "Level", "--data-dir", data});
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, "4\n");
}

} // namespace
} // namespace by
