// Kills a process writing to the store at random moments and checks that every write it had
// acknowledged is there afterwards, in a store that opens without damage, and that a batch in flight
// landed whole or not at all.
#include "platform/store/store.h"
#include "store_test_util.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace by {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<std::int32_t, std::string>;
using Model = std::map<std::string, Value>;

struct Op {
    char kind; // I, S: set; D: delete; X: delete all
    std::string key;
    Value value;
};

void apply_op(Model& model, const Op& op) {
    switch (op.kind) {
    case 'I':
    case 'S':
        model[op.key] = op.value;
        break;
    case 'D':
        model.erase(op.key);
        break;
    case 'X':
        model.clear();
        break;
    }
}

Op parse_begin(const std::string& line) {
    Op op{line.at(2), {}, 0};
    if (op.kind == 'X') return op;
    const std::size_t key_end = line.find(' ', 4);
    op.key = line.substr(4, key_end == std::string::npos ? std::string::npos : key_end - 4);
    if (op.kind == 'I') op.value = static_cast<std::int32_t>(std::stol(line.substr(key_end + 1)));
    if (op.kind == 'S') op.value = line.substr(key_end + 1);
    return op;
}

Model read_store(const fs::path& dir, std::vector<std::string>& errors) {
    test::TraceCatcher trace;
    Store store(dir);
    errors = trace.errors();
    Model out;
    for (auto& e : store.entries())
        out[e.key] = e.value;
    return out;
}

// The checkpoint sequence number in a write-ahead file's header: how often it restarted from the top
// after a checkpoint; 0 when there is no such file.
std::uint32_t write_ahead_sequence(const fs::path& wal) {
    const std::string bytes = test::read_bytes(wal);
    if (bytes.size() < 32) return 0;
    std::uint32_t n = 0;
    for (int i = 12; i < 16; ++i)
        n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return n;
}

struct WriterRun {
    std::string output;
    int status = 0;
};

// Starts the writer, lets it run for `delay` from the moment it says it has started (so a slow process
// start on a loaded machine is not counted), kills it and returns everything it printed after "S".
WriterRun run_and_kill(const fs::path& dir, unsigned seed, std::chrono::microseconds delay) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const std::string seed_text = std::to_string(seed);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(BY_STORE_CRASH_WRITER, BY_STORE_CRASH_WRITER, dir.c_str(), seed_text.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    WriterRun run;
    char buf[65536];
    auto drain = [&](int timeout_ms) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) return false;
        run.output.append(buf, static_cast<std::size_t>(n));
        return true;
    };
    // The start line; a writer that never gets there is killed after a long wait and reported.
    const auto start_limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.output.find('\n') == std::string::npos && std::chrono::steady_clock::now() < start_limit) {
        if (!drain(1000) && waitpid(pid, &run.status, WNOHANG) == pid) {
            close(fds[0]);
            run.output = "writer ended before starting";
            return run;
        }
    }
    if (run.output.rfind("S\n", 0) != 0) {
        kill(pid, SIGKILL);
        close(fds[0]);
        waitpid(pid, &run.status, 0);
        run.output = "writer did not start: " + run.output.substr(0, 80);
        run.status = 0;
        return run;
    }
    run.output.erase(0, 2);
    // Keep the pipe empty so the writer is never held up by it when the kill comes.
    const auto deadline = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!drain(static_cast<int>(left.count()))) {
            if (left.count() == 0) std::this_thread::sleep_until(deadline);
        }
    }
    kill(pid, SIGKILL);
    while (drain(-1)) {
    }
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

