// Cost of the progress store: one durable write (median and tail, since a write happens inside a
// frame), reads per second, opening at start-up, and the journal settings that were weighed.
#include "platform/store/store.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        // BY_BENCH_DIR picks the disk to measure; the default temp folder may be a RAM disk elsewhere.
        const char* base = std::getenv("BY_BENCH_DIR");
        std::string pattern =
            ((base ? fs::path(base) : fs::temp_directory_path()) / "by-store-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const std::vector<std::string> game_keys = {
    "Level",          "GeneralLevel",  "Stage",           "Pin_Level",   "Puzzle_State",
    "failedPuzzle",   "Sound_State",   "Vibration_State", "Intro_State", "activatedTropy",
    "levelmap_level", "buildingLevel", "tropyLevel"};

void fill(by::Store& store) {
    for (const auto& key : game_keys)
        store.set_int(key, 1);
    store.set_string("Puzzle_State", "Completed");
    store.set_string("Sound_State", "On");
}

// Reports the spread of per-call times in microseconds.
void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p99.9_us"] = at(0.999);
    state.counters["max_us"] = us.back();
}

template <typename F> double time_us(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration's `write(store, i)` (i from 1) timed alone on a filled store, then reported.
template <typename F> void timed_writes(benchmark::State& state, F&& write) {
    ScratchDir dir;
    by::Store store(dir.path());
    fill(store);
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(state.max_iterations));
    std::int32_t i = 0;
    for (auto _ : state) {
        ++i;
        us.push_back(time_us([&] { write(store, i); }));
    }
    report(state, us);
}

// A solved puzzle's four writes, one by one (arg 0) or in one batch (arg 1): the time for all four.
void BM_StoreFourWrites(benchmark::State& state) {
    timed_writes(state, [&](by::Store& store, std::int32_t i) {
        std::optional<by::Store::Batch> together;
        if (state.range(0) == 1) together.emplace(store);
        store.set_int("GeneralLevel", i);
        store.set_int("Pin_Level", i);
        store.set_string("Puzzle_State", i % 2 ? "Completed" : "Failed");
        store.set_string("failedPuzzle", i % 2 ? "false" : "true");
    });
}
BENCHMARK(BM_StoreFourWrites)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// One durable set as the game makes it, with the value changing each time so every call commits.
void BM_StoreSetDurable(benchmark::State& state) {
    timed_writes(state, [](by::Store& store, std::int32_t i) {
        const std::string& key = game_keys[static_cast<std::size_t>(i - 1) % game_keys.size()];
        benchmark::DoNotOptimize(store.set_int(key, i));
    });
}
BENCHMARK(BM_StoreSetDurable)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void BM_StoreSetStringDurable(benchmark::State& state) {
    timed_writes(state, [](by::Store& store, std::int32_t i) {
        benchmark::DoNotOptimize(store.set_string("Puzzle_State", i % 2 ? "Completed" : "Failed"));
    });
}
BENCHMARK(BM_StoreSetStringDurable)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The forced writes of values the key already holds ("Sound_State" = "On" on every scene load).
void BM_StoreSetUnchanged(benchmark::State& state) {
    ScratchDir dir;
    by::Store store(dir.path());
    fill(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.set_string("Sound_State", "On"));
}
BENCHMARK(BM_StoreSetUnchanged)->Unit(benchmark::kMicrosecond);

void BM_StoreGetInt(benchmark::State& state) {
    ScratchDir dir;
    by::Store store(dir.path());
    fill(store);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.get_int(game_keys[i++ % game_keys.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetString(benchmark::State& state) {
    ScratchDir dir;
    by::Store store(dir.path());
    fill(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.get_string("Puzzle_State"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetString);

// Start-up: the damage check (integrity check included) and opening, on a store of game size.
void BM_StoreOpen(benchmark::State& state) {
    ScratchDir dir;
    {
        by::Store store(dir.path());
        fill(store);
    }
    for (auto _ : state) {
        by::Store store(dir.path());
        benchmark::DoNotOptimize(store.get_int("Level"));
    }
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMicrosecond);

// The same upsert on a bare connection under each journal and sync setting that was considered.
struct Setting {
    const char* journal;
    const char* sync;
};
const Setting settings[] = {
    {"WAL", "FULL"}, {"WAL", "NORMAL"}, {"DELETE", "FULL"}, {"TRUNCATE", "FULL"}, {"PERSIST", "FULL"}};

void BM_JournalSetting(benchmark::State& state) {
    const Setting& s = settings[state.range(0)];
    state.SetLabel(std::string(s.journal) + "+" + s.sync);
    ScratchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "kv.db").c_str(), &db);
    const std::string pragmas =
        std::string("PRAGMA journal_mode = ") + s.journal + "; PRAGMA synchronous = " + s.sync + ";";
    sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)", -1, &set, nullptr);
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(state.max_iterations));
    int i = 0;
    for (auto _ : state) {
        const std::string& key = game_keys[static_cast<std::size_t>(i) % game_keys.size()];
        ++i;
        us.push_back(time_us([&] {
            sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(set, 2, i);
            if (sqlite3_step(set) != SQLITE_DONE) state.SkipWithError("write failed");
            sqlite3_reset(set);
        }));
    }
    sqlite3_finalize(set);
    sqlite3_close(db);
    report(state, us);
}
BENCHMARK(BM_JournalSetting)->DenseRange(0, 4)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
