#pragma once
// Input state shared by the latch and the press delivery.
#include "platform/input/input.h"

#include <set>

namespace by::input::detail {

struct Edge {
    bool down;
    Vec2 at;
};

// The pointer edges of the latched frame, in the order they happened.
const std::vector<Edge>& pointer_edges();

} // namespace by::input::detail