TEST(StoreCrash, KilledWriterNeverLosesAnAcknowledgedWrite) {
    unsigned base_seed = 20261223;
    if (const char* s = std::getenv("BY_STORE_CRASH_SEED"); s && *s)
        base_seed = static_cast<unsigned>(std::stoul(s));
    std::mt19937 rng(base_seed);
    std::cout << "seed " << base_seed << " (set BY_STORE_CRASH_SEED to repeat another)\n";

    // Each folder sees at least `rounds_per_folder` kills, and more on a slow machine until it has
    // enough acknowledged writes behind it for the check to mean something.
    constexpr int folders = 3, rounds_per_folder = 40, max_rounds_per_folder = 200;
    constexpr int wanted_per_folder = 180;
    int acknowledged = 0, in_flight_landed = 0, in_flight_lost = 0, killed_before_first_write = 0;
    int write_ahead_restarts = 0, kills = 0;
    for (int f = 0; f < folders; ++f) {
        test::TempDir dir;
        Model model;
        int acknowledged_here = 0;
        for (int round = 0; round < max_rounds_per_folder &&
                            (round < rounds_per_folder || acknowledged_here < wanted_per_folder);
             ++round) {
            const unsigned seed = base_seed * 131u + static_cast<unsigned>(f * rounds_per_folder + round);
            // The first round of each folder is also killed early, while the store is being created.
            // Some long runs let the write-ahead file fill up, so kills also land in checkpoints.
            const auto delay = std::chrono::microseconds(round == 0       ? rng() % 4000
                                                         : rng() % 4 == 0 ? 25000 + rng() % 200000
                                                                          : rng() % 25000);
            SCOPED_TRACE("folder " + std::to_string(f) + " round " + std::to_string(round) + " delay " +
                         std::to_string(delay.count()) + "us");
            const WriterRun run = run_and_kill(dir.path(), seed, delay);
            ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
                << "the writer ended by itself, status " << run.status << ": " << run.output;
            ++kills;

            std::vector<Op> pending; // one write, or a batch's writes
            int acked_this_round = 0;
            std::istringstream lines(run.output);
            std::string line;
            while (std::getline(lines, line)) {
                if (lines.eof()) break; // a line cut short by the kill
                if (line.rfind("B ", 0) == 0) {
                    pending.push_back(parse_begin(line));
                } else if (line == "A") {
                    ASSERT_FALSE(pending.empty());
                    for (const Op& op : pending)
                        apply_op(model, op);
                    acked_this_round += static_cast<int>(pending.size());
                    pending.clear();
                } else {
                    FAIL() << "writer reported: " << line;
                }
            }
            acknowledged += acked_this_round;
            acknowledged_here += acked_this_round;
            if (acked_this_round == 0) ++killed_before_first_write;

            // Most rounds look at a copy of the files as the kill left them, so the next writer has to
            // recover the write-ahead file itself and the file grows until the writer checkpoints it;
            // every twentieth round opens the folder in place (which checkpoints it on closing).
            test::TempDir copy;
            const bool in_place = round % 20 == 19;
            if (write_ahead_sequence(dir.path() / "progress.db-wal") > 0) ++write_ahead_restarts;
            if (!in_place) {
                for (const char* name : {"progress.db", "progress.db-wal"}) {
                    if (fs::exists(dir.path() / name)) fs::copy_file(dir.path() / name, copy.path() / name);
                }
            }
            const fs::path look = in_place ? dir.path() : copy.path();
            std::vector<std::string> errors;
            const Model found = read_store(look, errors);
            ASSERT_TRUE(errors.empty()) << errors.front();
            for (const auto& e : fs::directory_iterator(look)) {
                ASSERT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
            }

            if (found == model) {
                if (!pending.empty()) ++in_flight_lost;
                continue;
            }
            ASSERT_FALSE(pending.empty()) << "the store differs from the acknowledged writes";
            Model with_pending = model;
            for (const Op& op : pending)
                apply_op(with_pending, op);
            ASSERT_TRUE(found == with_pending)
                << "the store matches neither the acknowledged writes nor those plus all " << pending.size()
                << " in flight";
            model = with_pending;
            ++in_flight_landed;
        }
    }
    std::cout << acknowledged << " acknowledged writes over " << kills << " kills; "
              << killed_before_first_write
              << " kills came before the first write; the write in flight landed " << in_flight_landed
              << " times and was lost " << in_flight_lost << " times; " << write_ahead_restarts
              << " kills found the write-ahead file restarted after a checkpoint\n";
    EXPECT_GT(acknowledged, 500);
}

} // namespace
} // namespace by
