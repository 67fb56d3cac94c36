#pragma once
// Playing a video chapter in the real game scene as a player does: the keys that lead to it, Play,
// and taps on the answer panel.
#include "world.h"

#include "game/video/Video_Generator.h"

#include <string>

namespace by::test {

constexpr const char* panel = "/MainSceneCanvas/PanelChoice(Clone)";

// Opens the game scene with the store leading to video chapter `chapter` and presses Play.
game::Video_Generator& play_chapter(World& w, int chapter);
// Runs until the stage's answer panel takes presses, then taps answer 'A' or 'B'.
void answer(World& w, char which);
// Runs until the sequencer leaves `state` (at most `limit` seconds); false when it never did.
bool run_past(World& w, game::Video_Generator::MyEnum state, double limit = 10);
// Game time of the `video` play event of `clip`, or -1; `nth` counts from 0.
double played_at(World& w, const std::string& clip, int nth = 0);
int plays_of(World& w, const std::string& clip);

} // namespace by::test
