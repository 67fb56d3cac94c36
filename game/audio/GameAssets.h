#pragma once
// The sound registry: one record per named sound, authored in the "GameAssets" template. The copy that
// the first lookup spawns serves the whole run.
#include "game/audio/SoundManager.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

#include <vector>

namespace by::game {

class GameAssets : public Component {
public:
    struct SoundAudioClip {
        SoundManager::Sound sound = SoundManager::Sound::Activate_New_Building_Sound;
        by::audio::ClipPtr audioClip;
        bool isLoop = false;
        float volume = 1;

        static void describe(RecordDescriber<SoundAudioClip>& d);
    };

    static Handle<GameAssets> _instance;
    // Spawns the registry template on first use (or after its copy is gone).
    static GameAssets* instance();

    std::vector<SoundAudioClip> soundAudioClipArray;

    // The first record for `sound`, or none.
    const SoundAudioClip* find(SoundManager::Sound sound) const;

    void on_enable() override;
    static void describe(Describer<GameAssets>& d);

private:
    bool kept_ = false;
};

} // namespace by::game
