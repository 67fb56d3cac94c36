/*
 * Checks a parsed settings object from both sides: each key in it must belong to a known form, and
 * each known form must be met by a text in it. Problems are collected in one list, placed by JSON
 * path. A value that is no object ends the check at once, since it has no keys to look at.
 */
#include "game/author/settings_check.h"

#include "game/screens/app_settings.h"
#include "platform/core/scene_file.h"

#include <algorithm>
#include <cstdlib>

namespace by::author {

std::vector<std::string> check_settings(const std::filesystem::path& file, const std::string& text,
                                        const nlohmann::json& j) {
    std::vector<std::string> problems;
    auto refuse = [&](const std::string& at, const std::string& message) {
        problems.push_back(content::describe_error(file, text, at, message));
    };
    if (!j.is_object()) {
        refuse("", "expected an object of settings: { \"sdk_key\": \"...\", ... }");
        return problems;
    }
    const auto forms = app::sdk_setting_forms();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const bool known = std::any_of(forms.begin(), forms.end(),
                                       [&](const app::SettingForm& f) { return it.key() == f.name; });
        if (!known) refuse("/" + it.key(), "unknown setting \"" + it.key() + "\"");
    }
    for (const app::SettingForm& f : forms) {
        const std::string name = f.name;
        // The key may come from the environment instead of the file.
        if (name == "sdk_key" && !j.contains(name))
            if (const char* env = std::getenv("BORANYELLI_AD_SDK_KEY"); env && *env) continue;
        // A missing key has no place of its own and is reported at the top. The type is tested
        // before the form, because get on a number would throw.
        if (!j.contains(name)) {
            refuse("", "\"" + name + "\" is missing; expected " + f.form_text);
        } else if (!j[name].is_string() || !f.form(j[name].get<std::string>())) {
            refuse("/" + name, "\"" + name + "\" is not of its form; expected " + f.form_text);
        }
    }
    return problems;
}

} // namespace by::author
