#include "platform/core/random.h"

namespace by {

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Plain modulo reduction of a 64-bit draw: the bias is negligible and the result portable.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<std::int64_t>(engine_() % span));
}

float Random::range(float lo, float hi) {
    // 24 random bits over [0, 1] with both ends reachable.
    const double u = static_cast<double>(engine_() >> 40) / static_cast<double>((1u << 24) - 1);
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

Random& random() {
    static Random instance;
    return instance;
}

} // namespace by
