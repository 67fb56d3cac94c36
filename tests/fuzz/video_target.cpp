// Video clips through the probe every clip passes when it is loaded, then through the reader the decoder
// thread uses: the first frames, converted as the players draw them. An accepted clip must have a size,
// a length and a first picture.
#include "fuzz_support.h"

#include "platform/video/decoder.h"
#include "platform/video/video.h"

#include <cmath>

namespace {
using by::fuzz::broken;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = by::fuzz::scratch() / "fuzz.mp4";
    by::fuzz::write_file(file, data, size);
    by::video::ClipInfo info;
    std::string error;
    if (!by::video::probe(file, info, error)) {
        if (error.empty()) broken("a refused clip without a reason");
        return 0;
    }
    if (info.width <= 0 || info.height <= 0 || !(info.length > 0) || !std::isfinite(info.length))
        broken("an accepted clip without a size or a length");
    by::video::FrameReader reader;
    if (!reader.open(file, {.audio = true, .threads = 1}, error))
        broken("a probed clip does not open: " + error);
    by::video::Frame rgba, picture;
    for (int i = 0; i < 4; ++i) {
        if (reader.next(error) != by::video::FrameReader::Result::frame) break;
        reader.to_rgba(rgba);
        reader.to_picture(picture);
        if (rgba.width <= 0 || rgba.height <= 0) broken("a decoded frame without a size");
    }
    return 0;
}
