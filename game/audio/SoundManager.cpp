/*
 * Plays and stops sounds through scene objects that are found again by name. A play destroys the
 * object that holds the target name, builds a new AudioSource from the sound's registry record and
 * starts it; a stop finds the object by name, halts its source and destroys it. Chapter music
 * takes the same path under one fixed name, so a new track replaces the last.
 */
#include "game/audio/SoundManager.h"

#include "game/audio/GameAssets.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/trace.h"

#include <array>

namespace by::game {
namespace {

using Sound = SoundManager::Sound;

// Indexed by the enum's value, so the order must match Sound: entry 16 is "Chapter_1_Sound", whose
// value is 16. With too few names the array would still compile and end in null pointers.
constexpr std::array<const char*, SoundManager::member_count> member_names = {
    "Activate_New_Building_Sound",
    "Activate_New_Chapter_Sound",
    "Activate_New_Thropy_Sound",
    "Puzzle_Background_Sound",
    "Puzzle_Completed_Sound",
    "Puzzle_Failed_Sound",
    "Turn_Into_Rock_Sound",
    "Cloud_Panel_Switch_Sound",
    "PufSound",
    "BearRoarSound",
    "Building_Map_Background_Music",
    "UnderOceanSound",
    "Yelli_Choke_Sound",
    "Chapter_Menu_Panel_Background_Sound",
    "Main_Menu_Scene_Background_Sound",
    "Mummy_Idle_Sound",
    "Chapter_1_Sound",
    "Chapter_2_Sound",
    "Chapter_3_Sound",
    "Chapter_4_Sound",
    "Chapter_5_Sound",
    "Chapter_6_Sound",
    "Chapter_7_Sound",
    "Chapter_8_Sound",
    "Chapter_9_Sound",
    "Chapter_10_Sound",
    "Chapter_11_Sound",
};

const char* const chapter_music_object = "videosound";

// May spawn the registry object on first use; null means there is no registry or no record for the
// sound.
const GameAssets::SoundAudioClip* record_of(Sound sound) {
    GameAssets* assets = GameAssets::instance();
    return assets ? assets->find(sound) : nullptr;
}

audio::ClipPtr GetAudioClip(Sound sound) {
    // A record whose clip is empty returns that empty pointer without the error line.
    if (const auto* r = record_of(sound)) return r->audioClip;
    log::error("Sound " + SoundManager::name_of(sound) + "not found! ");
    return nullptr;
}

} // namespace

std::string SoundManager::name_of(Sound sound) {
    // A negative value turns into a huge index, so it too falls back to its number as text.
    const auto i = static_cast<std::size_t>(sound);
    return i < member_names.size() ? member_names[i] : std::to_string(static_cast<int>(sound));
}

SoundManager::Sound SoundManager::chapter_sound(int chapterIndex) {
    // Counter 2 gives 17, Chapter_2_Sound, and 11 gives 26, Chapter_11_Sound; any counter outside
    // 2 to 11 plays Chapter_1_Sound.
    if (chapterIndex >= 2 && chapterIndex <= 11) return static_cast<Sound>(chapterIndex + 15);
    return Sound::Chapter_1_Sound;
}

bool SoundManager::Looper(Sound sound) {
    if (const auto* r = record_of(sound)) return r->isLoop;
    log::debug("This Sound" + name_of(sound) + "is looping.");
    return false;
}

// Only reads the record's volume; the caller applies it to the source.
float SoundManager::SetVolume(Sound sound) {
    if (const auto* r = record_of(sound)) return r->volume;
    return 1.0f;
}

void SoundManager::play_on_new_object(Sound sound, const std::string& object_name) {
    // Must run before the new object takes the name, or the search could find the new one.
    if (SceneObject* old = engine().find(object_name)) engine().destroy(old);
    SceneObject* o = engine().create_object("Sound");
    auto* source = o->add<audio::AudioSource>();
    if (Looper(sound)) source->set_loop(true);
    source->set_volume(SetVolume(sound));
    o->name = object_name;
    source->set_clip(GetAudioClip(sound));
    trace::emit("sound", {{"op", "play"}, {"name", name_of(sound)}, {"object", object_name}});
    source->play();
}

void SoundManager::stop_object(const std::string& object_name) {
    SceneObject* o = engine().find(object_name);
    if (!o) return;
    auto* source = o->get<audio::AudioSource>();
    if (!source) return;
    // Silences the source at once, since the destroyed object stays until the frame ends.
    source->stop();
    // A second stop in the frame of the first finds the same object until the frame ends; it has no
    // further effect, so it leaves no second trace line.
    if (!o->marked_for_destruction())
        trace::emit("sound", {{"op", "stop"}, {"name", object_name}, {"object", object_name}});
    engine().destroy(o);
}

void SoundManager::PlaySound(Sound sound) {
    play_on_new_object(sound, name_of(sound));
}

void SoundManager::Prepare(Sound sound) {
    if (const auto* r = record_of(sound)) audio::prepare(r->audioClip);
}

void SoundManager::StopSound(Sound sound) {
    stop_object(name_of(sound));
}

void SoundManager::PlaySoundUnknown(int chapterIndex) {
    play_on_new_object(chapter_sound(chapterIndex), chapter_music_object);
}

void SoundManager::StopSoundUnknown(const std::string& soundname) {
    stop_object(soundname);
}

void register_sound_names() {
    std::vector<std::pair<std::string, Sound>> members;
    for (std::size_t i = 0; i < member_names.size(); ++i)
        members.emplace_back(member_names[i], static_cast<Sound>(i));
    EnumNames::add<Sound>(std::move(members));
}

} // namespace by::game
