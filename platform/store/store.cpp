#include "store/store.h"

#include "core/log.h"
#include "core/trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace by {
namespace fs = std::filesystem;

namespace {

// "BYPS" in the header marks the file as ours, so a foreign database is not taken for progress.
constexpr int application_id = 0x42595053;
constexpr int schema_version = 1;
// A store command run alongside the game may hold the write lock for a moment; wait that long, not more.
constexpr int busy_timeout_ms = 500;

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
    return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
}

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

    int app_id = 0;
    rc = run("PRAGMA application_id", [&](sqlite3_stmt* s) { app_id = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK) return failure(rc);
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

// Builds a new store next to `file` and moves it into place whole, so `file` is never seen half made.
bool create_store_file(const fs::path& file, std::string& why_not) {
    const fs::path temp = with_suffix(file, ".new");
    std::error_code ec;
    // Left over only by a run killed while creating the store; it never held progress.
    fs::remove(temp, ec);
    for (const char* suffix : sidecar_suffixes)
        fs::remove(with_suffix(temp, suffix), ec);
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
            fs::remove(temp, ec);
            return false;
        }
    }
    sync_path(temp, false);
    if (!rename_no_replace(temp, file, ec)) {
        fs::remove(temp, ec);
        // Someone else (a store command next to the game) got there first; theirs is as good.
        if (fs::exists(file)) return true;
        why_not = "cannot move " + quoted(temp) + " into place: " + ec.message();
        return false;
    }
    sync_path(file.parent_path(), true);
    return true;
}

} // namespace

struct Store::Impl {
    DbPtr db;
    fs::path file;
    StmtPtr get_int, get_string, has, set, remove, remove_all, list;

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
        if (rc != SQLITE_OK) {
            why_not = db_message(db.get(), rc);
            finalize_all();
            db.reset();
            return false;
        }
        file = path;
        return true;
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
            {&has, "SELECT 1 FROM entries WHERE key = ?1"},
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

    bool write(sqlite3_stmt* s, const std::string& key, const char* what) {
        const int rc = sqlite3_step(s);
        const bool ok = rc == SQLITE_DONE;
        if (!ok) {
            const std::string target =
                key.empty() && s == remove_all.get() ? std::string("all keys") : "key '" + key + "'";
            log::error("progress store " + where() + ": cannot " + what + " " + target + ": " +
                       db_message(db.get(), rc));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return ok;
    }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() {
    if (!impl_) return;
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
        return open_in_memory();
    };

    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) return fall_back("cannot create data folder " + quoted(data_dir) + ": " + ec.message());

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
    if (impl->connect(file, SQLITE_OPEN_READWRITE, why_not)) return impl;

    // Readable but not writable (a read-only file or folder): play on with a copy of the progress.
    auto copy = open_in_memory();
    DbPtr source;
    bool copied = false;
    if (open_read_only(file, source) == SQLITE_OK) {
        if (sqlite3_backup* b = sqlite3_backup_init(copy->db.get(), "main", source.get(), "main")) {
            copied = sqlite3_backup_step(b, -1) == SQLITE_DONE;
            copied = sqlite3_backup_finish(b) == SQLITE_OK && copied;
        }
    }
    if (!copied) copy = open_in_memory();
    log::error("cannot write progress store " + quoted(file) + " (" + why_not + "); playing on " +
               (copied ? "a copy of it" : "an empty store") + "; progress of this run will not be saved");
    return copy;
}

std::optional<Store> Store::open_checked(const fs::path& data_dir, bool create) {
    const fs::path file = data_dir / store_file_name;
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
    if (!impl->connect(file, SQLITE_OPEN_READWRITE, why_not)) {
        throw StoreError("cannot open progress store " + quoted(file) + ": " + why_not, false);
    }
    return Store(std::move(impl));
}

std::int32_t Store::get_int(const std::string& key) {
    sqlite3_stmt* s = impl_->get_int.get();
    if (!impl_->lookup(s, key)) return 0;
    const auto value = static_cast<std::int32_t>(sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
    return value;
}

std::string Store::get_string(const std::string& key) {
    sqlite3_stmt* s = impl_->get_string.get();
    if (!impl_->lookup(s, key)) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string value(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_reset(s);
    return value;
}

bool Store::has_key(const std::string& key) {
    sqlite3_stmt* s = impl_->has.get();
    const bool found = impl_->lookup(s, key);
    sqlite3_reset(s);
    return found;
}

bool Store::set_int(const std::string& key, std::int32_t value) {
    sqlite3_stmt* s = impl_->set.get();
    impl_->bind_key(s, key);
    sqlite3_bind_int64(s, 2, value);
    if (!impl_->write(s, key, "write")) return false;
    if (trace::enabled()) trace::emit("set", {{"key", key}, {"int", value}});
    return true;
}

bool Store::set_string(const std::string& key, const std::string& value) {
    sqlite3_stmt* s = impl_->set.get();
    impl_->bind_key(s, key);
    sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    if (!impl_->write(s, key, "write")) return false;
    if (trace::enabled()) trace::emit("set", {{"key", key}, {"str", value}});
    return true;
}

bool Store::delete_key(const std::string& key) {
    sqlite3_stmt* s = impl_->remove.get();
    impl_->bind_key(s, key);
    if (!impl_->write(s, key, "delete")) return false;
    if (trace::enabled()) trace::emit("delete", {{"key", key}});
    return true;
}

bool Store::delete_all() {
    if (!impl_->write(impl_->remove_all.get(), {}, "delete")) return false;
    ++wipes_;
    if (trace::enabled()) trace::emit("delete_all");
    return true;
}

std::vector<StoreEntry> Store::entries() {
    std::vector<StoreEntry> out;
    sqlite3_stmt* s = impl_->list.get();
    sqlite3_reset(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        StoreEntry entry{std::string(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0))),
                         0};
        if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
            entry.value = static_cast<std::int32_t>(sqlite3_column_int64(s, 1));
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            entry.value = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        }
        out.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        log::error("progress store " + impl_->where() +
                   ": cannot list keys: " + db_message(impl_->db.get(), rc));
    }
    sqlite3_reset(s);
    return out;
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

void close() {
    open_store.reset();
}

} // namespace store
} // namespace by
