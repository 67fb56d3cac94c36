/*
 * Turns JSON content files into trees of SceneObject and reports mistakes with file, line and
 * column. Text is cached beside its parsed JSON; build_object walks that JSON, creates components
 * through the Registry and carries a JSON pointer to the place it has reached. References between
 * objects are resolved once the whole tree stands. Loading code throws ContentError with such a
 * pointer, and with_errors finds it in the kept text to make a ContentFileError. check_all runs
 * the same readers over the build list and the templates.
 */
#include "platform/core/scene_file.h"

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

#include <fstream>
#include <map>
#include <sstream>

namespace by::content {
namespace fs = std::filesystem;

namespace {

// The text stays beside the JSON because errors need a line, and that is found by scanning the
// text again for the pointer.
struct LoadedText {
    std::string text;
    Json json;
};

// How an error names a file: relative to the content folder, as the author knows it.
std::string shown_name(const fs::path& file) {
    std::error_code ec;
    fs::path rel = fs::relative(file, resources::root(), ec);
    // A relative path that begins with ".." lies outside the root, so such a file is shown as it
    // was passed in.
    if (!ec && !rel.empty() && *rel.begin() != "..") return "content/" + rel.generic_string();
    return file.string();
}

std::pair<int, int> line_col(const std::string& text, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

// Finds where the value at a JSON pointer starts in the text, so errors can give a line.
class Locator {
public:
    explicit Locator(const std::string& s) : s_(s) {}
    // Follows one token per level and returns the offset of the value reached. In {"a": [5, 7]}
    // the tokens "a", "1" give 10, the offset of the 7. A token that cannot be followed gives the
    // start of the container that lacks it, so an error about a missing key points at its object.
    // The scan expects text that has already parsed as JSON.
    std::size_t find(const std::vector<std::string>& tokens) {
        i_ = 0;
        ws();
        for (const auto& token : tokens) {
            if (i_ >= s_.size()) break;
            const std::size_t container = i_;
            if (!step(token)) return container;
            ws();
        }
        return i_;
    }

private:
    void ws() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }
    // Starts on the opening quote and ends just past the closing one. The character after a
    // backslash is taken as it is, so an escaped quote does not end the string.
    std::string string() {
        std::string out;
        ++i_;
        while (i_ < s_.size() && s_[i_] != '"') {
            if (s_[i_] == '\\') ++i_;
            if (i_ < s_.size()) out += s_[i_++];
        }
        ++i_;
        return out;
    }
    // Moves past one value of any kind, recursing into objects and arrays, and leaves a following
    // comma to the caller. Strings are consumed whole, so brackets inside them do not disturb the
    // nesting.
    void skip_value() {
        ws();
        if (i_ >= s_.size()) return;
        const char c = s_[i_];
        if (c == '"') {
            string();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            ws();
            while (i_ < s_.size() && s_[i_] != close) {
                if (c == '{') {
                    string();
                    ws();
                    ++i_; // ':'
                }
                skip_value();
                ws();
                if (i_ < s_.size() && s_[i_] == ',') ++i_;
                ws();
            }
            ++i_;
        } else {
            // A number, true, false or null has no closing mark of its own, so it runs up to
            // whatever ends it.
            while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']' && s_[i_] != '\n')
                ++i_;
        }
    }
    // Expects i_ on the first character of a container and leaves it before the wanted value on
    // success. After a failure i_ may have moved, which is why find saves the container's offset
    // first.
    bool step(const std::string& token) {
        if (s_[i_] == '{') {
            ++i_;
            ws();
            while (i_ < s_.size() && s_[i_] == '"') {
                const std::string key = string();
                ws();
                ++i_;
                ws();
                if (key == token) return true;
                skip_value();
                ws();
                if (i_ < s_.size() && s_[i_] == ',') ++i_;
                ws();
            }
            return false;
        }
        if (s_[i_] == '[') {
            std::size_t index = 0;
            try {
                // A token that is not a number makes stoul throw, which counts as not found.
                index = std::stoul(token);
            } catch (...) {
                return false;
            }
            ++i_;
            ws();
            // Index 2 in [10, 20, 30] skips two values with their commas and stops at 30. A value
            // with no comma after it is the last one, so the index lies past the end.
            for (std::size_t k = 0; k < index; ++k) {
                skip_value();
                ws();
                if (i_ < s_.size() && s_[i_] == ',')
                    ++i_;
                else
                    return false;
                ws();
            }
            return true;
        }
        return false;
    }
    // Held by reference, so the text must outlive the Locator.
    const std::string& s_;
    std::size_t i_ = 0;
};

// "/objects/0/name" gives "objects", "0", "name". The empty pointer, which means the whole
// document, gives no tokens.
std::vector<std::string> split_pointer(const std::string& pointer) {
    std::vector<std::string> tokens;
    std::size_t start = 1;
    while (start <= pointer.size() && !pointer.empty()) {
        std::size_t slash = pointer.find('/', start);
        tokens.push_back(
            pointer.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return tokens;
}

LoadedText parse_text(std::string text, const fs::path& file) {
    // The text moves into the result first and is parsed from there; the parameter must not be
    // read after this line.
    LoadedText loaded{std::move(text), {}};
    loaded.json = parse_json(loaded.text, file);
    return loaded;
}

std::map<fs::path, LoadedText>& text_cache() {
    static std::map<fs::path, LoadedText> cache;
    return cache;
}

// The reference stays valid while other files are loaded, because std::map does not move its
// entries, but forget_cached for this file ends it. A file that cannot be read or parsed throws
// before emplace and leaves no entry, so the next call reads it afresh.
const LoadedText& load_text(const fs::path& file) {
    auto& cache = text_cache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentFileError(shown_name(file) + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return cache.emplace(file, parse_text(ss.str(), file)).first->second;
}

// build_object refuses keys outside this list, so a new object key needs an entry here as well as
// the code that reads it.
const std::vector<std::string> object_keys = {"name",     "tag",   "active",     "position",
                                              "rotation", "scale", "components", "children"};

// Covers a single value and a list: in [{...}, null] the error points at entry 1 rather than at
// the whole list. An empty list passes.
void refuse_null(const Json& j, const FieldInfo& field, const std::string& type, const std::string& where) {
    const std::string need = "\"" + field.name + "\" of " + type + " is required: ";
    if (j.is_null()) throw ContentError(need + "expected an object or template, got null", where);
    if (j.is_array())
        for (std::size_t i = 0; i < j.size(); ++i)
            if (j[i].is_null())
                throw ContentError(need + "expected an object or template in every entry, got null",
                                   where + "/" + std::to_string(i));
}

// Builds one object with its components and, by recursion, its children. `where` is the JSON
// pointer of j and grows with each level, as in "/objects/0/children/2", so an error deep in the
// tree still names its place. If anything throws, the unique_ptrs free the part already built.
std::unique_ptr<SceneObject> build_object(const Json& j, const std::string& where, LoadContext& ctx,
                                          SceneObject* parent) {
    if (!j.is_object()) expected("an object: { \"name\": ..., \"components\": [...] }", j, where);
    // A misspelt key such as "postion" stops the load here; otherwise the object would just keep
    // its default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(object_keys.begin(), object_keys.end(), it.key()) == object_keys.end())
            throw ContentError("unknown key \"" + it.key() +
                                   "\" (an object has name, tag, active, position, "
                                   "rotation, scale, components, children)",
                               where + "/" + it.key());
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        throw ContentError("expected a non-empty \"name\"", where);
    const std::string name = j["name"].get<std::string>();
    // find_in splits paths at '/', so an object with a slash in its name could not be reached by
    // path.
    if (name.find('/') != std::string::npos)
        throw ContentError("an object name cannot contain '/'", where + "/name");
    auto o = std::make_unique<SceneObject>(name);
    (void)parent;
    if (j.contains("tag")) FieldCodec<std::string>::load(o->tag, j["tag"], ctx, where + "/tag");
    if (j.contains("active")) {
        bool active = true;
        FieldCodec<bool>::load(active, j["active"], ctx, where + "/active");
        if (!active) o->set_active(false);
    }
    if (j.contains("position"))
        FieldCodec<Vec3>::load(o->local_position, j["position"], ctx, where + "/position");
    if (j.contains("rotation")) o->local_rotation = read_float(j["rotation"], where + "/rotation");
    if (j.contains("scale")) {
        const Json& s = j["scale"];
        // A single number scales all axes alike: 2 gives (2, 2, 2). With two entries z is set to 1
        // after the load, so [2, 3] gives (2, 3, 1).
        if (s.is_number()) {
            const float v = read_float(s, where + "/scale");
            o->local_scale = {v, v, v};
        } else {
            FieldCodec<Vec3>::load(o->local_scale, s, ctx, where + "/scale");
            if (s.size() == 2) o->local_scale.z = 1;
        }
    }
    if (j.contains("components")) {
        const Json& list = j["components"];
        if (!list.is_array()) expected("a list of components", list, where + "/components");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "/components/" + std::to_string(i);
            const Json& cj = list[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                throw ContentError("expected a component: { \"type\": \"TypeName\", ... }", at);
            const std::string type = cj["type"].get<std::string>();
            const TypeInfo* info = Registry::get().find(type);
            if (!info) throw ContentError("unknown component type \"" + type + "\"", at + "/type");
            auto comp = info->create();
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                // "type" and "enabled" belong to the file format, so they are handled before the
                // lookup among the type's own fields.
                if (it.key() == "type") continue;
                if (it.key() == "enabled") {
                    bool on = true;
                    FieldCodec<bool>::load(on, it.value(), ctx, at + "/enabled");
                    if (!on) comp->set_enabled(false);
                    continue;
                }
                const FieldInfo* field = info->field(it.key());
                if (!field)
                    throw ContentError("unknown field \"" + it.key() + "\" of " + type, at + "/" + it.key());
                // The null check comes before the field's own load, so the author reads that the
                // field is required.
                if (field->required) refuse_null(it.value(), *field, type, at + "/" + it.key());
                field->load(*comp, it.value(), ctx, at + "/" + it.key());
            }
            // The loop above sees only the keys that are present, so required fields left out need
            // a pass of their own.
            for (const FieldInfo& f : info->fields)
                if (f.required && !cj.contains(f.name))
                    throw ContentError("missing \"" + f.name + "\": " + type + " cannot work without it", at);
            // The component joins the object only after its fields have loaded and the required
            // ones are known to be present.
            o->attach(std::move(comp));
        }
    }
    if (j.contains("children")) {
        const Json& list = j["children"];
        if (!list.is_array()) expected("a list of objects", list, where + "/children");
        for (std::size_t i = 0; i < list.size(); ++i) {
            o->adopt(build_object(list[i], where + "/children/" + std::to_string(i), ctx, o.get()));
        }
    }
    return o;
}

} // namespace

Json parse_json(const std::string& text, const fs::path& file) {
    std::size_t offset = 0;
    std::string what;
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and line_col from 0, so byte 5 becomes offset 4. Zero is
        // kept apart because subtracting from it would wrap around.
        offset = e.byte > 0 ? e.byte - 1 : 0;
        what = e.what();
    } catch (const Json::exception& e) {
        // A number too large for a double: the message quotes the number but gives no place, so find it.
        what = e.what();
        const std::size_t open = what.find('\''), close = what.rfind('\'');
        if (open != std::string::npos && close > open) {
            const std::size_t found = text.find(what.substr(open + 1, close - open - 1));
            if (found != std::string::npos) offset = found;
        }
    }
    // Cuts the library's prefix, with its own line and column, since the message below gives the
    // position in the form used for all content errors.
    if (auto p = what.find("syntax error"); p != std::string::npos)
        what = what.substr(p);
    else if (auto q = what.find("] "); q != std::string::npos)
        what = what.substr(q + 2);
    auto [line, col] = line_col(text, offset);
    throw ContentFileError(shown_name(file) + ":" + std::to_string(line) + ":" + std::to_string(col) +
                           ": not valid JSON: " + what);
}

// The result reads like "content/scenes/Menu.json:3:5: at /objects/0/name: ...". If the pointer
// names something absent, the line is that of the nearest container found.
std::string describe_error(const fs::path& file, const std::string& text, const std::string& pointer,
                           const std::string& message) {
    Locator locator(text);
    auto [line, col] = line_col(text, locator.find(split_pointer(pointer)));
    return shown_name(file) + ":" + std::to_string(line) + ":" + std::to_string(col) + ": at " +
           (pointer.empty() ? "/" : pointer) + ": " + message;
}

namespace {
// Runs fn on the parsed JSON and adds file, line and column to a ContentError on its way out.
// Readers inside fn therefore only need to give a pointer.
template <class Fn> auto with_errors(const fs::path& file, const LoadedText& loaded, Fn fn) {
    try {
        return fn(loaded.json);
    } catch (const ContentError& e) {
        throw ContentFileError(describe_error(file, loaded.text, e.where, e.what()));
    }
}

// "/Menu/Panel/Title" looks for a root "Menu" and asks it for "Panel/Title"; "/Menu" gives the
// root itself. Roots may share a name, so a miss under one goes on to the next. Paths without a
// leading slash give null.
SceneObject* find_in(const std::vector<SceneObject*>& roots, const std::string& path) {
    if (path.size() < 2 || path[0] != '/') return nullptr;
    const std::size_t slash = path.find('/', 1);
    const std::string root = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    for (SceneObject* r : roots) {
        if (r->name != root) continue;
        if (slash == std::string::npos) return r;
        if (auto* hit = r->find_child(path.substr(slash + 1))) return hit;
    }
    return nullptr;
}

std::vector<std::unique_ptr<SceneObject>> scene_from(const fs::path& file, const LoadedText& loaded) {
    return with_errors(file, loaded, [&](const Json& j) {
        if (!j.is_object() || !j.contains("objects"))
            throw ContentError("expected a scene: { \"objects\": [ ... ] }", "");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects") throw ContentError("unknown key \"" + it.key() + "\"", "/" + it.key());
        const Json& list = j["objects"];
        if (!list.is_array()) expected("a list of objects", list, "/objects");
        std::vector<std::unique_ptr<SceneObject>> roots;
        std::vector<SceneObject*> raw;
        // The lookup captures raw by reference and so sees the roots added later. The pointers
        // stay good when roots grows, because only the unique_ptrs move, not the objects.
        LoadContext ctx([&](const std::string& path) { return find_in(raw, path); });
        for (std::size_t i = 0; i < list.size(); ++i) {
            roots.push_back(build_object(list[i], "/objects/" + std::to_string(i), ctx, nullptr));
            raw.push_back(roots.back().get());
        }
        // This has to wait until raw holds every root, so that an object can refer to one that
        // comes later in the file.
        ctx.resolve_all();
        return roots;
    });
}

std::unique_ptr<SceneObject> template_from(const fs::path& file, const LoadedText& loaded) {
    return with_errors(file, loaded, [&](const Json& j) {
        if (!j.is_object() || !j.contains("template"))
            throw ContentError("expected a template: { \"template\": { \"name\": ..., ... } }", "");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "template")
                throw ContentError("unknown key \"" + it.key() + "\"", "/" + it.key());
        std::vector<SceneObject*> raw;
        LoadContext ctx([&](const std::string& path) { return find_in(raw, path); });
        auto root = build_object(j["template"], "/template", ctx, nullptr);
        // raw is empty while the template is being built, so paths can be found only from here on.
        // They start at the template's own root and cannot reach into a scene.
        raw.push_back(root.get());
        ctx.resolve_all();
        return root;
    });
}
} // namespace

