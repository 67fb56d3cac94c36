#pragma once
// The resources a cache could not load, so that each is reported once and not read again on every ask
// (a damaged sound is asked for by every screen that plays it), yet read again once its file changes or
// appears: an author mending a file while the game runs sees the mended one.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace by::resources {

class FailedLoads {
public:
    // Whether `resource` failed before and still has the file it had then (none, or the same one
    // unchanged).
    bool known(const std::string& resource, const std::optional<std::filesystem::path>& file) const;
    void remember(const std::string& resource, const std::optional<std::filesystem::path>& file);
    void clear() { failed_.clear(); }

private:
    struct Stamp {
        std::filesystem::path file; // empty: there was none
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp_of(const std::optional<std::filesystem::path>& file);
    std::map<std::string, Stamp> failed_;
};

} // namespace by::resources
