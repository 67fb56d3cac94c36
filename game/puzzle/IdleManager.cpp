/*
 * Starts the background sound that Panel_Opener stops with the puzzle.
 */
#include "game/puzzle/IdleManager.h"

#include "game/audio/SoundManager.h"

namespace by::game {

void IdleManager::on_create() {
    SoundManager::PlaySound(SoundManager::Sound::Puzzle_Background_Sound);
}

} // namespace by::game
