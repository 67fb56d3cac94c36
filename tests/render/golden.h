#pragma once
// Golden pictures: a drawn frame is compared with a committed PNG, pixel by pixel. A pixel differs when
// one of its channels is off by more than `channel_threshold`; the pictures match while no more than
// `max_fraction` of the pixels differ. That absorbs rounding and filtering noise but not an element
// that moved by a few pixels or went missing.
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace by::test {

struct Tolerance {
    int channel_threshold = 48;
    double max_fraction = 0.0005;
};

struct Diff {
    long differing = 0;
    long total = 0;
    bool same_size = true;
    double fraction() const { return total ? static_cast<double>(differing) / total : 1.0; }
};

Diff compare(SDL_Surface* a, SDL_Surface* b, int channel_threshold);
bool within(const Diff& d, const Tolerance& t);

// Compares `actual` with the golden picture `name` under tests/fixtures/render/golden. With
// BY_UPDATE_GOLDEN=1 the golden is written instead. On a mismatch `actual` is kept under
// $TMPDIR/by-golden-failures/ and `message` says where and by how much.
bool matches_golden(SDL_Surface* actual, const std::string& name, std::string& message, Tolerance t = {});

SDL_Surface* load_png(const std::filesystem::path& file);

} // namespace by::test
