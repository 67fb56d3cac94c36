// The `store` command: read and edit the progress store from the command line.
#include "platform/store/store.h"

#include <charconv>
#include <ostream>

namespace by::store {
namespace {

constexpr const char* usage = "usage: store list | get KEY | set KEY int|str VALUE | delete KEY | clear";

// Tabs and line breaks would break the one-line-per-key layout of `list`.
std::string escaped(std::string_view text) {
    // The backslash is doubled as well, so the output stays unambiguous: a real tab prints as
    // `\t`, while a backslash followed by the letter t prints as `\\t`.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Returns 2, the status this command uses for every error; 1 is kept for a `get` that finds
// nothing.
int usage_error(std::ostream& err, const std::string& what) {
    err << "store: " << what << "\n" << usage << "\n";
    return 2;
}

} // namespace

// Accepts only text that is a decimal 32-bit integer from end to end: "12a", " 12" and
// "2147483648" all give nothing. std::from_chars takes a minus but no plus, so one plus is
// stripped first; without the extra check "+-5" would then pass as -5.
std::optional<std::int32_t> parse_int32(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int run_command(const std::vector<std::string>& args, const std::filesystem::path& data_dir,
                std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage_error(err, "missing subcommand");
    const std::string& sub = args[0];
    // Counts the subcommand itself, so `set KEY int 5` needs 4 while the error message speaks of 3
    // arguments. 0 marks an unknown subcommand.
    const std::size_t want = sub == "list" || sub == "clear"   ? 1
                             : sub == "get" || sub == "delete" ? 2
                             : sub == "set"                    ? 4
                                                               : 0;
    if (want == 0) return usage_error(err, "unknown subcommand '" + sub + "'");
    if (args.size() != want) {
        return usage_error(err, "'" + sub + "' takes " + std::to_string(want - 1) + " argument" +
                                    (want == 2 ? "" : "s") + ", got " + std::to_string(args.size() - 1));
    }

    // Check the whole command before opening anything, so a bad value never touches the file.
    std::optional<std::int32_t> int_value;
    if (sub == "set") {
        const std::string& type = args[2];
        if (type == "int") {
            int_value = parse_int32(args[3]);
            if (!int_value) {
                err << "store: value '" << args[3] << "' for key '" << args[1]
                    << "' is not a 32-bit integer (" << INT32_MIN << " to " << INT32_MAX << ")\n";
                return 2;
            }
        } else if (type != "str") {
            return usage_error(err, "type must be int or str, not '" + type + "'");
        }
    }

    const bool writes = sub == "set" || sub == "delete" || sub == "clear";
    std::optional<Store> store;
    try {
        // Writing subcommands create a missing store, even `delete` and `clear`. Reading ones open
        // read-only and get an empty optional when there is no store.
        store = Store::open_checked(data_dir, writes, !writes);
    } catch (const StoreError& e) {
        err << "store: " << e.what();
        if (e.damaged()) err << "; the file was left unchanged (the game moves it aside and starts empty)";
        err << "\n";
        return 2;
    }

    if (sub == "list") {
        // A store that does not exist yet lists as empty and counts as success.
        if (!store) return 0;
        for (const StoreEntry& entry : store->entries()) {
            out << escaped(entry.key) << '\t';
            if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
                out << "int\t" << *i << '\n';
            } else {
                out << "str\t" << escaped(std::get<std::string>(entry.value)) << '\n';
            }
        }
        return 0;
    }
    if (sub == "get") {
        if (!store) return 1;
        // The caller does not say which type the key holds, so this searches the entries instead
        // of using a typed getter. The value is printed raw, unlike in `list`. An integer beyond
        // 32 bits is left out of entries(), so such a key counts as not found.
        for (const StoreEntry& entry : store->entries()) {
            if (entry.key != args[1]) continue;
            if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
                out << *i << '\n';
            } else {
                out << std::get<std::string>(entry.value) << '\n';
            }
            return 0;
        }
        return 1;
    }

    // From here on the store is present: when asked to create, open_checked() either returns one
    // or throws.
    bool ok = false;
    if (sub == "set") {
        // `int_value` is set only for type `int`, so it also selects the setter.
        ok = int_value ? store->set_int(args[1], *int_value) : store->set_string(args[1], args[3]);
    } else if (sub == "delete") {
        // Deleting a key that is not there changes no row and still succeeds.
        ok = store->delete_key(args[1]);
    } else {
        ok = store->delete_all();
    }
    // A store opened by open_checked() does not keep refused changes for a later retry, so a
    // failed write is lost and must be reported here.
    if (!ok) {
        err << "store: the change was not saved to '" << store->file().string() << "' ("
            << store->unsaved_reason() << ")\n";
        return 2;
    }
    return 0;
}

} // namespace by::store
