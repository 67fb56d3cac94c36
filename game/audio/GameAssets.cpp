/*
 * Serves sound records from one spawned object, held by a static handle that is tested before each
 * use.
 */
#include "game/audio/GameAssets.h"

#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"

namespace by::game {

Handle<GameAssets> GameAssets::_instance;

GameAssets* GameAssets::instance() {
    if (!_instance) {
        // When the spawn fails the handle stays empty: the caller gets null and the next call
        // tries again.
        if (SceneObject* copy = engine().spawn("GameAssets")) _instance = copy->get<GameAssets>();
    }
    return _instance.get();
}

const GameAssets::SoundAudioClip* GameAssets::find(SoundManager::Sound sound) const {
    // With duplicate records the earliest in the array wins.
    for (const auto& r : soundAudioClipArray)
        if (r.sound == sound) return &r;
    return nullptr;
}

void GameAssets::on_enable() {
    // Asks for keep_alive once per copy, however often it is enabled.
    if (kept_) return;
    kept_ = true;
    engine().keep_alive(&object());
}

void GameAssets::SoundAudioClip::describe(RecordDescriber<SoundAudioClip>& d) {
    d.field("sound", &SoundAudioClip::sound)
        .field("audioClip", &SoundAudioClip::audioClip)
        .field("isLoop", &SoundAudioClip::isLoop)
        .field("volume", &SoundAudioClip::volume);
}

void GameAssets::describe(Describer<GameAssets>& d) {
    d.field("soundAudioClipArray", &GameAssets::soundAudioClipArray);
}

} // namespace by::game
