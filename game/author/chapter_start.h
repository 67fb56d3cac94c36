#pragma once
// `--chapter N`: the game started in chapter N (1 to 22, in "GeneralLevel" order: puzzle 1, video
// chapter 1, puzzle 2, ...) with the progress a player has on reaching it.
#include <string>

namespace by::author {

// Clears the open store and writes the progress of a player who has finished chapters 1 to N - 1 and
// is about to start chapter N. Returns the scene to start in.
std::string write_chapter_progress(int chapter);
// What the Play button does, once the game scene has started: the handler switches to the chapter.
void enter_chapter();

} // namespace by::author
