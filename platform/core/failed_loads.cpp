/*
 * Remembers failed loads by resource name with a stamp of the file's path, size and write time, so
 * a failure counts as known only while that stamp still matches.
 */
#include "platform/core/failed_loads.h"

namespace by::resources {

FailedLoads::Stamp FailedLoads::stamp_of(const std::optional<std::filesystem::path>& file) {
    Stamp s;
    if (!file) return s;
    s.file = *file;
    // With an error code these queries report failure instead of throwing.
    std::error_code ec;
    s.size = std::filesystem::file_size(*file, ec);
    if (ec) s.size = 0;
    s.written = std::filesystem::last_write_time(*file, ec);
    if (ec) s.written = {};
    return s;
}

bool FailedLoads::known(const std::string& resource, const std::optional<std::filesystem::path>& file) const {
    const auto it = failed_.find(resource);
    return it != failed_.end() && it->second == stamp_of(file);
}

void FailedLoads::remember(const std::string& resource, const std::optional<std::filesystem::path>& file) {
    failed_[resource] = stamp_of(file);
}

} // namespace by::resources
