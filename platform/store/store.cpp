#include "platform/store/store.h"

#include "platform/core/log.h"
#include "platform/core/trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <set>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace by {
namespace fs = std::filesystem;

namespace {

// "BYPS" in the header marks the file as ours, so a foreign database is not taken for progress.
constexpr int application_id = 0x42595053;
constexpr int schema_version = 1;
// A store command run alongside the game may hold the write lock for a moment; wait that long, not more.
constexpr int busy_timeout_ms = 500;
// A second game started on the same folder waits this long for the first to let go before it plays on a
// copy: long enough for a game that is just quitting, short enough not to look hung.
constexpr auto folder_lock_wait = std::chrono::milliseconds(1500);

constexpr const char* schema_sql = "CREATE TABLE entries ("
                                   " key TEXT PRIMARY KEY NOT NULL,"
                                   " value NOT NULL CHECK (typeof(value) = 'text' OR (typeof(value) = "
                                   "'integer' AND value BETWEEN -2147483648 AND 2147483647))"
                                   ") WITHOUT ROWID";

// Files SQLite keeps next to the database while it is in use.
constexpr const char* sidecar_suffixes[] = {"-wal", "-shm", "-journal"};

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

std::string db_message(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_FULL) return "the disk is full";
    // After a rollback the connection's message is that of the rollback ("not an error").
    if (db && sqlite3_extended_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// What the player is told when progress cannot be saved.
std::string unsaved_reason_of(int rc) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return "the disk is read-only";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another program is using the progress file";
    default:
        return "the disk reports an error";
    }
}

