#pragma once
// Named sounds: every screen asks for a sound by a member of Sound; each playing sound is one scene
// object named after its member (chapter music: "videosound"), so stopping goes by object name.
#include <cstdint>
#include <string>

namespace by::game {

class SoundManager {
public:
    enum class Sound : std::int32_t {
        Activate_New_Building_Sound = 0,
        Activate_New_Chapter_Sound = 1,
        Activate_New_Thropy_Sound = 2,
        Puzzle_Background_Sound = 3,
        Puzzle_Completed_Sound = 4,
        Puzzle_Failed_Sound = 5,
        Turn_Into_Rock_Sound = 6,
        Cloud_Panel_Switch_Sound = 7,
        PufSound = 8,
        BearRoarSound = 9,
        Building_Map_Background_Music = 10,
        UnderOceanSound = 11,
        Yelli_Choke_Sound = 12,
        Chapter_Menu_Panel_Background_Sound = 13,
        Main_Menu_Scene_Background_Sound = 14,
        Mummy_Idle_Sound = 15,
        Chapter_1_Sound = 16,
        Chapter_2_Sound = 17,
        Chapter_3_Sound = 18,
        Chapter_4_Sound = 19,
        Chapter_5_Sound = 20,
        Chapter_6_Sound = 21,
        Chapter_7_Sound = 22,
        Chapter_8_Sound = 23,
        Chapter_9_Sound = 24,
        Chapter_10_Sound = 25,
        Chapter_11_Sound = 26,
    };
    static constexpr int member_count = 27;

    static void PlaySound(Sound sound);
    static void StopSound(Sound sound);
    // Has the member's samples made ahead: a music is decoded in the background as it starts, so a
    // switch that will start one asks for it as it begins and it starts on time; not played within a
    // few seconds, its samples go again. A missing record is said when it plays, not here.
    static void Prepare(Sound sound);
    // Chapter music for the stored chapter counter; one slot, "videosound", whatever the chapter.
    static void PlaySoundUnknown(int chapterIndex);
    static void StopSoundUnknown(const std::string& soundname);

    // The member's name as text, which is also its sound object's name.
    static std::string name_of(Sound sound);
    // The member that plays for a chapter counter.
    static Sound chapter_sound(int chapterIndex);

private:
    static bool Looper(Sound sound);
    static float SetVolume(Sound sound);
    static void play_on_new_object(Sound sound, const std::string& object_name);
    static void stop_object(const std::string& object_name);
};

// Registers the member names with the scene file reader.
void register_sound_names();

} // namespace by::game
