#pragma once
// The authoring rules every puzzle in content/ follows, checked on the files as written. Each finding
// names the file and the object: "content/Templates/Puzzles/Pin_Level_3.json: /Pin_Level_3/Pipe: ...".
#include <filesystem>
#include <string>
#include <vector>

namespace by::author {

// Findings for one scene file or template file.
std::vector<std::string> check_file(const std::filesystem::path& file);
// Findings for every scene and template under a content folder.
std::vector<std::string> check_content(const std::filesystem::path& folder);

} // namespace by::author
