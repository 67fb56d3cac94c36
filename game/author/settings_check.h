#pragma once
// The settings file Settings/ads.json: every setting present, known and of its form.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace by::author {

// "file:line:column: message" lines; a value is never quoted (the SDK key is a secret).
std::vector<std::string> check_settings(const std::filesystem::path& file, const std::string& text,
                                        const nlohmann::json& j);

} // namespace by::author