// Needed when a file has changed on disk, as load_text would go on returning the old text.
// References from load_text to this entry are dead afterwards.
void forget_cached(const fs::path& file) {
    text_cache().erase(file);
}

// Each call builds new objects that the caller owns; only the text and JSON are shared through the
// cache.
std::vector<std::unique_ptr<SceneObject>> read_scene(const fs::path& file) {
    return scene_from(file, load_text(file));
}

// The given text bypasses the cache in both directions, and `file` serves only to name the source
// in errors.
std::vector<std::unique_ptr<SceneObject>> read_scene_text(std::string text, const fs::path& file) {
    return scene_from(file, parse_text(std::move(text), file));
}

std::unique_ptr<SceneObject> read_template(const fs::path& file) {
    return template_from(file, load_text(file));
}

std::unique_ptr<SceneObject> read_template_text(std::string text, const fs::path& file) {
    return template_from(file, parse_text(std::move(text), file));
}

std::vector<std::string> read_build_list() {
    const fs::path file = resources::root() / "scenes" / "build.json";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw ContentFileError(shown_name(file) + ": missing (the list of scenes in build order)");
    // load_text runs before with_errors is entered, so a syntax error leaves with the position
    // parse_json gave it.
    return with_errors(file, load_text(file), [&](const Json& j) {
        if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
            throw ContentError("expected { \"scenes\": [\"Name\", ...] }", "");
        std::vector<std::string> names;
        for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
            const Json& n = j["scenes"][i];
            if (!n.is_string()) expected("a scene name", n, "/scenes/" + std::to_string(i));
            names.push_back(n.get<std::string>());
        }
        return names;
    });
}

fs::path scene_file(const std::string& name) {
    return resources::root() / "scenes" / (name + ".json");
}

// Builds every listed scene and every template once and throws the objects away, so the first
// mistake surfaces as an exception here rather than in the middle of the game. The parsed files
// stay cached for later reads.
void check_all(const std::vector<std::string>& build_list) {
    for (const auto& name : build_list) {
        const fs::path file = scene_file(name);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            throw ContentFileError(shown_name(file) + ": missing (scene \"" + name + "\" of the build list)");
        read_scene(file);
    }
    std::error_code ec;
    std::vector<fs::path> templates;
    for (fs::recursive_directory_iterator it(resources::root(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // Files directly in a folder named "scenes" are left out, as they hold scenes or the build
        // list rather than templates.
        if (it->path().parent_path().filename() == "scenes") continue;
        templates.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the same file fail first on every run.
    std::sort(templates.begin(), templates.end());
    for (const auto& file : templates) {
        const Json& j = load_text(file).json;
        // Other JSON files, such as settings, have to parse but are not built as objects.
        if (j.is_object() && j.contains("template")) read_template(file);
    }
}

} // namespace by::content
