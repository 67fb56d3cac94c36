/*
 * Keeps a clip's probed facts in a JSON file beside it and hands them back while they still match
 * the clip. Writing probes the clip and stores the result with the clip's size in bytes; reading
 * checks the file times, then that size, before using any value. Every failed check on reading
 * gives nothing, which sends load_clip to a fresh probe.
 */
#include "platform/video/clip_facts.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace by::video {

std::filesystem::path facts_file(const std::filesystem::path& clip_file) {
    auto out = clip_file;
    // Appends to the whole name, so "a.mp4" gives "a.mp4.facts.json" and "a.webm" beside it keeps
    // facts of its own.
    out += ".facts.json";
    return out;
}

std::optional<ClipInfo> read_facts(const std::filesystem::path& clip_file) {
    namespace fs = std::filesystem;
    const fs::path facts = facts_file(clip_file);
    std::error_code ec;
    const auto clip_bytes = fs::file_size(clip_file, ec);
    if (ec) return std::nullopt;
    const auto clip_time = fs::last_write_time(clip_file, ec);
    if (ec) return std::nullopt;
    const auto facts_time = fs::last_write_time(facts, ec);
    // Missing facts end here too, through `ec`; equal times count as fresh.
    if (ec || facts_time < clip_time) return std::nullopt;
    std::ifstream in(facts);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        // Catches a replaced clip whose file time is older than the facts. A missing key or wrong
        // type throws into the handler below.
        if (j.at("bytes").get<std::uintmax_t>() != clip_bytes) return std::nullopt;
        ClipInfo info;
        info.length = j.at("length").get<double>();
        info.width = j.at("width").get<int>();
        info.height = j.at("height").get<int>();
        info.frame_rate = j.at("frame_rate").get<double>();
        info.frame_count = j.at("frame_count").get<long long>();
        info.audio_tracks = j.at("audio_tracks").get<int>();
        // A frame rate of 0 passes, since probe stores that when it finds no rate.
        if (!(info.length > 0) || info.width <= 0 || info.height <= 0 || info.audio_tracks < 0)
            return std::nullopt;
        return info;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

bool write_facts(const std::filesystem::path& clip_file, std::string& error) {
    ClipInfo info;
    if (!probe(clip_file, info, error)) return false;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(clip_file, ec);
    if (ec) {
        error = "its size cannot be read";
        return false;
    }
    // Doubles are written so that they read back to the same bits: the clip's length decides when the
    // game moves on, and must not depend on whether the facts were there.
    const nlohmann::json j = {{"bytes", bytes},
                              {"length", info.length},
                              {"width", info.width},
                              {"height", info.height},
                              {"frame_rate", info.frame_rate},
                              {"frame_count", info.frame_count},
                              {"audio_tracks", info.audio_tracks}};
    const auto path = facts_file(clip_file);
    auto tmp = path;
    tmp += ".tmp";
    {
        // Written aside and renamed, so a reader never meets half a file; the block closes the
        // stream before the rename.
        std::ofstream out(tmp);
        out << j.dump() << '\n';
        // A failed open shows up here as well, because the stream stays in its failed state.
        if (!out.flush()) {
            error = "its facts cannot be written to " + tmp.string();
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "its facts cannot be written to " + path.string() + " (" + ec.message() + ")";
        return false;
    }
    return true;
}

} // namespace by::video
