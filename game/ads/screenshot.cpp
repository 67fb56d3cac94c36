/*
 * Looks each frame for the key or the flag, then picks a folder and a free file name and writes
 * the picture; the trace line comes only after a successful write.
 */
#include "game/ads/screenshot.h"

#include "platform/core/registry.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/store/store.h"

#include <charconv>

namespace by::game {

std::filesystem::path screenshot::folder() {
    const auto& file = by::store::current().file();
    return file.empty() ? default_data_dir() : file.parent_path();
}

std::filesystem::path screenshot::file_for(const std::filesystem::path& folder, double game_time) {
    char digits[64];
    // Without a precision this gives the shortest digits that read back as the same float: 12.5
    // becomes "shot_12.5".
    const auto res = std::to_chars(digits, digits + sizeof digits, static_cast<float>(game_time),
                                   std::chars_format::fixed);
    const std::string stem = "shot_" + std::string(digits, res.ptr);
    std::filesystem::path file = folder / (stem + ".png");
    std::error_code ec;
    // An error from exists() counts as "no such file", which ends the search.
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = folder / (stem + "_" + std::to_string(n) + ".png");
    return file;
}

void screenshot::on_frame() {
    if (!input::key_went_down("space") && !TakeAShot) return;
    // Cleared before the capture, so one request makes one attempt even when the write fails.
    TakeAShot = false;
    const auto dir = folder();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto file = file_for(dir, engine().time.game_time);
    if (render::write_png(file, 2)) trace::emit("shot", {{"file", file.string()}});
}

void screenshot::describe(Describer<screenshot>& d) {
    d.field("TakeAShot", &screenshot::TakeAShot);
}

} // namespace by::game
