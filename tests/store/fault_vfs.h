#pragma once
// An SQLite file layer for tests that fails chosen file operations the way a full, broken or
// write-protected disk does. It wraps the platform's own layer and becomes the default, so code under
// test opens its databases through it unchanged.
#include <optional>
#include <string>

namespace by::test {

enum class FaultOp { write, sync, open };
enum class FaultKind {
    disk_full, // the write or sync reports no space left
    io_error,  // the device reports an error
    read_only, // the file can be opened only for reading (open), or refuses writes (write, sync)
};

struct FaultPlan {
    FaultOp op = FaultOp::write;
    int nth = 1; // the nth operation of that kind since install() fails (from 1)
    FaultKind kind = FaultKind::io_error;
    bool sticky = false; // every later one fails too, as a disk that stays full
};

// "write:3:full", "sync:1:io:sticky", "open:2:readonly"; nothing for anything else.
std::optional<FaultPlan> parse_fault_plan(const std::string& text);

struct FaultCounts {
    int writes = 0, syncs = 0, opens = 0;
    int failed = 0; // operations the plan failed
};

// Registers the layer as SQLite's default; call before any database is opened.
void install_fault_vfs(std::optional<FaultPlan> plan);
FaultCounts fault_counts();

} // namespace by::test
