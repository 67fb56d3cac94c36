#pragma once
// The chapter stories, media/chapters.json in the source content folder, which the build turns into the
// video chapters' clips and answer pictures: the same rules as tools/make_chapters.py, with places.
#include <filesystem>
#include <string>
#include <vector>

namespace by::author {

// "file:line:column: message" lines.
std::vector<std::string> check_stories(const std::filesystem::path& file, const std::string& text);

} // namespace by::author