bool fits_int32(sqlite3_int64 v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// An exclusive lock on the data folder's lock file, held as long as the game uses the folder. The
// kernel lets go when the process ends, however it ends.
class FolderLock {
public:
    enum class Result { held, taken, unavailable };
    FolderLock() = default;
    FolderLock(FolderLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    FolderLock& operator=(FolderLock&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    FolderLock(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }

    // `unavailable`: no lock file can be made (a write-protected folder, where nobody can save anyway).
    Result acquire(const fs::path& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return Result::unavailable;
        const auto until = std::chrono::steady_clock::now() + folder_lock_wait;
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Result::held;
            if (errno != EWOULDBLOCK && errno != EINTR) return Result::unavailable;
            if (std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ::close(fd_);
        fd_ = -1;
        return Result::taken;
    }

private:
    int fd_ = -1;
};

bool is_damage_code(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void sync_path(const fs::path& p, bool directory) {
    const int fd = ::open(p.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames without ever replacing an existing file, so a damaged store cannot clobber an earlier one.
bool rename_no_replace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    // Filesystems without the no-replace flag: a narrow race is the best we can do.
    if (fs::exists(to, ec) || ec) {
        if (!ec) ec = std::make_error_code(std::errc::file_exists);
        return false;
    }
    fs::rename(from, to, ec);
    return !ec;
}

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::string file_uri(const fs::path& p) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file:";
    for (const unsigned char c : p.string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A connection that cannot change the file. With no write-ahead file nor index beside the database,
// nothing else is using it, and reading it as immutable keeps SQLite from creating them (which it
// could not do in a write-protected folder anyway).
int open_read_only(const fs::path& file, DbPtr& db) {
    bool in_use = false;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ec;
        if (fs::exists(with_suffix(file, suffix), ec)) in_use = true;
    }
    const std::string uri = file_uri(file) + (in_use ? "" : "?immutable=1");
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    db.reset(raw);
    return rc;
}

// Outcome of looking at the store file before the game uses it.
struct FileCheck {
    enum class Kind { ok, missing, damaged, unusable } kind = Kind::ok;
    std::string reason;
};

// Looks at the file through a read-only connection so that nothing about it changes, not even a
// checkpoint of its write-ahead file.
FileCheck check_file(const fs::path& file) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (!fs::exists(status)) {
        // A write-ahead or rollback journal left without its database would be replayed into the next
        // database created here, so it counts as damage.
        for (const char* suffix : {"-wal", "-journal"}) {
            const fs::path side = with_suffix(file, suffix);
            std::error_code side_ec;
            const auto size = fs::file_size(side, side_ec);
            if (!side_ec && size > 0) {
                return {FileCheck::Kind::damaged, "its " + std::string(suffix + 1) + " file " + quoted(side) +
                                                      " exists without the database"};
            }
        }
        return {FileCheck::Kind::missing, {}};
    }
    if (!fs::is_regular_file(status)) return {FileCheck::Kind::damaged, "not a regular file"};
    // SQLite would read an empty file as an empty database, but a store file is only ever put in place
    // complete, so an empty one has lost its contents.
    const auto size = fs::file_size(file, ec);
    if (size == 0 && !ec) return {FileCheck::Kind::damaged, "the file is empty"};
    // Shorter than SQLite's own header: not a database. SQLite would take a one-byte file for an empty
    // database and delete the write-ahead file beside it, which may hold the progress.
    if (size < 100 && !ec) return {FileCheck::Kind::damaged, "the file is too short to be a database"};

    DbPtr db;
    int rc = open_read_only(file, db);
    if (rc != SQLITE_OK) {
        return {is_damage_code(rc) ? FileCheck::Kind::damaged : FileCheck::Kind::unusable,
                db_message(db.get(), rc)};
    }
    sqlite3_busy_timeout(db.get(), busy_timeout_ms);

    auto run = [&](const char* sql, auto&& on_row) -> int {
        sqlite3_stmt* s = nullptr;
        int r = sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr);
        StmtPtr stmt(s);
        if (r != SQLITE_OK) return r;
        while ((r = sqlite3_step(stmt.get())) == SQLITE_ROW)
            on_row(stmt.get());
        return r == SQLITE_DONE ? SQLITE_OK : r;
    };
    auto failure = [&](int r) -> FileCheck {
        return {is_damage_code(r) ? FileCheck::Kind::damaged : FileCheck::Kind::unusable,
                db_message(db.get(), r)};
    };

    int app_id = 0, version = 0;
    rc = run("PRAGMA application_id", [&](sqlite3_stmt* s) { app_id = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return failure(rc);
    rc = run("PRAGMA user_version", [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return failure(rc);
    // A newer game's store is not damage: it must be kept as it is, not read by rules it does not follow.
    if (app_id == application_id && version > schema_version) {
        return {FileCheck::Kind::unusable, "it was made by a newer version of the game (store version " +
                                               std::to_string(version) + "; this one reads version " +
                                               std::to_string(schema_version) + ")"};
    }
    bool has_table = false, other_objects = false;
    std::string table_sql;
    rc = run("SELECT type, name, sql FROM sqlite_schema", [&](sqlite3_stmt* s) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        if (type && name && std::strcmp(type, "table") == 0 && std::strcmp(name, "entries") == 0) {
            has_table = true;
            table_sql = sql ? sql : "";
        } else {
            other_objects = true;
        }
    });
    if (rc != SQLITE_OK) return failure(rc);
    if (app_id != application_id || !has_table) {
        return {FileCheck::Kind::damaged, "the database is not a progress store"};
    }
    // Every store is made with exactly this schema. A table changed by damage may still read but refuse
    // every write (a check that no longer holds, a column renamed), and a trigger could do anything on
    // a write: the game would play on and never save again.
    if (table_sql != schema_sql || other_objects) {
        return {FileCheck::Kind::damaged, "unexpected layout: the schema is not the store's"};
    }
    std::string problem;
    rc = run("PRAGMA quick_check(1)", [&](sqlite3_stmt* s) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (problem.empty() && text && std::strcmp(text, "ok") != 0) {
            problem = text;
            // The report spans lines; the error line naming the file must stay one line.
            std::replace(problem.begin(), problem.end(), '\n', ' ');
        }
    });
    if (rc != SQLITE_OK) return failure(rc);
    if (!problem.empty()) return {FileCheck::Kind::damaged, "integrity check failed: " + problem};
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "SELECT key, value FROM entries LIMIT 0", -1, &probe, nullptr);
    StmtPtr probe_owner(probe);
    if (rc != SQLITE_OK) return {FileCheck::Kind::damaged, "unexpected layout: " + db_message(db.get(), rc)};
    return {};
}

// Moves the damaged file and its sidecars to "<file>.damaged-<stamp>" (sidecars as
// "<that name>-wal" etc., so SQLite still pairs them when someone opens the copy).
bool move_aside(const fs::path& file, fs::path& moved_to, std::string& why_not) {
    const std::string stamp = utc_stamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path target = with_suffix(file, ".damaged-" + stamp);
        if (attempt > 0) target += "-" + std::to_string(attempt);
        std::error_code ec;
        bool clash = false;
        for (const char* suffix : sidecar_suffixes) {
            if (fs::exists(with_suffix(target, suffix), ec)) clash = true;
        }
        if (clash) continue;
        moved_to.clear();
        std::error_code main_ec;
        if (fs::exists(fs::symlink_status(file, main_ec))) {
            if (!rename_no_replace(file, target, main_ec)) {
                if (main_ec == std::errc::file_exists) continue;
                why_not = main_ec.message();
                return false;
            }
            moved_to = target;
        }
        for (const char* suffix : sidecar_suffixes) {
            const fs::path side = with_suffix(file, suffix);
            std::error_code side_ec;
            if (!fs::exists(fs::symlink_status(side, side_ec))) continue;
            if (!rename_no_replace(side, with_suffix(target, suffix), side_ec)) {
                why_not = "cannot move " + quoted(side) + ": " + side_ec.message();
                return false;
            }
            if (moved_to.empty()) moved_to = with_suffix(target, suffix);
        }
        sync_path(file.parent_path(), true);
        return true;
    }
    why_not = "no free name to move it to";
    return false;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int create_schema(sqlite3* db) {
    int rc = exec(db, "BEGIN");
    if (rc == SQLITE_OK) rc = exec(db, schema_sql);
    if (rc == SQLITE_OK) {
        const std::string pragmas = "PRAGMA application_id = " + std::to_string(application_id) +
                                    "; PRAGMA user_version = " + std::to_string(schema_version);
        rc = exec(db, pragmas.c_str());
    }
    if (rc == SQLITE_OK) return exec(db, "COMMIT");
    exec(db, "ROLLBACK");
    return rc;
}

void remove_with_sidecars(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    for (const char* suffix : sidecar_suffixes)
        fs::remove(with_suffix(p, suffix), ec);
}

// New stores are built under "<file>.new-<pid>", so two processes creating at once never share one.
// What a killed run left behind never held progress: its process is gone.
void remove_abandoned_new_files(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".new";
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.empty()) {
            remove_with_sidecars(it->path());
            continue;
        }
        if (rest[0] != '-' || rest.find_first_not_of("0123456789", 1) != std::string::npos) continue;
        const long pid = std::strtol(rest.c_str() + 1, nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            remove_with_sidecars(it->path());
    }
}

// Builds a new store next to `file` and moves it into place whole, so `file` is never seen half made.
bool create_store_file(const fs::path& file, std::string& why_not) {
    const fs::path temp = with_suffix(file, ".new-" + std::to_string(::getpid()));
    std::error_code ec;
    remove_abandoned_new_files(file);
    remove_with_sidecars(temp);
    {
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        DbPtr db(raw);
        int r = rc;
        if (r == SQLITE_OK) r = exec(db.get(), "PRAGMA synchronous = FULL");
        if (r == SQLITE_OK) r = create_schema(db.get());
        if (r == SQLITE_OK) r = exec(db.get(), "PRAGMA journal_mode = WAL");
        if (r != SQLITE_OK) {
            why_not = "cannot create " + quoted(temp) + ": " + db_message(db.get(), r);
            db.reset();
            remove_with_sidecars(temp);
            return false;
        }
    }
    sync_path(temp, false);
    if (!rename_no_replace(temp, file, ec)) {
        remove_with_sidecars(temp);
        // Someone else (a store command next to the game) got there first; theirs is as good.
        if (fs::exists(file)) return true;
        why_not = "cannot move " + quoted(temp) + " into place: " + ec.message();
        return false;
    }
    sync_path(file.parent_path(), true);
    return true;
}

} // namespace

// A change the disk refused, kept for the session: a value, or nothing for a deletion.
using Change = std::optional<std::variant<std::int32_t, std::string>>;

struct Store::Impl {
    DbPtr db;
    fs::path file;
    StmtPtr get_int, get_string, has, set, remove, remove_all, list;
    FolderLock lock;
    // Changes not on disk yet, written again with the next write and at close; a wipe goes first.
    std::map<std::string, Change> pending;
    bool pending_wipe = false;
    std::string unsaved;
    bool told_unsaved = false;
    // The game's store keeps what the disk refused; a tool's reports it and forgets it.
    bool keeps_refused = false;
    std::set<std::string> reported_out_of_range;

    // An open batch: its writes wait in `pending` until it closes, and every trace line emitted
    // meanwhile waits here, so the batch's own can be written in their places once they are on disk.
    struct OpenBatch {
        int depth = 0;
        bool holding = false; // the trace was on, and its writer is kept in `writer` meanwhile
        trace::Writer writer;
        std::vector<std::string> lines;
        std::vector<std::size_t> own;  // which of `lines` are the batch's writes, in order
        std::vector<std::string> keys; // written by the batch, in the order of their first write
        bool wipe = false;
        // Refused before the batch and still waiting; the batch's commit takes them to disk too.
        std::map<std::string, Change> kept;
        bool kept_wipe = false;
    };
    OpenBatch batch;

    bool has_pending() const { return pending_wipe || !pending.empty(); }

    // Said once a session, the first time its progress does not reach the disk.
    void mark_unsaved(const std::string& reason) {
        unsaved = reason;
        if (std::exchange(told_unsaved, true)) return;
        log::debug("progress cannot be saved (" + reason + "); the game goes on and saves again when it can");
    }

    // Fills this in-memory store with the contents of `source`.
    bool copy_from(const fs::path& source_file) {
        DbPtr source;
        if (open_read_only(source_file, source) != SQLITE_OK) return false;
        sqlite3_backup* b = sqlite3_backup_init(db.get(), "main", source.get(), "main");
        if (!b) return false;
        const bool stepped = sqlite3_backup_step(b, -1) == SQLITE_DONE;
        return sqlite3_backup_finish(b) == SQLITE_OK && stepped;
    }

    // The end of a connect: the connection kept on success, dropped with the reason otherwise.
    bool connected(int rc, const fs::path& path, std::string& why_not) {
        if (rc != SQLITE_OK) {
            why_not = db_message(db.get(), rc);
            finalize_all();
            db.reset();
            return false;
        }
        file = path;
        return true;
    }

    // A connection that never writes: for reading a store whose folder may be write-protected.
    bool connect_read_only(const fs::path& path, std::string& why_not) {
        int rc = open_read_only(path, db);
        if (rc == SQLITE_OK) rc = sqlite3_extended_result_codes(db.get(), 1);
        if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db.get(), busy_timeout_ms);
        if (rc == SQLITE_OK) rc = prepare_all();
        return connected(rc, path, why_not);
    }

    // Opens the connection the store keeps and prepares the statements it reuses.
    bool connect(const fs::path& path, int flags, std::string& why_not) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        // SQLite quietly opens a write-protected file read-only; the store must know it cannot save.
        if (rc == SQLITE_OK && (flags & SQLITE_OPEN_READWRITE) &&
            sqlite3_db_readonly(db.get(), "main") == 1) {
            why_not = "the file is write-protected";
            db.reset();
            return false;
        }
        if (rc == SQLITE_OK) rc = sqlite3_extended_result_codes(db.get(), 1);
        if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db.get(), busy_timeout_ms);
        // WAL with a full sync per commit: one fsync of the write-ahead file makes each write durable
        // across power loss as well as a killed process, and readers never wait on a writer.
        if (rc == SQLITE_OK && !path.empty()) rc = exec(db.get(), "PRAGMA journal_mode = WAL");
        if (rc == SQLITE_OK) rc = exec(db.get(), "PRAGMA synchronous = FULL");
        if (rc == SQLITE_OK && path.empty()) rc = create_schema(db.get());
        if (rc == SQLITE_OK) rc = prepare_all();
        return connected(rc, path, why_not);
    }

    int prepare(StmtPtr& out, const char* sql) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        out.reset(s);
        return rc;
    }

    int prepare_all() {
        const std::pair<StmtPtr*, const char*> all[] = {
            {&get_int, "SELECT value FROM entries WHERE key = ?1 AND typeof(value) = 'integer'"},
            {&get_string, "SELECT value FROM entries WHERE key = ?1 AND typeof(value) = 'text'"},
            {&has, "SELECT value FROM entries WHERE key = ?1"},
            // Writing the value a key already holds changes no page, so SQLite commits nothing and
            // spends no sync; the frequent forced writes of unchanged switches cost only a lookup.
            {&set, "INSERT INTO entries (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET "
                   "value = excluded.value WHERE value IS NOT excluded.value"},
            {&remove, "DELETE FROM entries WHERE key = ?1"},
            {&remove_all, "DELETE FROM entries"},
            {&list, "SELECT key, value FROM entries ORDER BY key"},
        };
        for (const auto& [stmt, sql] : all) {
            if (const int rc = prepare(*stmt, sql); rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    void finalize_all() {
        for (StmtPtr* s : {&get_int, &get_string, &has, &set, &remove, &remove_all, &list})
            s->reset();
    }

    std::string where() const {
        return file.empty() ? std::string("in-memory progress store") : quoted(file);
    }

    void bind_key(sqlite3_stmt* s, const std::string& key) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // Runs a one-row lookup; false when there is no row (or reading failed, which is logged).
    bool lookup(sqlite3_stmt* s, const std::string& key) {
        sqlite3_reset(s);
        bind_key(s, key);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) {
            log::error("progress store " + where() + ": cannot read key '" + key +
                       "': " + db_message(db.get(), rc));
        }
        sqlite3_reset(s);
        return false;
    }

    // An integer another program stored beyond 32 bits is damage of that one value: read as missing,
    // said once, never wrapped.
    bool usable_int(const std::string& key, sqlite3_int64 v) {
        if (fits_int32(v)) return true;
        if (reported_out_of_range.insert(key).second) {
            log::error("progress store " + where() + ": key '" + key + "' holds " + std::to_string(v) +
                       ", which is not a 32-bit integer; it reads as missing");
        }
        return false;
    }

    int step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // One change as one statement.
    int run_change(const std::string& key, const Change& change) {
        sqlite3_stmt* s = change ? set.get() : remove.get();
        bind_key(s, key);
        if (change) {
            if (const auto* i = std::get_if<std::int32_t>(&*change))
                sqlite3_bind_int64(s, 2, *i);
            else {
                const auto& text = std::get<std::string>(*change);
                sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        return step(s);
    }

    // Writes every kept change in one transaction, so the disk gets all of them or none.
    int write_pending() {
        int rc = exec(db.get(), "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && pending_wipe) rc = step(remove_all.get());
        for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it)
            rc = run_change(it->first, it->second);
        if (rc == SQLITE_OK) rc = exec(db.get(), "COMMIT");
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db.get())) exec(db.get(), "ROLLBACK");
        return rc;
    }

    static void emit(const std::string& key, const Change& change) {
        if (!trace::enabled()) return;
        if (!change)
            trace::emit("delete", {{"key", key}});
        else if (const auto* i = std::get_if<std::int32_t>(&*change))
            trace::emit("set", {{"key", key}, {"int", *i}});
        else
            trace::emit("set", {{"key", key}, {"str", std::get<std::string>(*change)}});
    }

    // The kept changes are on disk now: acknowledge them, `last` (the write that got them there) last.
    void acknowledge_pending(const std::string& last, bool last_is_wipe) {
        if (pending_wipe && !last_is_wipe && trace::enabled()) trace::emit("delete_all");
        for (const auto& [key, change] : pending)
            if (last_is_wipe || key != last) emit(key, change);
        if (last_is_wipe) {
            if (trace::enabled()) trace::emit("delete_all");
        } else if (const auto it = pending.find(last); it != pending.end()) {
            emit(last, it->second);
        }
        pending.clear();
        pending_wipe = false;
        unsaved.clear();
    }

    void open_batch() {
        if (batch.depth++ > 0) return;
        batch.kept = pending;
        batch.kept_wipe = pending_wipe;
        if (!trace::enabled()) return;
        batch.holding = true;
        batch.writer = trace::writer();
        trace::set_writer([this](const std::string& line) { batch.lines.push_back(line); });
    }

    // A write inside a batch: kept for the commit, traced in its place.
    void stage(const std::string& key, const Change& change, bool wipe) {
        if (wipe) {
            pending.clear();
            pending_wipe = true;
            batch.wipe = true;
            batch.keys.clear(); // the wipe's own line stands for them
        } else {
            pending[key] = change;
            if (std::find(batch.keys.begin(), batch.keys.end(), key) == batch.keys.end())
                batch.keys.push_back(key);
        }
        if (!batch.holding) return;
        if (wipe)
            trace::emit("delete_all");
        else
            emit(key, change);
        batch.own.push_back(batch.lines.size() - 1);
    }

    // The outermost close commits; an inner one only says the batch goes on.
    bool close_batch() {
        if (--batch.depth > 0) return true;
        const int rc = has_pending() ? write_pending() : SQLITE_OK;
        OpenBatch done = std::move(batch);
        batch = {};
        if (done.holding) {
            trace::set_writer(std::move(done.writer));
            // The batch's own lines only if they are true: a refused write is acknowledged later, by
            // the write that takes it to disk.
            std::size_t next_own = 0;
            for (std::size_t i = 0; i < done.lines.size(); ++i) {
                const bool own = next_own < done.own.size() && done.own[next_own] == i;
                if (own) ++next_own;
                if (rc == SQLITE_OK || !own) trace::writer()(done.lines[i]);
            }
        }
        if (rc == SQLITE_OK) {
            if (!done.wipe) {
                if (done.kept_wipe && trace::enabled()) trace::emit("delete_all");
                for (const auto& [key, change] : done.kept)
                    if (std::find(done.keys.begin(), done.keys.end(), key) == done.keys.end())
                        emit(key, change);
            }
            pending.clear();
            pending_wipe = false;
            unsaved.clear();
            return true;
        }
        const std::string tail = keeps_refused ? "; kept for this session" : "";
        const std::string why = db_message(db.get(), rc);
        if (done.wipe) log::error("progress store " + where() + ": cannot delete all keys: " + why + tail);
        for (const std::string& key : done.keys) {
            const auto it = pending.find(key);
            const bool writes = it != pending.end() && it->second.has_value();
            log::error("progress store " + where() + ": cannot " + (writes ? "write" : "delete") + " key '" +
                       key + "': " + why + tail);
        }
        if (!keeps_refused) {
            pending.clear();
            pending_wipe = false;
            unsaved = unsaved_reason_of(rc);
            return false;
        }
        mark_unsaved(unsaved_reason_of(rc));
        return false;
    }

    // Applies `change` to `key` (a wipe when `wipe` is set); false when the disk refused it, which is
    // logged, and the change is kept for the session.
    bool apply(const std::string& key, const Change& change, bool wipe) {
        if (batch.depth > 0) {
            stage(key, change, wipe);
            return true;
        }
        const bool retrying = has_pending();
        int rc = SQLITE_OK;
        if (!retrying) rc = wipe ? step(remove_all.get()) : run_change(key, change);
        if (!retrying && rc == SQLITE_OK) {
            if (!wipe)
                emit(key, change);
            else if (trace::enabled())
                trace::emit("delete_all");
            return true;
        }
        const std::string target = wipe ? std::string("all keys") : "key '" + key + "'";
        if (!keeps_refused) {
            log::error("progress store " + where() + ": cannot " + (change ? "write " : "delete ") + target +
                       ": " + db_message(db.get(), rc));
            unsaved = unsaved_reason_of(rc);
            return false;
        }
        if (wipe) {
            pending.clear();
            pending_wipe = true;
        } else {
            pending[key] = change;
        }
        if (retrying && (rc = write_pending()) == SQLITE_OK) {
            acknowledge_pending(key, wipe);
            return true;
        }
        log::error("progress store " + where() + ": cannot " + (change ? "write " : "delete ") + target +
                   ": " + db_message(db.get(), rc) + "; kept for this session");
        mark_unsaved(unsaved_reason_of(rc));
        return false;
    }
};

Store::Batch::Batch(Store& store) : store_(store) {
    store_.impl_->open_batch();
}

Store::Batch::~Batch() {
    commit();
}

bool Store::Batch::commit() {
    if (!result_) result_ = store_.impl_->close_batch();
    return *result_;
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() {
    if (!impl_) return;
    // The last chance for what the disk refused during the session.
    if (impl_->has_pending()) {
        const std::size_t kept = impl_->pending.size() + (impl_->pending_wipe ? 1 : 0);
        if (const int rc = impl_->write_pending(); rc == SQLITE_OK) {
            impl_->acknowledge_pending({}, false);
        } else {
            log::error("progress store " + impl_->where() + ": " + std::to_string(kept) + " change" +
                       (kept == 1 ? "" : "s") +
                       " of this session could not be saved: " + db_message(impl_->db.get(), rc));
        }
    }
    impl_->finalize_all();
    impl_->db.reset();
}

std::unique_ptr<Store::Impl> Store::open_in_memory() {
    auto impl = std::make_unique<Impl>();
    std::string why_not;
    if (!impl->connect({}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why_not)) {
        // Only an allocation failure gets here; there is nothing left to fall back to.
        throw std::runtime_error("cannot create an in-memory progress store: " + why_not);
    }
    return impl;
}

Store Store::in_memory() {
    return Store(open_in_memory());
}

Store::Store(const fs::path& data_dir) : impl_(open_for_game(data_dir)) {}

std::unique_ptr<Store::Impl> Store::open_for_game(const fs::path& data_dir) {
    const fs::path file = data_dir / store_file_name;
    auto fall_back = [&](const std::string& line) {
        log::error(line + "; progress of this run will not be saved");
        auto impl = open_in_memory();
        const bool full = line.find("the disk is full") != std::string::npos;
        impl->mark_unsaved(full ? "the disk is full" : "the progress file cannot be used");
        return impl;
    };

    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) return fall_back("cannot create data folder " + quoted(data_dir) + ": " + ec.message());
    if (!fs::is_directory(data_dir, ec))
        return fall_back("data folder " + quoted(data_dir) + " is not a folder");

    FolderLock lock;
    const fs::path lock_file = data_dir / lock_file_name;
    if (lock.acquire(lock_file) == FolderLock::Result::taken) {
        // Another game owns the folder; it may be making the store right now, so only read what is there.
        auto copy = open_in_memory();
        const bool copied = check_file(file).kind == FileCheck::Kind::ok && copy->copy_from(file);
        if (!copied) copy = open_in_memory();
        log::error("progress store " + quoted(file) + " is in use by another game (" + quoted(lock_file) +
                   " is locked); playing on " + (copied ? "a copy of it" : "an empty store") +
                   "; progress of this run will not be saved");
        copy->mark_unsaved("another game is using the progress file");
        return copy;
    }

    FileCheck found = check_file(file);
    std::string damage_line;
    if (found.kind == FileCheck::Kind::damaged) {
        fs::path moved_to;
        std::string why_not;
        if (!move_aside(file, moved_to, why_not)) {
            return fall_back("progress store " + quoted(file) + " is damaged (" + found.reason +
                             ") and cannot be moved aside (" + why_not + "); it was left as it is");
        }
        damage_line = "progress store " + quoted(file) + " is damaged (" + found.reason + "); moved it to " +
                      quoted(moved_to);
        found.kind = FileCheck::Kind::missing;
    }
    if (found.kind == FileCheck::Kind::unusable) {
        return fall_back("cannot open progress store " + quoted(file) + ": " + found.reason);
    }
    if (found.kind == FileCheck::Kind::missing) {
        std::string why_not;
        if (!create_store_file(file, why_not)) {
            return fall_back(damage_line.empty()
                                 ? "cannot create progress store " + quoted(file) + ": " + why_not
                                 : damage_line + ", but cannot create a new store: " + why_not);
        }
    }
    if (!damage_line.empty()) log::error(damage_line + " and started with an empty store");

    auto impl = std::make_unique<Impl>();
    std::string why_not;
    if (impl->connect(file, SQLITE_OPEN_READWRITE, why_not)) {
        impl->lock = std::move(lock);
        impl->keeps_refused = true;
        return impl;
    }

    // Readable but not writable (a read-only file or folder): play on with a copy of the progress.
    auto copy = open_in_memory();
    const bool copied = copy->copy_from(file);
    if (!copied) copy = open_in_memory();
    log::error("cannot write progress store " + quoted(file) + " (" + why_not + "); playing on " +
               (copied ? "a copy of it" : "an empty store") + "; progress of this run will not be saved");
    copy->mark_unsaved("the disk is read-only");
    return copy;
}

std::optional<Store> Store::open_checked(const fs::path& data_dir, bool create, bool read_only) {
    const fs::path file = data_dir / store_file_name;
    std::error_code dir_ec;
    if (fs::exists(data_dir, dir_ec) && !fs::is_directory(data_dir, dir_ec))
        throw StoreError("data folder " + quoted(data_dir) + " is not a folder", false);
    const FileCheck found = check_file(file);
    switch (found.kind) {
    case FileCheck::Kind::damaged:
        throw StoreError("progress store " + quoted(file) + " is damaged (" + found.reason + ")", true);
    case FileCheck::Kind::unusable:
        throw StoreError("cannot open progress store " + quoted(file) + ": " + found.reason, false);
    case FileCheck::Kind::missing: {
        if (!create) return std::nullopt;
        std::error_code ec;
        fs::create_directories(data_dir, ec);
        if (ec)
            throw StoreError("cannot create data folder " + quoted(data_dir) + ": " + ec.message(), false);
        std::string why_not;
        if (!create_store_file(file, why_not)) {
            throw StoreError("cannot create progress store " + quoted(file) + ": " + why_not, false);
        }
        break;
    }
    case FileCheck::Kind::ok:
        break;
    }
    auto impl = std::make_unique<Impl>();
    std::string why_not;
    const bool connected = read_only ? impl->connect_read_only(file, why_not)
                                     : impl->connect(file, SQLITE_OPEN_READWRITE, why_not);
    if (!connected) throw StoreError("cannot open progress store " + quoted(file) + ": " + why_not, false);
    return Store(std::move(impl));
}

std::int32_t Store::get_int(const std::string& key) {
    if (const auto it = impl_->pending.find(key); it != impl_->pending.end()) {
        const auto* i = it->second ? std::get_if<std::int32_t>(&*it->second) : nullptr;
        return i ? *i : 0;
    }
    if (impl_->pending_wipe) return 0;
    sqlite3_stmt* s = impl_->get_int.get();
    if (!impl_->lookup(s, key)) return 0;
    const sqlite3_int64 value = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return impl_->usable_int(key, value) ? static_cast<std::int32_t>(value) : 0;
}

std::string Store::get_string(const std::string& key) {
    if (const auto it = impl_->pending.find(key); it != impl_->pending.end()) {
        const auto* text = it->second ? std::get_if<std::string>(&*it->second) : nullptr;
        return text ? *text : std::string();
    }
    if (impl_->pending_wipe) return {};
    sqlite3_stmt* s = impl_->get_string.get();
    if (!impl_->lookup(s, key)) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string value(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_reset(s);
    return value;
}

bool Store::has_key(const std::string& key) {
    if (const auto it = impl_->pending.find(key); it != impl_->pending.end()) return it->second.has_value();
    if (impl_->pending_wipe) return false;
    sqlite3_stmt* s = impl_->has.get();
    bool found = impl_->lookup(s, key);
    if (found && sqlite3_column_type(s, 0) == SQLITE_INTEGER)
        found = impl_->usable_int(key, sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
    return found;
}

bool Store::set_int(const std::string& key, std::int32_t value) {
    return impl_->apply(key, Change(value), false);
}

bool Store::set_string(const std::string& key, const std::string& value) {
    return impl_->apply(key, Change(value), false);
}

bool Store::delete_key(const std::string& key) {
    return impl_->apply(key, std::nullopt, false);
}

bool Store::delete_all() {
    // The progress is gone for the session either way: claims in flight must see the wipe.
    ++wipes_;
    return impl_->apply({}, std::nullopt, true);
}

std::vector<StoreEntry> Store::entries() {
    std::map<std::string, std::variant<std::int32_t, std::string>> merged;
    std::vector<StoreEntry> out;
    const bool merging = impl_->has_pending();
    sqlite3_stmt* s = impl_->list.get();
    sqlite3_reset(s);
    int rc = SQLITE_DONE;
    while (!impl_->pending_wipe && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        StoreEntry entry{std::string(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0))),
                         0};
        if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 1);
            if (!impl_->usable_int(entry.key, v)) continue;
            entry.value = static_cast<std::int32_t>(v);
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            entry.value = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        }
        if (merging)
            merged.emplace(std::move(entry.key), std::move(entry.value));
        else
            out.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        log::error("progress store " + impl_->where() +
                   ": cannot list keys: " + db_message(impl_->db.get(), rc));
    }
    sqlite3_reset(s);
    if (!merging) return out;
    for (const auto& [key, change] : impl_->pending) {
        if (change)
            merged[key] = *change;
        else
            merged.erase(key);
    }
    for (auto& [key, value] : merged)
        out.push_back({key, std::move(value)});
    return out;
}

const std::string& Store::unsaved_reason() const {
    return impl_->unsaved;
}

const fs::path& Store::file() const {
    return impl_->file;
}

fs::path default_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as for every XDG variable.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "boranyelli";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    if (home && *home) return fs::path(home) / ".local" / "share" / "boranyelli";
    return fs::path("boranyelli");
}

namespace store {
namespace {
std::optional<Store> open_store;
}

Store& open(const fs::path& data_dir) {
    open_store.reset();
    open_store.emplace(data_dir);
    return *open_store;
}

Store& current() {
    if (!open_store) throw std::logic_error("the progress store is used before it was opened");
    return *open_store;
}

bool is_open() {
    return open_store.has_value();
}

void close() {
    open_store.reset();
}

} // namespace store
} // namespace by
