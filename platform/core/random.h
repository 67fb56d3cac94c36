#pragma once
// One seedable generator for every random draw, so a seed reproduces a run.
#include <cstdint>
#include <random>

namespace by {

class Random {
public:
    void seed(std::uint64_t s) { engine_.seed(s); }
    // [lo, hi); hi <= lo gives lo.
    int range(int lo, int hi);
    // [lo, hi], both ends included.
    float range(float lo, float hi);
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_{0};
};

Random& random();

} // namespace by
