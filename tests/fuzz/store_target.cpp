// A damaged progress file through the two ways in: the game's start (which moves damage aside and starts
// empty) and the store command (which reports damage and touches nothing). The input is the database
// file, optionally followed by a write-ahead file after the marker "-WAL-".
// Promises checked: neither way crashes; the command leaves a file it calls damaged byte for byte; the
// game never deletes or changes damaged bytes (they are kept under a new name); what the game reads from
// a file it accepted is what the command lists; and a write the game acknowledges reads back after a
// restart.
#include "fuzz_support.h"

#include "platform/store/store.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace {
namespace fs = std::filesystem;
using by::fuzz::broken;

// The files that hold progress. SQLite may add its shared-memory index (-shm) beside a write-ahead
// file even when reading; that index is rebuilt from the write-ahead file and holds no progress.
std::map<std::string, std::string> files_in(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && !name.ends_with("-shm")) out[name] = by::fuzz::read_file(e.path());
    }
    return out;
}

std::string listing(by::Store& store) {
    std::ostringstream out;
    for (const auto& e : store.entries()) {
        out << e.key << '=';
        if (const auto* i = std::get_if<std::int32_t>(&e.value))
            out << "int:" << *i;
        else
            out << "str:" << std::get<std::string>(e.value);
        out << '\n';
    }
    return out.str();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    by::fuzz::trace_to_nowhere();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = by::fuzz::scratch() / "data";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string marker = "-WAL-";
    const std::size_t split = input.find(marker);
    const std::string db = input.substr(0, split);
    by::fuzz::write_file(dir / "progress.db", reinterpret_cast<const std::uint8_t*>(db.data()), db.size());
    if (split != std::string::npos) {
        const std::string wal = input.substr(split + marker.size());
        by::fuzz::write_file(dir / "progress.db-wal", reinterpret_cast<const std::uint8_t*>(wal.data()),
                             wal.size());
    }

    // The command first: it must either list the store or refuse it, leaving a refused file as it was.
    const auto before = files_in(dir);
    std::ostringstream out, err;
    const int code = by::store::run_command({"list"}, dir, out, err);
    if (code != 0 && code != 2) broken("store list exited " + std::to_string(code));
    if (code == 2 && files_in(dir) != before) broken("store list changed a file it refused: " + err.str());
    if (code == 2 && err.str().find("progress.db") == std::string::npos) broken("the refusal names no file");
    std::string listed;
    if (code == 0) {
        auto checked = by::Store::open_checked(dir, false);
        if (!checked) broken("the command listed a store that is not there");
        listed = listing(*checked);
    }

    bool on_disk = false;
    {
        by::Store store(dir);
        on_disk = !store.file().empty();
        if (code == 0 && !on_disk) broken("the game plays in memory on a file the command read");
        if (code == 0 && listing(store) != listed) broken("the game reads other values than the command");
        if (on_disk) {
            if (!store.set_int("FuzzKey", 41)) broken("a write to a healthy store failed");
            if (store.get_int("FuzzKey") != 41) broken("an acknowledged write does not read back");
        }
    }
    // Whatever was there is still somewhere: as the store, or moved aside whole.
    const auto after = files_in(dir);
    if (code == 2 && err.str().find(" is damaged ") != std::string::npos) {
        const bool kept = std::any_of(after.begin(), after.end(), [&](const auto& f) {
            return f.first.find(".damaged-") != std::string::npos && f.second == db;
        });
        if (!kept) broken("the damaged file was not kept under a new name");
    }
    if (!on_disk) return 0;
    by::Store reopened(dir);
    if (reopened.file().empty()) broken("the store does not open after a run on it");
    if (reopened.get_int("FuzzKey") != 41) broken("an acknowledged write was lost over a restart");
    return 0;
}
