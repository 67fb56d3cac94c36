// The settings panel's switches and the camera pin, in the game scene as a player opens and presses them.
#include "ads_test_util.h"

#include "game/flow/Orv_GameHandler.h"
#include "game/settings/Camera_Settings.h"
#include "game/settings/UI_Manager.h"

#include "platform/audio/audio.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

const std::string frame = "/MainSceneCanvas/SettingsPanel/Frame/";

bool shows_on(World& w, const std::string& sw) {
    const bool on = w.at(frame + sw + "/OnImage").active_self();
    EXPECT_NE(on, w.at(frame + sw + "/OffImage").active_self()) << sw << ": one picture at a time";
    return on;
}

int writes_of(const World& w, const std::string& key) {
    int n = 0;
    for (auto& e : w.events("set"))
        n += e["key"] == key;
    return n;
}

void open_settings(World& w) {
    tap(w, "/MainSceneCanvas/SettingsButton");
    ASSERT_TRUE(w.at("/MainSceneCanvas/SettingsPanel").active_in_scene());
}

// Opening the settings shows what is stored and changes nothing; only the exact text "On" is on.
TEST(Switches, OpeningTheSettingsShowsTheStoredStateAndWritesNothing) {
    struct Case {
        const char* stored; // nullptr: missing
        bool on;
    };
    for (const Case& c : {Case{"On", true}, Case{"Off", false}, Case{"on", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        AdWorld w;
        w.open_game();
        auto& store = by::store::current();
        for (const char* key : {"Sound_State", "Vibration_State"})
            c.stored ? store.set_string(key, c.stored) : store.delete_key(key);
        w.clear();
        open_settings(w);
        EXPECT_EQ(shows_on(w, "SoundSwitch"), c.on);
        EXPECT_EQ(shows_on(w, "VibrationSwitch"), c.on);
        EXPECT_EQ(audio::volume(), c.on ? 1.0f : 0.0f);
        EXPECT_EQ(writes_of(w, "Sound_State") + writes_of(w, "Vibration_State"), 0);
        // The settings control's own tap, and no click of a switch.
        const auto sounds = w.events("audio");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0]["clip"], "Sounds/click");
    }
}

// Each press toggles once; turning on is audible and clicks after the volume is back.
TEST(Switches, PressesToggleAndTheClickComesWithOnAfterTheVolume) {
    AdWorld w;
    w.open_game();
    open_settings(w);
    auto& store = by::store::current();
    struct Step {
        const char* sw;
        const char* key;
        const char* stored;
        float volume;
    };
    const Step steps[] = {
        {"SoundSwitch", "Sound_State", "Off", 0.0f},
        {"SoundSwitch", "Sound_State", "On", 1.0f},
        {"VibrationSwitch", "Vibration_State", "Off", 1.0f},
        {"VibrationSwitch", "Vibration_State", "On", 1.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.sw) + " to " + s.stored);
        w.clear();
        tap(w, frame + s.sw);
        EXPECT_EQ(store.get_string(s.key), s.stored);
        EXPECT_EQ(writes_of(w, s.key), 1);
        EXPECT_EQ(shows_on(w, s.sw), std::string(s.stored) == "On");
        EXPECT_EQ(audio::volume(), s.volume);
        const auto clicks = w.events("audio");
        if (std::string(s.stored) == "On") {
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks[0]["op"], "one_shot");
            // The volume event comes before the click in the trace: the click is heard.
            int volume_at = -1, click_at = -1, i = 0;
            for (auto& e : w.all_events()) {
                if (e["ev"] == "volume") volume_at = i;
                if (e["ev"] == "audio") click_at = i;
                ++i;
            }
            if (std::string(s.sw) == "SoundSwitch") {
                EXPECT_LT(volume_at, click_at);
            }
        } else {
            EXPECT_TRUE(clicks.empty());
        }
    }
}

// A relaunch keeps the player's choice: both off stay off, and off is silent from the first frame.
TEST(Switches, ARelaunchKeepsBothOffAndSilent) {
    AdWorld w;
    w.open_game();
    open_settings(w);
    tap(w, frame + "SoundSwitch");
    tap(w, frame + "VibrationSwitch");
    ASSERT_EQ(audio::volume(), 0.0f);
    game::Orv_GameHandler::get()->RestartGame();
    w.frames(3);
    EXPECT_EQ(by::store::current().get_string("Sound_State"), "Off");
    EXPECT_EQ(by::store::current().get_string("Vibration_State"), "Off");
    EXPECT_EQ(audio::volume(), 0.0f);
    open_settings(w);
    EXPECT_FALSE(shows_on(w, "SoundSwitch"));
    EXPECT_FALSE(shows_on(w, "VibrationSwitch"));
}

// A switch of another name is inert; one without an audio source two levels up says so once and still
// toggles, silently.
TEST(Switches, AnUnknownNameIsInertAndAMissingSourceIsOneLine) {
    AdWorld w;
    w.open_game();
    auto make = [&](const std::string& name) {
        SceneObject* top = w.engine().create_object("Top" + name);
        SceneObject* mid = w.engine().create_object("Mid", top);
        SceneObject* sw = w.engine().create_object("Switch", mid);
        auto* ui = sw->add<game::UI_Manager>();
        ui->UI_Name = name;
        return ui;
    };
    game::UI_Manager* music = make("Music");
    game::UI_Manager* sound = make("Sound");
    w.clear();
    w.frames(1);
    EXPECT_EQ(log_lines(w).size(), 1u);
    music->ApplySoundAndVibrationSettings();
    EXPECT_EQ(w.events("set").size(), 0u);
    sound->ApplySoundAndVibrationSettings(); // stored "On" at the handler's creation
    EXPECT_EQ(by::store::current().get_string("Sound_State"), "Off");
    EXPECT_TRUE(w.events("audio").empty());
    EXPECT_EQ(log_lines(w).size(), 1u);
}

TEST(CameraSettings, TheZoomIsPutBackEveryFrame) {
    using game::Camera_Settings;
    AdWorld w;
    w.open_game();
    SceneObject& main = w.at("/MainCamera");
    auto* pinned = main.get<render::Camera>();
    ASSERT_NE(main.get<Camera_Settings>(), nullptr) << "the puzzle camera carries the pin";
    pinned->orthographic_size = 9;
    w.frames(1);
    EXPECT_EQ(pinned->orthographic_size, 6.0f);

    SceneObject* o = w.engine().create_object("PerspectiveCamera");
    auto* camera = o->add<render::Camera>();
    camera->orthographic = false;
    camera->field_of_view = 60;
    o->add<Camera_Settings>()->Camera_DropDown = Camera_Settings::Camera_Type::Perspective;
    w.frames(1);
    EXPECT_FLOAT_EQ(camera->field_of_view, 35.9544f);
    EXPECT_EQ(camera->orthographic_size, 5.0f) << "the other zoom is left alone";
    camera->field_of_view = 20;
    w.frames(1);
    EXPECT_FLOAT_EQ(camera->field_of_view, 35.9544f);
}

} // namespace
} // namespace by::test
