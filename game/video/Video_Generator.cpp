/*
 * Runs a stage as a state machine on myDropDown, stepped by on_physics_step. The scene names
 * gameObject1 to gameObject4 stand for the intro, loop, right and wrong clips, and a state starts
 * its clip when the name is absent, so destroying a player is how a clip is made to start afresh.
 * Set_Correct, Set_Wrong and Set_Video_State choose the state and the next step acts on it. A
 * right answer ends in Set_Stage_Correct, which returns to Intro or completes the chapter; a wrong
 * one ends in fail_chapter, which parks the machine in Empty.
 */
#include "game/video/Video_Generator.h"

#include "game/audio/SoundManager.h"
#include "game/maps/Orv_TrophyManager.h"
#include "game/screens/CloudManager.h"
#include "game/screens/GameScreens.h"
#include "game/screens/PanelVideoHandler.h"
#include "game/screens/app_settings.h"
#include "game/video/ChoiceManager.h"
#include "game/video/GameManagerSingleton.h"
#include "game/video/Object_Manager.h"
#include "game/video/stage_ads.h"

#include "platform/core/registry.h"
#include "platform/render/renderer.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"
#include "platform/video/video_player.h"

#include <cmath>

namespace by::game {
namespace {

// The Loop state looks the choice panel up by this name; a spawned panel under another name would
// count as missing and be spawned again.
constexpr const char* panel_name = "PanelChoice(Clone)";

GameManagerSingleton* gm() {
    return GameManagerSingleton::Instance();
}

} // namespace

// With "Level" 4 and "Stage" 2, the suffix "_loop" gives "Videos/4_2_loop". The store is read at
// each call, so a change to either key shows in the next clip started.
std::string Video_Generator::clip_path(const std::string& suffix) {
    auto& store = by::store::current();
    std::string path = "Videos/";
    path += std::to_string(store.get_int("Level"));
    path += "_";
    path += std::to_string(store.get_int("Stage"));
    path += suffix;
    return path;
}

// ---- Start and steps ------------------------------------------------------------------------------------

void Video_Generator::on_start() {
    app::set_run_in_background(true);
    app::set_windowed();
    app::set_screen_never_sleeps();
    if (GameScreens* h = GameScreens::get()) h->TopBar->set_active(true);
    Manamagements = engine().find("Manamagements");
    auto& store = by::store::current();
    const Store::Batch together(store);
    // A level of 0 or below would ask for clips such as Videos/0_1_intro; levels count from 1.
    if (store.get_int("Level") <= 0) store.set_int("Level", 1);
    destroy_named("gameObject3");
    destroy_named("gameObject4");
    // A chapter left halfway starts over from its first stage.
    store.set_int("Stage", 1);
}

void Video_Generator::on_physics_step() {
    GameScreens* h = GameScreens::get();
    // While ContinueVideo is set the whole step rests, the stall watch included.
    if (h && h->ContinueVideo) return;
    if (Current_Player && !isVideoGameFinished) TimeCounter();

    switch (myDropDown) {
    case MyEnum::Intro:
        // The previous answer step destroyed gameObject1, so a return to Intro finds none and
        // starts the new stage's clip. The answer's own player stays until the loop starts, and
        // Loop takes over once 1.0 s or less of the intro is left.
        if (!engine().find("gameObject1")) {
            destroy_named("gameObject2");
            isVideoGameFinished = false;
            if (gm()) gm()->Set_Correct(true);
            start_clip("gameObject1", "_intro", true, false);
        }
        // A clip that cannot play counts as played, or the player would wait on it for good.
        if (!current_has_clip() || remaining() <= 1.0) myDropDown = MyEnum::Loop;
        break;
    case MyEnum::Loop:
        if (!engine().find("gameObject2")) {
            destroy_named("gameObject3");
            destroy_named("gameObject4");
            start_clip("gameObject2", "_loop", false, true);
        }
        if (!engine().find(panel_name)) Choices_Spawn();
        break;
    case MyEnum::Select_True:
    case MyEnum::Select_False: {
        const bool right = myDropDown == MyEnum::Select_True;
        const std::string name = right ? "gameObject3" : "gameObject4";
        if (!engine().find(name)) {
            // Taking the intro's player away here is what lets the next Intro state start a new
            // one.
            destroy_named("gameObject1");
            // The loop ends after its current pass instead of starting another under the answer.
            if (Current_Player) Current_Player->set_looping(false);
            start_clip(name, right ? "_correct" : "_wrong", false, false);
            // The last stage's right answer ends the chapter: its panel is made while the clip plays.
            if (right && h && by::store::current().get_int("Stage") >= 3)
                by::render::prefetch(*h->VideoCompletedPanel);
        }
        // A missing answer clip ends at once: the stage goes on as after the clip.
        const double left = current_has_clip() ? remaining() : 0;
        // With 3 s left nothing happens, from 2.0 s down DelaySelect is called at each step, and
        // from 0.5 s the outcome is settled. The outcome leaves this state, except at the
        // chapter's end, where Object_Manager::on_frame sets Empty.
        if (left <= 0.5) {
            if (right) {
                Set_Stage_Correct();
                Choices_Destroy();
            } else {
                fail_chapter();
            }
        } else if (left <= 2.0) {
            delay_select();
        }
        break;
    }
    case MyEnum::Empty:
        break;
    }
}

// The player is made current before PlayVideo, which acts on Current_Player alone. Its handle also
// goes into Videos, from which complete_chapter clears the chapter's players.
void Video_Generator::start_clip(const std::string& name, const std::string& suffix, bool intro, bool loop) {
    SceneObject* o = engine().create_object(name, &object());
    Videos.emplace_back(o);
    auto* player = o->add<video::VideoPlayer>();
    player->set_playback_speed(1.25f);
    player->set_direct_audio_volume(0, 0.6f);
    player->set_wait_for_first_frame(false);
    player->set_skip_on_drop(true);
    // The clip covers this camera's view, behind the user interface.
    player->set_target_camera(Handle<SceneObject>(&object()));
    if (intro) player->set_target_camera_alpha(0.99f);
    player->set_looping(loop);
    Current_Player = player;
    PlayVideo(clip_path(suffix));
}

bool Video_Generator::current_has_clip() const {
    return Current_Player && Current_Player->clip;
}

// Needs a current player, so callers ask current_has_clip first.
double Video_Generator::remaining() const {
    return Current_Player->length() - Current_Player->time();
}

void Video_Generator::delay_select() {
    if (SceneObject* panel = engine().find(panel_name))
        if (auto* choices = panel->get<ChoiceManager>()) choices->DelaySelect();
}

// ---- Operations -----------------------------------------------------------------------------------------

void Video_Generator::PlayVideo(const std::string& videoName) {
    if (!Current_Player) return;
    Current_Player->set_clip(videoName);
    Current_Player->play();
}

// A missing screen, manager or template ends the call quietly, and the Loop state asks again at
// its next step.
void Video_Generator::Choices_Spawn() {
    GameScreens* h = GameScreens::get();
    if (!h || !Manamagements) return;
    auto* outcome = Manamagements->get<Object_Manager>();
    if (!outcome || outcome->Choices_Panel.empty()) return;
    // Once a spawn has failed this flag stays set, so this component asks for no more panels.
    if (panel_unavailable_) return;
    SceneObject* panel = engine().spawn(outcome->Choices_Panel, h->MainSceneCanvas.get());
    // The spawn said why once; asking every step would only repeat it.
    panel_unavailable_ = panel == nullptr;
    if (!h->HintButton->active_self()) h->HintButton->set_active(true);
    if (panel) panel->set_sibling_index(2);
}

void Video_Generator::Choices_Destroy() {
    destroy_named(panel_name);
}

void Video_Generator::Set_Stage_Correct() {
    // From 9 on, the chapter has been counted: the index moves on but "Stage", "Level" and the
    // adverts are left alone, so a repeated call cannot complete the chapter twice.
    if (GameManagerSingleton::StageIndex >= 9) {
        GameManagerSingleton::StageIndex = add_saturated(GameManagerSingleton::StageIndex, 2);
        return;
    }
    GameManagerSingleton::StageIndex = add_saturated(GameManagerSingleton::StageIndex, 1);
    auto& store = by::store::current();
    // The stage's answer and, after the last stage, the whole chapter's keys in one commit.
    const Store::Batch together(store);
    const int stage = store.get_int("Stage");
    if (stage < 3) {
        if (gm()) gm()->Set_Correct(true);
        // The call is delayed by half a second, and whether an advert is ready is asked when it
        // runs, not here.
        call_later("ShowStageAds", 0.5);
        store.set_int("Stage", add_saturated(stage, 1));
        myDropDown = MyEnum::Intro;
    } else {
        complete_chapter();
    }
    if (store.get_int("Level") <= 0) store.set_int("Level", 1);
}

// Runs inside the caller's Batch, so these writes join its commit: "Level" 4 at "Stage" 3 becomes
// "Level" 5 at "Stage" 1. The state is left as it is; Object_Manager::on_frame sets Empty when it
// shows the complete panel.
void Video_Generator::complete_chapter() {
    auto& store = by::store::current();
    store.set_int("Stage", 1);
    call_later("ShowStageAds", 0.5);
    store.set_int("GeneralLevel", add_saturated(store.get_int("GeneralLevel"), 1));
    store.set_int("Level", add_saturated(store.get_int("Level"), 1));
    SoundManager::StopSoundUnknown("videosound");
    GameScreens* h = GameScreens::get();
    if (h) {
        h->CloudEffectPanel->set_active(true);
        if (auto* cloud = h->CloudEffectPanel->get<CloudManager>()) start_routine(cloud->ActivateCloud(0.5f));
    }
    SoundManager::PlaySound(SoundManager::Sound::Cloud_Panel_Switch_Sound);
    store.set_int("activatedTropy", 0);
    if (h && h->TrophyManager) start_routine(h->TrophyManager->AchieveTropy());
    if (h && h->ChapterCompletedVideo) h->ChapterCompletedVideo->object().set_active(true);
    // Keeps the stall watch off from here until the next intro clears the flag.
    isVideoGameFinished = true;
    // Some of these handles may already be empty, as other steps destroy players by name without
    // removing them from Videos.
    for (auto& v : Videos)
        if (v) engine().destroy(v.get());
    Videos.clear();
    if (h && h->ChapterCompletedVideo)
        if (auto* player = h->ChapterCompletedVideo->object().get<video::VideoPlayer>()) player->play();
}

// The store is left alone, so a revive can replay the same stage. Setting Empty ends the
// Select_False state; otherwise the next step would fail the chapter again.
void Video_Generator::fail_chapter() {
    if (gm()) gm()->SetWrong(true);
    GameScreens* h = GameScreens::get();
    video::VideoPlayer* failed = nullptr;
    if (h && h->ChapterFailedVideo) {
        h->ChapterFailedVideo->object().set_active(true);
        failed = h->ChapterFailedVideo->object().get<video::VideoPlayer>();
    }
    isVideoGameFinished = true;
    if (failed) failed->play();
    Choices_Destroy();
    destroy_named("gameObject2");
    myDropDown = MyEnum::Empty;
}

void Video_Generator::ShowStageAds() {
    if (stage_ads::interstitial_ready()) stage_ads::show_interstitial();
}

// The choice panel stays up through the answer clip, since delay_select looks for its
// ChoiceManager there.
void Video_Generator::Set_Correct() {
    myDropDown = MyEnum::Select_True;
}

void Video_Generator::Set_Wrong() {
    myDropDown = MyEnum::Select_False;
}

// The panel goes even when the name matches none of the states, in which case the state is
// unchanged. These names are not all the enum's own: "Correct" means Select_True.
void Video_Generator::Set_Video_State(const std::string& State) {
    Choices_Destroy();
    if (State == "Intro")
        myDropDown = MyEnum::Intro;
    else if (State == "Loop")
        myDropDown = MyEnum::Loop;
    else if (State == "Correct")
        myDropDown = MyEnum::Select_True;
    else if (State == "Wrong")
        myDropDown = MyEnum::Select_False;
    else if (State == "Empty")
        myDropDown = MyEnum::Empty;
}

void Video_Generator::Player_Stop() {
    if (Current_Player) Current_Player->pause();
}

void Video_Generator::Player_Play() {
    if (Current_Player) Current_Player->play();
}

// Watches for a clip that stands still. It notes the clip's time, lets 1.5 s pass and compares:
// 3.00 to 3.05 is within 0.1, so the clip is stopped and played again, while 3.00 to 4.50 counts
// as progress. The next call then opens a new window.
void Video_Generator::TimeCounter() {
    if (watched_ != Current_Player) {
        // A window opened on the previous clip would compare two clips' times.
        watched_ = Current_Player;
        isGettedInitTime = false;
        timeCounter = 0;
    }
    if (!isGettedInitTime) {
        isGettedInitTime = true;
        tempVideoTime = Current_Player->time();
    }
    timeCounter += engine().time.delta;
    if (timeCounter < 1.5) return;
    RealVideoTime = Current_Player->time();
    // Loop is exempt because a looping clip may have come round to nearly the same time while
    // playing as it should.
    if (std::fabs(static_cast<float>(tempVideoTime - RealVideoTime)) <= 0.1f && myDropDown != MyEnum::Loop) {
        Current_Player->stop();
        Current_Player->play();
    }
    isGettedInitTime = false;
    timeCounter = 0;
}

// The state is written as the enum's number, so Select_False appears as 3.
void Video_Generator::describe_state(nlohmann::ordered_json& out) const {
    out["myDropDown"] = static_cast<int>(myDropDown);
    out["isVideoGameFinished"] = isVideoGameFinished;
}

// ShowStageAds is listed because call_later calls it by name.
void Video_Generator::describe(Describer<Video_Generator>& d) {
    using T = Video_Generator;
    d.field("myDropDown", &T::myDropDown)
        .field("topBar", &T::topBar)
        .op("PlayVideo", &T::PlayVideo)
        .op("Set_Correct", &T::Set_Correct)
        .op("Set_Wrong", &T::Set_Wrong)
        .op("Set_Video_State", &T::Set_Video_State)
        .op("Player_Stop", &T::Player_Stop)
        .op("Player_Play", &T::Player_Play)
        .op("ShowStageAds", &T::ShowStageAds);
}

} // namespace by::game
