#pragma once
// The one line a failed attempt shows under "Oh no!": what this puzzle's way out is, in the words of
// its own template, so the fail panel never sends the player after pins a puzzle does not have.
#include "platform/core/engine.h"

#include <string>

namespace by::game {

class Puzzle_Hint : public Component {
public:
    std::string Hint;

    static void describe(Describer<Puzzle_Hint>& d);
};

} // namespace by::game
