#pragma once
// The persistent key-value store that holds the player's progress: 32-bit integers and strings by key,
// kept in one SQLite file in the data folder. Every write is durable when it returns.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace by {

struct StoreEntry {
    std::string key;
    std::variant<std::int32_t, std::string> value;
};

// Thrown only by Store::open_checked; the game's constructor never throws for file problems.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& message, bool damaged) : std::runtime_error(message), damaged_(damaged) {}
    // True when the file itself is not a usable store (as opposed to an I/O or permission problem).
    bool damaged() const { return damaged_; }

private:
    bool damaged_;
};

// Used from the main thread only; one write (or one batch of them) costs one sync of the write-ahead
// file.
class Store {
public:
    // The game's store in `data_dir` (created if missing). Never fails: a damaged file is moved aside
    // (its name gets ".damaged-<UTC time>") and the store starts empty; if the folder or file cannot be
    // used at all, the store lives in memory for this run. Either case writes one error line.
    explicit Store(const std::filesystem::path& data_dir);

    // For tools: opens the store in `data_dir` without repairing anything. Throws StoreError when the
    // file is damaged or cannot be opened, leaving every file as it was. When the file does not exist,
    // returns nothing unless `create` is set.
    // With `read_only`, nothing is ever written, so it also works on a write-protected folder.
    static std::optional<Store> open_checked(const std::filesystem::path& data_dir, bool create,
                                             bool read_only = false);

    // A store that keeps nothing after it is destroyed; for tests of game code.
    static Store in_memory();

    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    ~Store();

    // A missing key, or one last written as the other type, reads as 0 or as the empty string.
    std::int32_t get_int(const std::string& key);
    std::string get_string(const std::string& key);
    // Whether the key exists with either type. For engine code only: game reads never ask.
    bool has_key(const std::string& key);

    // Writes return true once the change is on disk. On failure (disk full, I/O error, locked file) they
    // write an error line naming the file and key and return false, but the change holds in memory for
    // this session: reads see it, and it is written again with the next write and when the store closes.
    bool set_int(const std::string& key, std::int32_t value);
    bool set_string(const std::string& key, const std::string& value);
    bool delete_key(const std::string& key);
    bool delete_all();

    // Writes made while a batch is open reach the disk together when the outermost one closes: one
    // transaction and one sync for all of them, and all of them or none. Inside it each write returns
    // true at once and reads see it; `commit` returns true once every one is on disk, and a refused
    // batch is kept for the session as a refused write is. Their trace events keep their places among
    // the others', written out once the batch is on disk (trace lines are held until then).
    class Batch {
    public:
        explicit Batch(Store& store);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();
        // Closes the batch early; later calls return the same answer.
        bool commit();

    private:
        Store& store_;
        std::optional<bool> result_;
    };
    // How many times `delete_all` has emptied this store since it was opened: work begun on the
    // progress of before (a claim in flight) can tell that progress is gone.
    unsigned wipes() const { return wipes_; }

    // Every entry, sorted by key (byte order), with the changes not yet on disk.
    std::vector<StoreEntry> entries();

    // Why this session's progress is not all on disk ("the disk is full", ...); empty while it is.
    const std::string& unsaved_reason() const;

    // The database file; empty for a store that lives in memory.
    const std::filesystem::path& file() const;

private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);
    static std::unique_ptr<Impl> open_for_game(const std::filesystem::path& data_dir);
    static std::unique_ptr<Impl> open_in_memory();
    std::unique_ptr<Impl> impl_;
    unsigned wipes_ = 0;
};

// $XDG_DATA_HOME/boranyelli, else $HOME/.local/share/boranyelli.
std::filesystem::path default_data_dir();

// Name of the database file inside the data folder.
inline constexpr std::string_view store_file_name = "progress.db";
// Held by the game that owns the data folder, so that a second one started on it saves nothing.
inline constexpr std::string_view lock_file_name = "progress.lock";

namespace store {

// The game's one open store. `open` replaces any store opened before; `current` throws
// std::logic_error when no store is open, since that is a start-up ordering fault.
Store& open(const std::filesystem::path& data_dir);
Store& current();
bool is_open();
void close();

// The `store` command. `args` are the words after "store" (e.g. {"set", "Level", "int", "5"}).
// Returns 0 on success, 1 when `get` finds no such key, 2 for a usage error, a bad value, a damaged
// file or a failed write.
int run_command(const std::vector<std::string>& args, const std::filesystem::path& data_dir,
                std::ostream& out, std::ostream& err);

// A whole decimal 32-bit integer ("-12", "+7"); nothing for anything else ("", "1e3", " 5", "0x10").
std::optional<std::int32_t> parse_int32(std::string_view text);

} // namespace store
} // namespace by
