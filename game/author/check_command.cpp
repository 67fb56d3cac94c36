/*
 * Checks the JSON files under the content root and collects each problem as one line of text. The
 * files are gathered and sorted, then each is parsed, given a kind by its place or its top-level
 * keys, and passed to the reader for that kind. Scenes and templates that load go on to the
 * content check, whose object paths are turned into line and column. The stories list is checked
 * last, and run_check prints the lines and a count.
 */
#include "game/author/check_command.h"

#include "game/author/content_check.h"
#include "game/author/settings_check.h"
#include "game/author/story_check.h"

#include "platform/anim/controller_file.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace by::author {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which goes on to the parser like any other
// text.
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A file as the author opens it: relative to the working directory when it lies under it.
std::string display(const fs::path& file) {
    std::error_code ec;
    const fs::path rel = fs::relative(file, fs::current_path(ec), ec);
    // A relative path that begins with ".." lies outside the working directory, so the file is
    // then shown as it was given.
    if (!ec && !rel.empty() && *rel.begin() != "..") return rel.generic_string();
    return file.generic_string();
}

// The loader names files "content/<path in the content folder>"; name them as display() does.
std::string shown(const std::string& message) {
    const std::size_t end = message.find(':');
    if (message.rfind("content/", 0) != 0 || end == std::string::npos) return message;
    // 8 is the length of "content/": "content/scenes/A.json:3:5: x" splits at its first colon into
    // the path "scenes/A.json" and the tail ":3:5: x".
    const fs::path file = resources::root() / message.substr(8, end - 8);
    std::error_code ec;
    if (!fs::exists(file, ec)) return message;
    return display(file) + message.substr(end);
}

// The JSON pointer of the object at `path` ("/Root/Child") in a scene or template file: the deepest
// object of the path that the file holds.
std::string pointer_of(const nlohmann::json& j, const std::string& path) {
    std::vector<std::string> names;
    // Starts at 1 to skip the leading slash: "/Root/Child" gives Root and Child, and an empty path
    // gives no names and so an empty pointer.
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string at;
    const nlohmann::json* list = nullptr;
    std::string list_at;
    // A template has one root object and no array around it, so it is wrapped in one and the walk
    // below handles both forms alike.
    nlohmann::json single = nlohmann::json::array();
    if (j.contains("template")) {
        single.push_back(j["template"]);
        list = &single;
    } else if (j.contains("objects") && j["objects"].is_array()) {
        list = &j["objects"];
        list_at = "/objects";
    }
    for (const std::string& name : names) {
        if (!list || !list->is_array()) break;
        bool found = false;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& o = (*list)[i];
            // Among siblings with the same name the first is taken.
            if (!o.is_object() || o.value("name", "") != name) continue;
            // If Root is the third entry of "objects" and Child its first child, "/Root/Child"
            // gives "/objects/2" and then "/objects/2/children/0".
            at = list == &single ? "/template" : list_at + "/" + std::to_string(i);
            list_at = at + "/children";
            // The list now belongs to the next name and may be null, so the loop must break before
            // its condition reads it again.
            list = o.contains("children") ? &o["children"] : nullptr;
            found = true;
            break;
        }
        // What was matched so far stays in the result, so a finding still points at the nearest
        // parent in the file.
        if (!found) break;
    }
    return at;
}

// "file: /Object/Path: rule" from the content check, as "file:line:column: /Object/Path: rule".
std::string located(const fs::path& file, const std::string& text, const nlohmann::json& j,
                    const std::string& finding) {
    const std::string prefix = file.string() + ": ";
    // The prefix must be spelled as check_file spells it; a finding that does not start with it
    // gets no position here.
    if (finding.rfind(prefix, 0) != 0) return shown(finding);
    const std::string rest = finding.substr(prefix.size());
    const std::size_t colon = rest.find(": ");
    const std::string object = rest.substr(0, colon);
    const std::string where = content::describe_error(file, text, pointer_of(j, object), "");
    // describe_error gives "name:line:col: at pointer: "; keep the line and column.
    const std::size_t at = where.find(": at ");
    // Searched backwards because the file name may hold colons itself: in "a.json:12:5: at ..."
    // col is the colon before 5 and line the one before 12, which keeps ":12:5".
    const std::size_t col = where.rfind(':', at - 1), line = where.rfind(':', col - 1);
    return display(file) + where.substr(line, at - line) + ": " + rest;
}

