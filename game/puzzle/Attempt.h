#pragma once
// One attempt at a puzzle: from the moment a puzzle is shown until the next one is. Several pieces
// can report the same outcome (a finish zone, then the characters meeting), so the level advance and
// the complete sequence remember here that they already ran. Kept in memory only: a retry reloads the
// game scene, and the puzzle shown then starts a new attempt.
namespace by::game::attempt {

// A puzzle is shown: forget everything the last attempt did.
void begin();
// Counts attempts since the program started; an opener compares it with the one it completed.
long long number();
bool advanced();
void mark_advanced();

} // namespace by::game::attempt
