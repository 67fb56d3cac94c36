#pragma once
// One pipe piece: shown at a random quarter turn, turned a quarter by each tap, placed while it sits at
// one of its correct angles.
#include "platform/core/engine.h"

#include <array>
#include <vector>

namespace by::game {

class PipeHandler : public Component {
public:
    // Whole degrees, as the wrapped angle reads: 0, 90, 180 or -90 (never 270).
    std::vector<float> correctRotation;
    bool isPlaced = false;

    static constexpr double turn_seconds = 0.5;

    // Degrees into the range above -180 up to 180.
    static float WrapAngle(float angle);
    void CheckPlace();

    void on_start() override;
    void on_press() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<PipeHandler>& d);

private:
    // The angle as the piece compares it: wrapped, then truncated towards zero.
    int whole_angle() const;
    bool is_correct(int n, std::size_t entry) const;

    bool isReached = false;
    std::array<float, 4> rotations{0, 90, 180, 270};
    int PossibleRots = 1;
};

} // namespace by::game
