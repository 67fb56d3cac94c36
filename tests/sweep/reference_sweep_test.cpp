// Every reference of every shipped scene and template, set in turn to null, to a path that names nothing
// and to an object of another kind: the file is refused with a message that names it and the place, or
// it loads, and then the game scene plays on without crashing.
#include "world.h"

#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace by::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Case {
    std::string file; // relative to the content folder
    std::string pointer;
    std::string kind; // "null", "missing" or "other"
    Json value;
};

Json read_json(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in, nullptr, false);
}

bool is_template_path(const Json& v) {
    if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>()[0] == '/') return false;
    const auto file = resources::resolve(v.get<std::string>(), {".json"});
    if (!file || file->extension() != ".json") return false;
    const Json j = read_json(*file);
    return j.is_object() && j.contains("template");
}

bool is_object_path(const Json& v) {
    return v.is_string() && v.get<std::string>().size() > 1 && v.get<std::string>()[0] == '/';
}

bool is_reference(const Json& v) {
    return is_object_path(v) || is_template_path(v);
}

// The three cases of one reference value: `other` is an object of the file that is not the target.
void add_cases(std::vector<Case>& out, const std::string& file, const std::string& at, const Json& v,
               const std::string& other) {
    out.push_back({file, at, "null", nullptr});
    if (is_object_path(v)) {
        out.push_back({file, at, "missing", "/NoSuchObject"});
        out.push_back({file, at, "other", v.get<std::string>() == other ? "/NoSuchObject" : other});
    } else {
        out.push_back({file, at, "missing", "Templates/NoSuchTemplate"});
        out.push_back({file, at, "other", "scenes/Splash"}); // a file, but a scene
    }
}

void walk_object(std::vector<Case>& out, const std::string& file, const Json& o, const std::string& at,
                 const std::string& other) {
    if (!o.is_object()) return;
    if (o.contains("components") && o["components"].is_array())
        for (std::size_t i = 0; i < o["components"].size(); ++i) {
            const Json& c = o["components"][i];
            const std::string cat = at + "/components/" + std::to_string(i);
            for (auto it = c.begin(); it != c.end(); ++it) {
                const Json& v = it.value();
                if (is_reference(v)) add_cases(out, file, cat + "/" + it.key(), v, other);
                // A list: the whole list once, and its first entry.
                if (v.is_array() && !v.empty() && is_reference(v[0])) {
                    out.push_back({file, cat + "/" + it.key(), "null", nullptr});
                    add_cases(out, file, cat + "/" + it.key() + "/0", v[0], other);
                }
            }
        }
    if (o.contains("children") && o["children"].is_array())
        for (std::size_t i = 0; i < o["children"].size(); ++i)
            walk_object(out, file, o["children"][i], at + "/children/" + std::to_string(i), other);
}

// "/" + name trips g++ 12's -Wrestrict false positive at -O3; appending does not.
std::string rooted(const std::string& name) {
    std::string path = "/";
    path += name;
    return path;
}

std::vector<Case> all_cases() {
    resources::set_root(BY_CONTENT);
    std::vector<Case> out;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(BY_CONTENT))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const std::string rel = fs::relative(f, BY_CONTENT).generic_string();
        const Json j = read_json(f);
        if (!j.is_object()) continue;
        if (j.contains("objects") && j["objects"].is_array() && !j["objects"].empty()) {
            const std::string first = rooted(j["objects"][0].value("name", std::string()));
            for (std::size_t i = 0; i < j["objects"].size(); ++i)
                walk_object(out, rel, j["objects"][i], "/objects/" + std::to_string(i), first);
        } else if (j.contains("template") && j["template"].is_object()) {
            walk_object(out, rel, j["template"], "/template",
                        rooted(j["template"].value("name", std::string())));
        }
    }
    return out;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> list = all_cases();
    return list;
}

