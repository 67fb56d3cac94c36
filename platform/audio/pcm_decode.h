#pragma once
// A whole sound file decoded to interleaved 16-bit samples, without the sound device: the mixer's own
// loader holds the device while it decodes, so a long clip decoded that way would stall the mix and
// every sound started meanwhile.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace by::audio {

// Decodes `file` to `rate` Hz with `channels` channels (1 or 2), appending to `out`. `expected_seconds`
// (the clip's length, when known) sizes the buffer once. False with the reason in `error`.
bool decode_pcm(const std::filesystem::path& file, int rate, int channels, double expected_seconds,
                std::vector<std::int16_t>& out, std::string& error);

} // namespace by::audio
