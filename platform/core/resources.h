#pragma once
// Resource paths ("GameAssets", "Videos/1_1_intro", "Sounds/pin_pull") name files under the content
// folder without their extension.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace by::resources {

// The content folder: $BORANYELLI_CONTENT, else share/boranyelli/content beside the binary (the build
// tree) or beside its folder (the install tree).
std::filesystem::path find_content_root();
void set_root(std::filesystem::path root);
const std::filesystem::path& root();
// Where resource paths the root lacks are looked up next (empty: nowhere). An author runs the game
// from the repository's content/ with the generated clips, sounds and pictures of the build tree.
void set_fallback_root(std::filesystem::path fallback);
const std::filesystem::path& fallback_root();

// The file for a resource path, whatever its extension; `preferred` extensions are tried first
// (".json" for templates, ".png" and ".svg" for pictures, ...). A miss is std::nullopt.
std::optional<std::filesystem::path> resolve(const std::string& resource_path,
                                             const std::vector<std::string>& preferred = {});
// A template the code spawns by resource path rather than through a scene ("GameAssets", spawned by the
// loading screen's component): wherever a scene of the build list holds a component of type `user`, the
// game checks the template at start, so a missing or broken one stops it there with the file named.
struct RequiredTemplate {
    std::string resource_path, user;
};
void require_template(const std::string& resource_path, const std::string& user);
const std::vector<RequiredTemplate>& required_templates();

// The resource path of a content file ("Sounds/pin_pull" for <root>/Sounds/pin_pull.ogg).
std::string resource_path_of(const std::filesystem::path& file);

} // namespace by::resources
