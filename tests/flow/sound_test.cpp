// Named sounds: one scene object per playing member, looked up in the registry of clip records.
#include "world.h"

#include "game/audio/GameAssets.h"
#include "game/audio/SoundManager.h"

#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace by::test {
namespace {

namespace fs = std::filesystem;
using game::GameAssets;
using game::SoundManager;
using Sound = SoundManager::Sound;

// The sound fixture with two real clips beside it: "Sounds/long" (16 s) and "Sounds/short" (0.6 s).
fs::path sound_content() {
    // The process id keeps test processes running side by side out of each other's folder. A
    // folder left under the same id has to go first, because copying onto an existing file without
    // an overwrite option throws.
    const fs::path dir = fs::temp_directory_path() / ("by-flow-sounds-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(fs::path(BY_FLOW_FIXTURES) / "sound", dir, fs::copy_options::recursive);
    fs::create_directories(dir / "Sounds");
    fs::copy_file(fs::path(BY_CONTENT) / "Sounds/Main_Menu_Scene_Background_Sound.ogg",
                  dir / "Sounds/long.ogg");
    fs::copy_file(fs::path(BY_CONTENT) / "Sounds/PufSound.ogg", dir / "Sounds/short.ogg");
    return dir;
}

// The content folder is built once for the suite and shared by its tests, while each test gets a
// new World over it. That world is destroyed with the fixture object, so it is gone before
// TearDownTestSuite removes the folder.
class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { content_ = sound_content(); }
    static void TearDownTestSuite() { fs::remove_all(content_); }
    void SetUp() override {
        world_ = std::make_unique<World>(content_);
        world_->start("Sounds");
        // Events caught during the start and this frame stay in the world's list, so a test that
        // counts events or expects none calls clear() first.
        world_->frames(1);
    }
    World& w() { return *world_; }
    // Returns every match and not just the first, so a test can tell none, one and duplicates
    // apart. Objects in the kept-alive scene are visited too. The pointers hold only until a later
    // frame destroys the objects.
    std::vector<SceneObject*> named(const std::string& name) {
        std::vector<SceneObject*> out;
        w().engine().visit_all([&](SceneObject& o) {
            if (o.name == name) out.push_back(&o);
        });
        return out;
    }
    // Throws unless exactly one object bears the name, so each call also checks that a replaced
    // sound has left no second object behind.
    audio::AudioSource& source_of(const std::string& name) {
        auto list = named(name);
        if (list.size() != 1)
            throw std::runtime_error(std::to_string(list.size()) + " objects named " + name);
        return *list[0]->get<audio::AudioSource>();
    }
    static fs::path content_;
    std::unique_ptr<World> world_;
};
fs::path Sounds::content_;

TEST_F(Sounds, PlayingAMemberAgainRestartsIt) {
    SoundManager::PlaySound(Sound::Main_Menu_Scene_Background_Sound);
    w().seconds(1);
    EXPECT_NEAR(source_of("Main_Menu_Scene_Background_Sound").time(), 1.0, 0.05);
    // Forgets the first play, so the destroy and play events found below can only come from the
    // second one.
    w().clear();
    SoundManager::PlaySound(Sound::Main_Menu_Scene_Background_Sound);
    // One frame puts the new source at about 0.017 s, while the old one would now stand near 1.017
    // s. The 0.05 limit below tells a restart from a sound that simply went on.
    w().frames(1);
    audio::AudioSource& now = source_of("Main_Menu_Scene_Background_Sound");
    EXPECT_TRUE(now.is_playing());
    EXPECT_LT(now.time(), 0.05);
    EXPECT_TRUE(w().has("destroy", {{"path", "/Main_Menu_Scene_Background_Sound"}}));
    EXPECT_TRUE(w().has("sound", {{"op", "play"},
                                  {"name", "Main_Menu_Scene_Background_Sound"},
                                  {"object", "Main_Menu_Scene_Background_Sound"}}));
    EXPECT_EQ(now.object().parent(), nullptr) << "sound objects sit at the root of the scene";
}

// The object is called "videosound" for every chapter, so each pass replaces the music of the pass
// before. Chapters 0, 12 and -4 fall back to Chapter_1_Sound, while 11 has a member and a clip of
// its own.
TEST_F(Sounds, ChapterMusicTakesTheOneSlotWhateverTheChapter) {
    struct Case {
        int chapter;
        const char* member;
        const char* clip;
    };
    for (const Case& c :
         {Case{0, "Chapter_1_Sound", "Sounds/long"}, Case{1, "Chapter_1_Sound", "Sounds/long"},
          Case{11, "Chapter_11_Sound", "Sounds/short"}, Case{12, "Chapter_1_Sound", "Sounds/long"},
          Case{-4, "Chapter_1_Sound", "Sounds/long"}}) {
        SCOPED_TRACE(c.chapter);
        w().clear();
        SoundManager::PlaySoundUnknown(c.chapter);
        w().frames(1);
        EXPECT_TRUE(w().has("sound", {{"op", "play"}, {"name", c.member}, {"object", "videosound"}}));
        audio::AudioSource& music = source_of("videosound");
        // Stops the test here when there is no clip, since the next line reads through it.
        ASSERT_TRUE(music.clip);
        EXPECT_EQ(music.clip->resource(), c.clip);
        EXPECT_TRUE(music.loop);
    }
    SoundManager::StopSoundUnknown("videosound");
    w().frames(1);
    EXPECT_TRUE(named("videosound").empty());
    // The mapping is also asked directly for 2 and 10, which the played cases leave out.
    EXPECT_EQ(SoundManager::chapter_sound(2), Sound::Chapter_2_Sound);
    EXPECT_EQ(SoundManager::chapter_sound(10), Sound::Chapter_10_Sound);
}

// The expected clip, loop flag and volume of 0.4 are those of the first record. All three are
// checked, so a mix of the two records would fail as well.
TEST_F(Sounds, OfTwoRecordsForOneMemberTheFirstWins) {
    SoundManager::PlaySound(Sound::Puzzle_Background_Sound);
    audio::AudioSource& s = source_of("Puzzle_Background_Sound");
    ASSERT_TRUE(s.clip);
    EXPECT_EQ(s.clip->resource(), "Sounds/long");
    EXPECT_TRUE(s.loop);
    EXPECT_FLOAT_EQ(s.volume, 0.4f);
}

// A missing record still leaves an object with a source on it: no clip, no loop, volume 1 and not
// playing. The log texts are compared character by character, spacing included.
TEST_F(Sounds, AMemberWithoutARecordLogsTwoLinesAndPlaysNothing) {
    w().clear();
    SoundManager::PlaySound(Sound::Puzzle_Failed_Sound);
    const auto logs = w().events("log");
    // The count must hold before the entries are read by index.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]["level"], "debug");
    EXPECT_EQ(logs[0]["text"], "This SoundPuzzle_Failed_Soundis looping.");
    EXPECT_EQ(logs[1]["level"], "error");
    EXPECT_EQ(logs[1]["text"], "Sound Puzzle_Failed_Soundnot found! ");
    audio::AudioSource& s = source_of("Puzzle_Failed_Sound");
    EXPECT_FALSE(s.clip);
    EXPECT_FALSE(s.loop);
    EXPECT_FLOAT_EQ(s.volume, 1.0f);
    EXPECT_FALSE(s.is_playing());
}

// Asking for a sound ahead plays nothing and says nothing: a missing record is said when it plays.
TEST_F(Sounds, PreparingAMemberMakesNoObjectAndNoLine) {
    w().clear();
    SoundManager::Prepare(Sound::Main_Menu_Scene_Background_Sound);
    SoundManager::Prepare(Sound::Puzzle_Failed_Sound);
    EXPECT_TRUE(w().events("log").empty());
    EXPECT_TRUE(w().events("sound").empty());
    // Three kinds of event are checked apart, so a failure shows whether the call logged, played
    // or touched the audio.
    EXPECT_TRUE(w().events("audio").empty());
    EXPECT_TRUE(named("Main_Menu_Scene_Background_Sound").empty());
    SoundManager::PlaySound(Sound::Puzzle_Failed_Sound);
    EXPECT_EQ(w().events("log").size(), 2u);
}

// Stopping a sound that has no object must leave no event of any kind, which is why the whole list
// is checked and not just the log.
TEST_F(Sounds, StoppingGoesByObjectNameAndIgnoresWhatIsNotASound) {
    w().clear();
    SoundManager::StopSound(Sound::BearRoarSound);
    SoundManager::StopSoundUnknown("videosound");
    EXPECT_TRUE(w().all_events().empty());

    // A finished one-shot keeps its silent object until it is stopped.
    SoundManager::PlaySound(Sound::PufSound);
    // These 90 frames outlast the clip, so the source has stopped by itself while its object is
    // still found.
    w().seconds(1.5);
    ASSERT_EQ(named("PufSound").size(), 1u);
    EXPECT_FALSE(source_of("PufSound").is_playing());
    SoundManager::StopSound(Sound::PufSound);
    w().frames(1);
    EXPECT_TRUE(named("PufSound").empty());

    // Level content that happens to bear a member's name stays when it has no audio source.
    w().engine().create_object("UnderOceanSound");
    SoundManager::StopSound(Sound::UnderOceanSound);
    w().frames(1);
    EXPECT_EQ(named("UnderOceanSound").size(), 1u);
}

// The first sound played brings the registry into being. Its address is kept across the scene
// load, so the comparison afterwards shows that the same object survived and not an equal new one.
TEST_F(Sounds, TheRegistryIsSpawnedOnceAndOutlivesSceneLoads) {
    SoundManager::PlaySound(Sound::Main_Menu_Scene_Background_Sound);
    GameAssets* registry = GameAssets::_instance.get();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->object().name, "GameAssets(Clone)");
    w().engine().load_scene("Other");
    w().frames(2);
    EXPECT_EQ(GameAssets::_instance.get(), registry);
    EXPECT_EQ(registry->object().scene(), &w().engine().kept_alive_scene());
    EXPECT_TRUE(named("Main_Menu_Scene_Background_Sound").empty()) << "sound objects go with their scene";
    // Drops the events so far, among them those of the first play, so a spawn seen after the next
    // sound would mean a second registry.
    w().clear();
    SoundManager::PlaySound(Sound::PufSound);
    EXPECT_TRUE(w().events("spawn").empty());
    EXPECT_EQ(named("GameAssets(Clone)").size(), 1u);
}

