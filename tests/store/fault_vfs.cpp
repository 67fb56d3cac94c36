/*
 * Slips a layer in front of SQLite's default VFS that counts opens, writes and syncs and can
 * answer chosen ones with an error code before they reach the disk. install_fault_vfs stores the
 * plan, zeroes the counters and, the first time, registers the layer as the new default. From then
 * on x_open pairs each SQLite handle with a file of the real VFS, and the functions in `methods`
 * forward to that inner file; x_open, x_write and x_sync ask hits() first. Plan and counters are
 * shared by all files opened through the layer, so numbering runs across databases and journals
 * together.
 */
#include "fault_vfs.h"

#include <cstring>
#include <sqlite3.h>
#include <sstream>
#include <vector>

namespace by::test {
namespace {

// Null until the first install, then the VFS that was the default before this one.
// install_fault_vfs also reads it as the sign that registration is done.
sqlite3_vfs* real = nullptr;
sqlite3_vfs layer;
std::optional<FaultPlan> plan;
FaultCounts counts;

// Whether the operation just counted (its number is `seen`) is one the plan fails.
bool hits(FaultOp op, int seen) {
    if (!plan || plan->op != op) return false;
    // With nth 3, a sticky plan fails operations 3, 4, 5 and on; without sticky only number 3
    // fails and a retry, being number 4, goes through.
    if (seen == plan->nth || (plan->sticky && seen > plan->nth)) {
        ++counts.failed;
        return true;
    }
    return false;
}

// io_error leaves the switch by its break and takes the return at the end, the generic write
// error.
int write_error(FaultKind kind) {
    switch (kind) {
    case FaultKind::disk_full:
        return SQLITE_FULL;
    case FaultKind::read_only:
        return SQLITE_READONLY;
    case FaultKind::io_error:
        break;
    }
    return SQLITE_IOERR_WRITE;
}

// SQLite allocates szOsFile bytes per handle and knows only the leading sqlite3_file, so `base`
// must stay the first member for the casts between the two types to hold.
struct File {
    sqlite3_file base;
    sqlite3_file* inner; // the real layer's file, allocated right after this struct
};

sqlite3_file* inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->inner;
}

int x_close(sqlite3_file* f) {
    // A null method table means the real layer has nothing open here, so there is nothing to
    // close.
    return inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return inner(f)->pMethods->xRead(inner(f), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // The counter goes up before the check, so the first write is number 1, like nth. A failed
    // write returns before the inner call: no byte of the buffer reaches the file.
    if (hits(FaultOp::write, ++counts.writes)) return write_error(plan->kind);
    return inner(f)->pMethods->xWrite(inner(f), buf, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    // Same scheme as x_write, but a device error is reported with the fsync code.
    if (hits(FaultOp::sync, ++counts.syncs))
        return plan->kind == FaultKind::disk_full   ? SQLITE_FULL
               : plan->kind == FaultKind::read_only ? SQLITE_READONLY
                                                    : SQLITE_IOERR_FSYNC;
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int x_lock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
int x_unlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int x_sector_size(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int x_device_characteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int x_shm_unmap(sqlite3_file* f, int remove) {
    return inner(f)->pMethods->xShmUnmap(inner(f), remove);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return inner(f)->pMethods->xFetch(inner(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return inner(f)->pMethods->xUnfetch(inner(f), off, p);
}

// Version 3 tells SQLite that the shared-memory calls and xFetch/xUnfetch are present. Entries are
// matched by position, so their order must follow sqlite3_io_methods.
const sqlite3_io_methods methods = {
    3,
    x_close,
    x_read,
    x_write,
    x_truncate,
    x_sync,
    x_file_size,
    x_lock,
    x_unlock,
    x_check_reserved,
    x_file_control,
    x_sector_size,
    x_device_characteristics,
    x_shm_map,
    x_shm_lock,
    x_shm_barrier,
    x_shm_unmap,
    x_fetch,
    x_unfetch,
};

// SQLite calls xClose after a failed open if pMethods is set, so it starts as null and the early
// returns below leave nothing to clean up.
int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    // Clears the inner pMethods, so that the test after the real open sees null if that open gave
    // up before filling it in.
    std::memset(file->inner, 0, static_cast<std::size_t>(real->szOsFile));
    if (hits(FaultOp::open, ++counts.opens)) {
        if (plan->kind != FaultKind::read_only) return SQLITE_CANTOPEN;
        // What the platform layer does for a write-protected file: open it for reading alone.
        if (flags & SQLITE_OPEN_CREATE) return SQLITE_CANTOPEN;
        // The real layer reports the access it granted through out_flags, from which SQLite learns
        // that the database is read-only.
        flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    }
    const int rc = real->xOpen(real, name, file->inner, flags, out_flags);
    // Decided by the inner method table and not by rc: if the real open fails but leaves methods
    // behind, SQLite still has to call xClose to release the inner file.
    if (file->inner->pMethods) file->base.pMethods = &methods;
    return rc;
}

// This and the VFS functions below pass `real` in place of the pointer they receive, because the
// real functions expect their own sqlite3_vfs and not the layer.
int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    return real->xDelete(real, name, sync_dir);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real->xFullPathname(real, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) {
    return real->xDlOpen(real, name);
}
void x_dl_error(sqlite3_vfs*, int n, char* out) {
    real->xDlError(real, n, out);
}
void (*x_dl_sym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return real->xDlSym(real, h, sym);
}
void x_dl_close(sqlite3_vfs*, void* h) {
    real->xDlClose(real, h);
}
int x_randomness(sqlite3_vfs*, int n, char* out) {
    return real->xRandomness(real, n, out);
}
int x_sleep(sqlite3_vfs*, int us) {
    return real->xSleep(real, us);
}
int x_current_time(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int x_last_error(sqlite3_vfs*, int n, char* out) {
    return real->xGetLastError(real, n, out);
}
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}

} // namespace

// Splits at the colons and checks each field in turn: "write:3:full" gives three parts, "write:3"
// only two and so no plan.
std::optional<FaultPlan> parse_fault_plan(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string p; std::getline(in, p, ':');)
        parts.push_back(p);
    if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
    FaultPlan p;
    if (parts[0] == "write")
        p.op = FaultOp::write;
    else if (parts[0] == "sync")
        p.op = FaultOp::sync;
    else if (parts[0] == "open")
        p.op = FaultOp::open;
    else
        return std::nullopt;
    // stoi throws both for text without a leading number and for one too large for int; either way
    // there is no plan.
    try {
        p.nth = std::stoi(parts[1]);
    } catch (...) {
        return std::nullopt;
    }
    if (parts[2] == "full")
        p.kind = FaultKind::disk_full;
    else if (parts[2] == "io")
        p.kind = FaultKind::io_error;
    else if (parts[2] == "readonly")
        p.kind = FaultKind::read_only;
    else
        return std::nullopt;
    if (parts.size() == 4) {
        if (parts[3] != "sticky") return std::nullopt;
        p.sticky = true;
    }
    // Operations count from 1, so a 0 would match nothing, or with sticky would fail everything.
    if (p.nth < 1) return std::nullopt;
    return p;
}

// May be called again, for instance between tests: each call replaces the plan and restarts the
// counters.
void install_fault_vfs(std::optional<FaultPlan> wanted) {
    plan = wanted;
    counts = {};
    // A second pass would find `layer` itself as the default and store it in `real`, and the
    // forwarders would then call themselves without end.
    if (real) return;
    real = sqlite3_vfs_find(nullptr);
    layer = *real;
    layer.iVersion = 3;
    // Room for our struct and the real file behind it: with a 16-byte File and a real size of 120,
    // SQLite allocates 136 bytes per handle.
    layer.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    layer.zName = "faults";
    layer.pAppData = nullptr;
    layer.xOpen = x_open;
    layer.xDelete = x_delete;
    layer.xAccess = x_access;
    layer.xFullPathname = x_full_pathname;
    layer.xDlOpen = x_dl_open;
    layer.xDlError = x_dl_error;
    layer.xDlSym = x_dl_sym;
    layer.xDlClose = x_dl_close;
    layer.xRandomness = x_randomness;
    layer.xSleep = x_sleep;
    layer.xCurrentTime = x_current_time;
    layer.xGetLastError = x_last_error;
    layer.xCurrentTimeInt64 = x_current_time_int64;
    // The copy from `real` brought its system call hooks along; null says that this layer offers
    // none.
    layer.xSetSystemCall = nullptr;
    layer.xGetSystemCall = nullptr;
    layer.xNextSystemCall = nullptr;
    // The 1 makes it the default, used by each open that names no VFS.
    sqlite3_vfs_register(&layer, 1);
}

FaultCounts fault_counts() {
    return counts;
}

} // namespace by::test
