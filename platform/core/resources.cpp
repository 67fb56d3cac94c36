/*
 * Maps resource paths without extension to files on disk, and files back to such paths. A lookup
 * first refuses paths that could climb out, then searches the root and, after a miss, the
 * fallback, both by the same directory search. The two folders and the list of required templates
 * are process-wide state. An empty content root is filled by a search on first use, so a root set
 * beforehand spares that search.
 */
#include "platform/core/resources.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace by::resources {
namespace fs = std::filesystem;
namespace {
fs::path content_root;
fs::path fallback;

// Tries each preferred extension in the given order, then scans the directory for any file with
// the same stem. With "Videos/intro" and {".ogv"}, intro.ogv is tested first; if it is absent,
// intro.mp4 beats intro.webm because its name sorts lower. A missing directory sets ec, so the
// scan loop is not entered and the result is empty.
std::optional<fs::path> resolve_in(const fs::path& base, const fs::path& rel,
                                   const std::vector<std::string>& preferred) {
    const fs::path dir = base / rel.parent_path();
    const std::string stem = rel.filename().string();
    std::error_code ec;
    for (const auto& ext : preferred) {
        fs::path p = dir / (stem + ext);
        if (fs::is_regular_file(p, ec)) return p;
    }
    std::optional<fs::path> best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().stem().string() != stem) continue;
        // The smallest name wins so that the choice never depends on directory order.
        if (!best || it->path().filename() < best->filename()) best = it->path();
    }
    return best;
}

fs::path executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}
} // namespace

fs::path find_content_root() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("BORANYELLI_CONTENT"); env && *env) return fs::path(env);
    const fs::path dir = executable_dir();
    // The build tree mirrors the install tree: <bin>/share/boranyelli/content and <prefix>/share/...
    for (const fs::path& candidate :
         {dir / "share" / "boranyelli" / "content", dir / ".." / "share" / "boranyelli" / "content"}) {
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec);
    }
    // Neither candidate exists here, but callers still get a path they can name in an error.
    return dir / "share" / "boranyelli" / "content";
}

namespace {
// The list is created on the first call, so require_template also works from a static initializer
// that runs before this file's globals exist.
std::vector<RequiredTemplate>& required() {
    static std::vector<RequiredTemplate> list;
    return list;
}
} // namespace

void require_template(const std::string& resource_path, const std::string& user) {
    auto& list = required();
    const bool known = std::any_of(list.begin(), list.end(), [&](const RequiredTemplate& r) {
        return r.resource_path == resource_path && r.user == user;
    });
    if (!known) list.push_back({resource_path, user});
}

const std::vector<RequiredTemplate>& required_templates() {
    return required();
}

void set_root(fs::path r) {
    content_root = std::move(r);
}
void set_fallback_root(fs::path f) {
    fallback = std::move(f);
}
const fs::path& fallback_root() {
    return fallback;
}

const fs::path& root() {
    if (content_root.empty()) content_root = find_content_root();
    return content_root;
}

std::optional<fs::path> resolve(const std::string& resource_path, const std::vector<std::string>& preferred) {
    // The test looks for ".." anywhere, so "a..b" is refused as well as "../a".
    if (resource_path.empty() || resource_path.find("..") != std::string::npos ||
        resource_path.front() == '/')
        return std::nullopt; // resource paths never leave the content folder
    const fs::path rel(resource_path);
    if (auto found = resolve_in(root(), rel, preferred)) return found;
    if (fallback.empty()) return std::nullopt;
    // Authored text (scenes, templates, controllers, settings) comes from the root alone, so a file
    // deleted there is never found in a stale built copy.
    auto found = resolve_in(fallback, rel, preferred);
    if (found && found->extension() == ".json") return std::nullopt;
    return found;
}

std::string resource_path_of(const fs::path& file) {
    fs::path rel = fs::relative(file, root());
    rel.replace_extension();
    return rel.generic_string();
}

} // namespace by::resources