// A content folder that is the real one but for one file.
fs::path overlay(const std::string& rel, const std::string& text) {
    static int counter = 0;
    const fs::path root = fs::temp_directory_path() /
                          ("by-sweep-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::path src = BY_CONTENT, dst = root;
    fs::create_directories(dst);
    const fs::path relpath(rel);
    for (auto part = relpath.begin(); part != relpath.end(); ++part) {
        for (const auto& e : fs::directory_iterator(src))
            if (e.path().filename() != *part) fs::create_symlink(e.path(), dst / e.path().filename());
        src /= *part;
        dst /= *part;
        if (std::next(part) != relpath.end()) fs::create_directories(dst);
    }
    std::ofstream(dst) << text;
    return root;
}

// Plays the game scene as a player would for a while: Play, the current chapter on the level map, and
// Play again into the first puzzle; a control that cannot be pressed is passed over.
void play_game_scene(const fs::path& content) {
    World w(content);
    w.start("GameScene");
    w.frames(3);
    for (const char* path : {"/MainSceneCanvas/PlayButton",
                             "/MenuScene/LevelMenu/Orv_LevelMapManager/LevelMapIndicator/CurrentChapter",
                             "/MainSceneCanvas/PlayButton"}) {
        SceneObject* o = w.engine().find_path(path);
        if (!o) continue;
        const input::PressCheck check = input::check_press(*o);
        if (!check.reachable) continue;
        input::pointer_down(check.point.x, check.point.y);
        w.frames(1);
        input::pointer_up(check.point.x, check.point.y);
        w.seconds(2);
    }
}

class ReferenceSweep : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ReferenceSweep, RefusedWithItsPlaceOrPlaysOn) {
    register_all();
    resources::set_root(BY_CONTENT);
    const Case& c = cases()[GetParam()];
    const fs::path file = fs::path(BY_CONTENT) / c.file;
    Json j = read_json(file);
    j[Json::json_pointer(c.pointer)] = c.value;
    const std::string text = j.dump(1);
    const bool is_scene = j.contains("objects");
    SCOPED_TRACE(c.file + " " + c.pointer + " = " + c.value.dump());
    try {
        if (is_scene)
            content::read_scene_text(text, file);
        else
            content::read_template_text(text, file);
    } catch (const ContentFileError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("content/" + c.file + ":", 0), 0u) << m;
        EXPECT_NE(m.find(": at " + c.pointer.substr(0, c.pointer.rfind('/'))), std::string::npos) << m;
        return;
    }
    // Loaded: a reference the component can do without. Playing a null in the game scene shows whether
    // every use of it is guarded; other cases load only, to keep the sweep short.
    if (c.file == "scenes/GameScene.json" && c.kind == "null") {
        const fs::path content = overlay(c.file, text);
        play_game_scene(content);
        fs::remove_all(content);
    }
}

INSTANTIATE_TEST_SUITE_P(Content, ReferenceSweep, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const auto& row) {
                             const Case& c = cases()[row.param];
                             std::string name = c.file + c.pointer + "_" + c.kind;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(ReferenceSweep, CoversTheShippedContent) {
    std::cout << "reference sweep: " << cases().size() << " cases\n";
    EXPECT_GT(cases().size(), 300u);
}

// The headline case: a game scene without its logo used to load and crash at the first press of Play.
TEST(ReferenceSweep, NullLogoIsRefusedAtLoad) {
    register_all();
    resources::set_root(BY_CONTENT);
    const fs::path file = fs::path(BY_CONTENT) / "scenes/GameScene.json";
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const std::string logo = "\"GameTextLogo\": \"/MainSceneCanvas/GameTextLogo\"";
    const std::size_t at = text.find(logo);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, logo.size(), "\"GameTextLogo\": null");
    const auto line =
        std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    try {
        content::read_scene_text(text, file);
        FAIL() << "a game scene without GameTextLogo loaded";
    } catch (const ContentFileError& e) {
        EXPECT_NE(std::string(e.what()).find("content/scenes/GameScene.json:" + line + ":"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(
            std::string(e.what()).find("/GameTextLogo: \"GameTextLogo\" of Orv_GameHandler is required"),
            std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace by::test
