/*
 * Describes the hint line as a field named "Hint".
 */
#include "game/puzzle/Puzzle_Hint.h"

#include "platform/core/registry.h"

namespace by::game {

void Puzzle_Hint::describe(Describer<Puzzle_Hint>& d) {
    d.field("Hint", &Puzzle_Hint::Hint);
}

} // namespace by::game