enum class Kind { build_list, scene, template_file, controller, settings, other_settings, other };

// The folder decides before the keys: a file in Settings that has "states" still counts as
// settings. Where both keys are present, "template" wins over "states".
Kind kind_of(const fs::path& file, const nlohmann::json& j) {
    const fs::path rel = fs::relative(file, resources::root());
    const std::string top = rel.begin()->string();
    if (top == "scenes") return rel.filename() == "build.json" ? Kind::build_list : Kind::scene;
    if (rel == fs::path("Settings") / "ads.json") return Kind::settings;
    if (top == "Settings") return Kind::other_settings;
    if (j.is_object() && j.contains("template")) return Kind::template_file;
    if (j.is_object() && j.contains("states")) return Kind::controller;
    return Kind::other;
}

void check_one(const fs::path& file, std::vector<std::string>& problems) {
    const std::string text = read_text(file);
    nlohmann::json j;
    try {
        j = content::parse_json(text, file);
    } catch (const ContentFileError& e) {
        problems.push_back(shown(e.what()));
        return;
    }
    const Kind kind = kind_of(file, j);
    // The readers are called for the ContentFileError they may throw, and their results are
    // dropped. Only scenes and templates break out of the switch and reach the content check
    // below; the other kinds return.
    try {
        switch (kind) {
        case Kind::build_list:
            for (const std::string& name : content::read_build_list())
                if (std::error_code ec; !fs::is_regular_file(content::scene_file(name), ec))
                    problems.push_back(display(file) + ": scene \"" + name +
                                       "\" of the build list has no file " +
                                       display(content::scene_file(name)));
            return;
        case Kind::scene:
            content::read_scene(file);
            break;
        case Kind::template_file:
            content::read_template(file);
            break;
        case Kind::controller:
            anim::read_file(file);
            return;
        case Kind::settings:
            for (std::string& p : check_settings(file, text, j))
                problems.push_back(shown(p));
            return;
        case Kind::other_settings:
            return; // read by the code that owns it; being JSON is all they share
        case Kind::other:
            problems.push_back(display(file) +
                               ":1:1: not a scene, template, animation controller or settings file (a scene "
                               "has \"objects\", a template \"template\", a controller \"states\")");
            return;
        }
    } catch (const ContentFileError& e) {
        problems.push_back(shown(e.what()));
        return;
    }
    for (const std::string& finding : check_file(file))
        problems.push_back(located(file, text, j, finding));
}

} // namespace

std::vector<std::string> check_content_folder() {
    const fs::path& root = resources::root();
    std::vector<fs::path> files;
    std::error_code ec;
    // An error ends the walk but not the check: the files found so far are still checked, and ec
    // keeps the error until it is reported below.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // The media folder holds the generators' lists; its stories are checked below.
        if (it->is_directory() && it->path() == root / "media") {
            // Has to be set before the loop's increment, which is what would enter the folder.
            it.disable_recursion_pending();
            continue;
        }
        // A clip's facts (`X.mp4.facts.json`) are written by the build beside it, not by an author.
        const std::string name = it->path().filename().string();
        // 11 is the length of ".facts.json", so a file with just that name is not skipped.
        if (name.size() > 11 && name.ends_with(".facts.json")) continue;
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory order is unspecified; sorting gives the report the same order on every run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> problems;
    if (ec) problems.push_back(display(root) + ": cannot be read: " + ec.message());
    if (std::error_code e2; !fs::is_regular_file(root / "scenes" / "build.json", e2))
        problems.push_back(display(root / "scenes" / "build.json") +
                           ": missing (the list of scenes in build order)");
    for (const fs::path& file : files)
        check_one(file, problems);
    if (const fs::path stories = root / "media" / "chapters.json"; fs::exists(stories, ec))
        for (std::string& p : check_stories(stories, read_text(stories)))
            problems.push_back(shown(p));
    return problems;
}

int run_check(std::ostream& out) {
    const auto problems = check_content_folder();
    for (const std::string& p : problems)
        out << p << "\n";
    out << display(resources::root()) << ": "
        << (problems.empty()
                ? "no problems"
                : std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems"))
        << "\n";
    // The result is 2 for any number of problems, so it cannot be read as a count.
    return problems.empty() ? 0 : 2;
}

} // namespace by::author
