#pragma once
// What probing a clip found, kept beside it by the content build ("<clip>.facts.json"), so that loading a
// clip at start-up or at a clip's start opens no decoder on the main thread.
#include "platform/video/video.h"

#include <filesystem>
#include <optional>
#include <string>

namespace by::video {

std::filesystem::path facts_file(const std::filesystem::path& clip_file);

// The facts written for `clip_file`, or nothing when there are none, they cannot be read, or the clip
// changed after they were written (another size, or a newer file).
std::optional<ClipInfo> read_facts(const std::filesystem::path& clip_file);

// Probes `clip_file` and writes its facts. False with `error` when the clip is damaged or the facts
// cannot be written.
bool write_facts(const std::filesystem::path& clip_file, std::string& error);

} // namespace by::video