// Runs on the real content, not on the fixture folder, and asks the registry for each member
// without playing anything.
TEST(GameSounds, TheRegistryHasAClipForEveryMemberAndLoopsTheMusic) {
    World w;
    w.start("Splash");
    GameAssets* registry = GameAssets::instance();
    ASSERT_NE(registry, nullptr);
    // Members before Chapter_1_Sound that are expected to loop have to be listed here; a new
    // looping one fails the test until it is added.
    const std::vector<Sound> stopped_by_callers = {Sound::Puzzle_Background_Sound,
                                                   Sound::BearRoarSound,
                                                   Sound::Building_Map_Background_Music,
                                                   Sound::UnderOceanSound,
                                                   Sound::Yelli_Choke_Sound,
                                                   Sound::Chapter_Menu_Panel_Background_Sound,
                                                   Sound::Main_Menu_Scene_Background_Sound,
                                                   Sound::Mummy_Idle_Sound};
    // Walks the enum by number, so it relies on the members running from 0 to member_count - 1
    // without gaps.
    for (int i = 0; i < SoundManager::member_count; ++i) {
        const Sound s = static_cast<Sound>(i);
        SCOPED_TRACE(SoundManager::name_of(s));
        const auto* r = registry->find(s);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->audioClip);
        EXPECT_GT(r->audioClip->length(), 0);
        // Everything from Chapter_1_Sound upward counts as music by its position in the enum. A
        // one-shot member added after it would be expected to loop.
        const bool music =
            i >= static_cast<int>(Sound::Chapter_1_Sound) ||
            std::find(stopped_by_callers.begin(), stopped_by_callers.end(), s) != stopped_by_callers.end();
        // Equality checks both directions: music that does not loop fails, and so does a one-shot
        // that does.
        EXPECT_EQ(r->isLoop, music);
        EXPECT_GT(r->volume, 0);
        EXPECT_LE(r->volume, 1);
    }
    EXPECT_TRUE(w.events("log").empty());
}

} // namespace
} // namespace by::test
