#pragma once
// The trophy claim that ends a completed video chapter, run on the sequencer's component. Until the
// trophy room's own claim (its AchieveTropy) is there, this does what callers rely on: 1.5 s later the
// main canvas takes presses again and, while trophies remain, the trophy room is shown.
#include "core/routine.h"

namespace by::game {

Routine trophy_claim();

} // namespace by::game
