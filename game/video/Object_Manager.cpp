/*
 * Turns what the video sequencer leaves behind into panels and carries out the picks made on them.
 * on_frame polls GameManagerSingleton: a raised flag is cleared in the frame that sees it and
 * leads to a fade or a panel routine, while a StageIndex above 8 brings up the complete panel. The
 * picks reset the singleton and put the sequencer back to Intro, which starts its clips again at
 * its next step. The singleton, GameScreens and the store are shared with the sequencer, so a
 * change here shows there without a direct call.
 */
#include "game/video/Object_Manager.h"

#include "game/audio/SoundManager.h"
#include "game/puzzle/Pin_Level_Manager.h"
#include "game/screens/GameScreens.h"
#include "game/screens/PanelVideoHandler.h"
#include "game/video/GameManagerSingleton.h"
#include "game/video/Video_Generator.h"
#include "game/video/stage_ads.h"
#include "game/video/vibration.h"

#include "platform/anim/animation_controller.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/sdk/attribution.h"
#include "platform/sdk/haptics.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"

#include <fstream>

namespace by::game {

// A name that finds nothing is no error, so players can be cleared without knowing which clips
// have started.
void destroy_named(const std::string& name) {
    if (SceneObject* o = engine().find(name)) engine().destroy(o);
}

namespace {

using State = Video_Generator::MyEnum;

// These are the names Video_Generator gives the intro, loop and right-answer players. The
// wrong-answer player, gameObject4, is left alone here; the sequencer destroys it when it next
// starts a loop clip.
void destroy_stage_players() {
    destroy_named("gameObject1");
    destroy_named("gameObject2");
    destroy_named("gameObject3");
}

// Accepts ASCII only: "ab12cd" passes, while "AB12cd" and "ab12c" fail.
bool token_form(const std::string& t) {
    if (t.size() != 6) return false;
    for (char c : t)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string read_token(const std::string& key) {
    const auto file = resources::resolve("Settings/ads", {".json"});
    if (!file) {
        log::error("outcome: no Settings/ads.json under " + resources::root().string() + " for \"" + key +
                   "\"");
        return {};
    }
    std::ifstream in(*file);
    // With exceptions off, broken JSON comes back as a discarded value, which the test below turns
    // into the error line.
    const Json j = Json::parse(in, nullptr, false);
    // The order of these tests matters: contains comes before the lookup, since a missing key of a
    // const object must not be read, and is_string comes before get, which throws on another type.
    if (j.is_discarded() || !j.is_object() || !j.contains(key) || !j[key].is_string() ||
        !token_form(j[key].get<std::string>())) {
        log::error("outcome: " + file->string() + ": \"" + key +
                   "\" must be six lowercase letters or digits; that revive tracks no event");
        return {};
    }
    return j[key].get<std::string>();
}

} // namespace

std::string Object_Manager::revive_token(bool isUp) {
    return read_token(isUp ? "revive_event_token_1" : "revive_event_token_2");
}

Video_Generator* Object_Manager::sequencer() const {
    if (auto* live = engine().find_component<game::Video_Generator>()) return live;
    return Video_Generator.get();
}

// The loop that follows the fail video is an object of its own, so it has to be switched off
// separately.
void Object_Manager::chapter_videos_off() {
    GameScreens* h = GameScreens::get();
    if (!h || !h->ChapterFailedVideo) return;
    h->ChapterFailedVideo->object().set_active(false);
    if (h->ChapterFailedVideo->nextLoopVideo)
        h->ChapterFailedVideo->nextLoopVideo->object().set_active(false);
}

// ---- Poll -----------------------------------------------------------------------------------------------

void Object_Manager::on_start() {
    if (SceneObject* fade = engine().find("Panel_Fade")) Fade_Anim = fade->get<anim::AnimationController>();
}

// Clearing a flag here makes one raise give one reaction, however many frames follow. The chapter
// label is written before the singleton is needed and so works without it.
void Object_Manager::on_frame() {
    GameScreens* h = GameScreens::get();
    GameManagerSingleton* gm = GameManagerSingleton::Instance();
    if (h && h->gameState == GameState::Video)
        if (auto* text = h->LevelText->get<ui::Text>())
            text->set_text("Chapter " + std::to_string(by::store::current().get_int("Level")));
    if (!gm) return;
    if (gm->CompleteState) {
        start_routine(Get_Complete_Panel());
        gm->CompleteState = false;
    }
    if (gm->Correct_State) {
        log::debug("wwwow");
        // The method is called by its name, so this string and the one in describe must change
        // together.
        call_later("Get_Fade_Anim", 0);
        gm->Correct_State = false;
    }
    if (gm->Wrong_State) {
        gm->Wrong_State = false;
        start_routine(Get_Fail_Panel());
    }
    game::Video_Generator* g = Video_Generator.get();
    // Setting Empty closes this condition, so the panel is raised once and the sequencer starts no
    // more clips. For the count: from 5 a right answer makes 6, the second stage indicator adds 2
    // for 8, and the next right answer makes 9, the first value to pass.
    if (GameManagerSingleton::StageIndex > 8 && Complete_Panel && !Complete_Panel->active_self() && g &&
        g->myDropDown != State::Empty) {
        Complete_Panel->set_active(true);
        g->myDropDown = State::Empty;
    }
}

void Object_Manager::Get_Fade_Anim() {
    if (Fade_Anim) Fade_Anim->play("Fade_Out");
}

// Never started by the game (nothing raises the complete flag); kept for the flag's callers.
Routine Object_Manager::Get_Complete_Panel() {
    if (Complete_Panel) Complete_Panel->set_active(true);
    co_await wait_seconds(1.0);
    // The index is read after the wait, since it can change during that second: 8 ends the routine
    // here, 9 goes on.
    if (GameManagerSingleton::StageIndex <= 8) co_return;
    if (vibration_on()) sdk::haptics::success();
    log::debug("wowwww");
    if (stage_ads::interstitial_ready()) stage_ads::show_interstitial();
    GameScreens* h = GameScreens::get();
    if (h) h->TopBar->set_active(false);
    // Without Empty the sequencer would miss the players destroyed below by their names and start
    // clips again.
    if (Video_Generator) Video_Generator->myDropDown = State::Empty;
    SoundManager::StopSoundUnknown("videosound");
    destroy_stage_players();
}

// When the failure comes through the sequencer's fail_chapter, the state is already Empty, so the
// players destroyed here are not started again.
Routine Object_Manager::Get_Fail_Panel() {
    if (vibration_on()) sdk::haptics::failure();
    if (GameScreens* h = GameScreens::get()) {
        h->HintButton->set_active(false);
        SoundManager::StopSoundUnknown("videosound");
        if (Fail_Panel) Fail_Panel->set_active(true);
        h->TopBar->set_active(false);
        destroy_stage_players();
        h->ButtonRevive1->set_active(true);
    }
    co_await wait_seconds(1.0);
}

// ---- The player's picks ---------------------------------------------------------------------------------

void Object_Manager::OpenLevelMap() {
    GameScreens* h = GameScreens::get();
    if (!h) return;
    // With the game finished the map is not opened: progress is wiped and the running scene is
    // loaded afresh, which makes the panel changes below needless.
    if (game_finished()) {
        GameManagerSingleton::WipeProgress();
        engine().load_scene(engine().active_build_index());
        return;
    }
    h->gameState = GameState::LevelMap;
    h->VideoCompletedPanel->set_active(false);
    h->TopBar->set_active(false);
    if (h->ChapterCompletedVideo) {
        h->ChapterCompletedVideo->object().set_active(false);
        if (h->ChapterCompletedVideo->nextLoopVideo)
            h->ChapterCompletedVideo->nextLoopVideo->object().set_active(false);
    }
    if (h->ChapterFailedVideo) h->ChapterFailedVideo->object().set_active(false);
    start_routine(h->SwitchTo_LevelMenu(1.0f, true));
}

// Plays the failed stage again: the store's "Stage" stays as it is, so a failure in stage 2 of
// level 4 comes back at Videos/4_2_intro. Neither a missing token nor an advert that is not ready
// holds up the reset.
void Object_Manager::Reset_For_Revive(bool isUp) {
    if (const std::string token = revive_token(isUp); !token.empty()) sdk::attribution::track_event(token);
    if (stage_ads::rewarded_ready()) stage_ads::show_rewarded();
    if (GameManagerSingleton* gm = GameManagerSingleton::Instance()) gm->Reset_Revive();
    GameScreens* h = GameScreens::get();
    if (h) h->TopBar->set_active(true);
    chapter_videos_off();
    if (game::Video_Generator* g = sequencer()) g->Set_Video_State("Intro");
    SoundManager::PlaySoundUnknown(by::store::current().get_int("Level"));
    if (Fail_Panel) Fail_Panel->set_active(false);
}

void Object_Manager::Reset_All_Failed() {
    GameScreens* h = GameScreens::get();
    // The old stage group goes before its replacement is spawned below; the handle then points at
    // the new one, so the next retry can find it.
    if (h && h->GroupStage) engine().destroy(h->GroupStage.get());
    SoundManager::PlaySoundUnknown(by::store::current().get_int("Level"));
    if (GameManagerSingleton* gm = GameManagerSingleton::Instance()) gm->Reset();
    if (h) h->TopBar->set_active(true);
    chapter_videos_off();
    // This sets the state and no more; the clip path is built at the sequencer's next physics
    // step, so writing "Stage" 1 at the end is still in time for the first stage's intro.
    if (game::Video_Generator* g = sequencer()) g->Set_Video_State("Intro");
    if (Fail_Panel) Fail_Panel->set_active(false);
    if (h && !GroupStage.empty()) h->GroupStage = engine().spawn(GroupStage, h->TopBar.get());
    by::store::current().set_int("Stage", 1);
}

// Leads into the next chapter. The sequencer's complete_chapter has already raised "Level" and set
// "Stage" to 1, so neither is written here.
void Object_Manager::Reset_All_Complete() {
    GameScreens* h = GameScreens::get();
    if (Video_Generator) Video_Generator->myDropDown = State::Intro;
    if (GameManagerSingleton* gm = GameManagerSingleton::Instance()) gm->Reset();
    if (Video_Generator) Video_Generator->Set_Video_State("Intro");
    chapter_videos_off();
    if (Complete_Panel) Complete_Panel->set_active(false);
    // Without GameScreens the reset above still holds, but the stage group, puzzle and scene steps
    // are left out.
    if (!h) return;
    if (h->GroupStage) h->GroupStage->set_active(false);
    SceneObject* bar =
        Video_Generator && Video_Generator->topBar ? Video_Generator->topBar.get() : h->TopBar.get();
    if (!GroupStage.empty())
        if (SceneObject* group = engine().spawn(GroupStage, bar)) {
            // The last place among the bar's children: with 4 children, the new group included,
            // the index is 3.
            group->set_sibling_index(static_cast<int>(bar->child_count()) - 1);
            h->GroupStage = group;
        }
    if (Pin_Level_Manager) Pin_Level_Manager->MoveToNextPuzzle();
    h->Switch_Scene();
}

void Object_Manager::GoMainMenu() {
    engine().load_scene("GameScene");
}

// Choices_Panel is wired here but used by the sequencer, whose Choices_Spawn fetches it from this
// component. Get_Fade_Anim is listed although private, because call_later reaches it by name.
void Object_Manager::describe(Describer<Object_Manager>& d) {
    using T = Object_Manager;
    d.required("Choices_Panel", &T::Choices_Panel)
        .field("Complete_Panel", &T::Complete_Panel)
        .field("Fail_Panel", &T::Fail_Panel)
        .field("Pin_Level_Manager", &T::Pin_Level_Manager)
        .field("Video_Generator", &T::Video_Generator)
        .field("GroupStage", &T::GroupStage)
        .op("Get_Fade_Anim", &T::Get_Fade_Anim)
        .op("OpenLevelMap", &T::OpenLevelMap)
        .op("Reset_For_Revive", &T::Reset_For_Revive)
        .op("Reset_All_Failed", &T::Reset_All_Failed)
        .op("Reset_All_Complete", &T::Reset_All_Complete)
        .op("GoMainMenu", &T::GoMainMenu);
}

} // namespace by::game
