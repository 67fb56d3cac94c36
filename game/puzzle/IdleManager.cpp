#include "puzzle/IdleManager.h"

#include "audio/SoundManager.h"

namespace by::game {

void IdleManager::on_create() {
    SoundManager::PlaySound(SoundManager::Sound::Puzzle_Background_Sound);
}

} // namespace by::game
