#pragma once
// Scene and template files: JSON text under the content folder that the registry turns into objects.
//
//   scene:    { "objects": [ OBJECT, ... ] }
//   template: { "template": OBJECT }
//   OBJECT:   { "name": "PlayButton", "tag": "Untagged", "active": true,
//               "position": [x, y, z], "rotation": degrees, "scale": [x, y, z] or s,
//               "components": [ { "type": "Button", "enabled": true, FIELD: VALUE, ... } ],
//               "children": [ OBJECT, ... ] }
#include "platform/core/object.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace by {

class Scene;

// A broken content file: the message names the file, the line and column, the place and what was expected.
struct ContentFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace content {

// Reads the root objects of a scene file, fields set and references resolved, not yet in any scene.
std::vector<std::unique_ptr<SceneObject>> read_scene(const std::filesystem::path& file);
// Reads the object tree of a template file (cached text; a fresh tree each call).
std::unique_ptr<SceneObject> read_template(const std::filesystem::path& file);
// The same from text already read (never cached); `file` names it in messages.
std::vector<std::unique_ptr<SceneObject>> read_scene_text(std::string text,
                                                          const std::filesystem::path& file);
std::unique_ptr<SceneObject> read_template_text(std::string text, const std::filesystem::path& file);
// The next read of `file` reads it again (a live reload of content that was checked first).
void forget_cached(const std::filesystem::path& file);
// Reads every scene of the build list and every template under the content folder; throws on the first
// broken one. Run at start so that the game never starts on a broken file.
void check_all(const std::vector<std::string>& build_list);
// The build list of <content>/scenes/build.json.
std::vector<std::string> read_build_list();
// The file of scene `name`.
std::filesystem::path scene_file(const std::string& name);
// The JSON of a content file; throws ContentFileError "file:line:col: not valid JSON: ..." when it is not.
nlohmann::json parse_json(const std::string& text, const std::filesystem::path& file);
// "file:line:col: at PLACE: message" for a JSON pointer into `text`.
std::string describe_error(const std::filesystem::path& file, const std::string& text,
                           const std::string& pointer, const std::string& message);

} // namespace content
} // namespace by
