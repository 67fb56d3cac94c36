#pragma once
// What a sound file holds, read from its headers alone: the length must be known exactly without a
// sound device, and a damaged file must be caught before anything tries to play it.
#include <filesystem>
#include <string>

namespace by::audio {

struct ClipFileInfo {
    enum class Format { wav, ogg_vorbis, ogg_opus };
    Format format = Format::wav;
    int sample_rate = 0;
    int channels = 0;
    long long frames = 0; // samples per channel
    double length() const { return sample_rate > 0 ? static_cast<double>(frames) / sample_rate : 0.0; }
};

// Reads a WAV (PCM or float) or an Ogg Vorbis/Opus file from its headers: a WAV's chunk headers, an Ogg
// file's first and last pages (a small file: every page), each checked against its CRC.
// False with `error` saying what is wrong (the caller adds the file name).
bool read_clip_file(const std::filesystem::path& file, ClipFileInfo& info, std::string& error);

} // namespace by::audio
