#include "game/flow/Pause_Manager.h"

#include "game/ads/GameFreeze.h"
#include "game/flow/Orv_GameHandler.h"
#include "game/puzzle/Pin_Level_Manager.h"
#include "game/video/GameManagerSingleton.h"
#include "game/video/Object_Manager.h"

#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/sdk/showhide.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui.h"

namespace by::game {
namespace {

bool live(const Handle<SceneObject>& o) {
    return o && o->active_in_scene();
}

// Clicks `o`'s button as a tap would, if a tap could.
bool click(const Handle<SceneObject>& o) {
    ui::Button* b = live(o) ? o->get<ui::Button>() : nullptr;
    if (!b || !ui::is_interactable(*b)) return false;
    ui::run_bindings(*b);
    return true;
}

} // namespace

bool Pause_Manager::in_chapter() const {
    const Orv_GameHandler* h = Orv_GameHandler::get();
    if (!h || live(h->MapMenu) || live(h->LevelMenu) || live(h->ThropiesTextLogo)) return false;
    // Once a chapter is won its claim is still to come (the tick stands until the building map; a video
    // chapter's trophy follows its last stage): leaving then would lose the claim, so no pause.
    if (h->TickAnimationManager && h->TickAnimationManager->object().active_in_scene()) return false;
    if (live(h->VideoGameScene)) return GameManagerSingleton::StageIndex <= 8;
    return live(h->PuzzleScene);
}

void Pause_Manager::Pause_Game() {
    if (paused_ || !in_chapter()) return;
    paused_ = true;
    if (PausePanel) PausePanel->set_active(true);
    GameFreeze::hold(GameFreeze::Holder::Pause);
}

void Pause_Manager::Resume_Game() {
    if (!paused_) return;
    paused_ = false;
    if (PausePanel) PausePanel->set_active(false);
    GameFreeze::release(GameFreeze::Holder::Pause);
}

void Pause_Manager::Pause_To_MainMenu() {
    Orv_GameHandler* h = Orv_GameHandler::get();
    const bool video = h && live(h->VideoGameScene);
    Resume_Game();
    if (!h) return;
    // Both reload the game scene on the main menu; what the chapter stored stays.
    if (video) {
        if (h->object_Manager) h->object_Manager->GoMainMenu();
    } else if (h->object_Manager && h->object_Manager->Pin_Level_Manager) {
        h->object_Manager->Pin_Level_Manager->GoMainMenu();
    }
}

void Pause_Manager::Back() {
    // An advert or the social SDK has the screen; the game takes no key then.
    if (GameFreeze::held(GameFreeze::Holder::Advert) || GameFreeze::held(GameFreeze::Holder::SocialHidden))
        return;
    if (live(SettingsPanel)) {
        click(SettingsCloseButton);
        return;
    }
    if (paused_) {
        Resume_Game();
        return;
    }
    Orv_GameHandler* h = Orv_GameHandler::get();
    if (!h) return;
    // A transition is running: no control answers until it is over.
    if (auto* group = h->MainSceneCanvas ? h->MainSceneCanvas->get<ui::CanvasGroup>() : nullptr)
        if (!group->interactable) return;
    if (click(h->MenuButton)) return;
    Pause_Game();
}

void Pause_Manager::on_frame() {
    if (input::went_to_background()) {
        away_ = true;
        GameFreeze::hold(GameFreeze::Holder::Background);
        // Come back to a paused chapter, not one that runs on at once; an advert on screen stays as it is.
        if (!GameFreeze::held(GameFreeze::Holder::Advert) && !live(SettingsPanel)) Pause_Game();
    }
    if (input::came_to_foreground()) {
        away_ = false;
        GameFreeze::release(GameFreeze::Holder::Background);
    }
    if (!away_ && input::key_went_down("escape")) Back();
}

void Pause_Manager::on_destroy() {
    // A hold whose owner is gone (the scene reloaded) would never be lifted.
    if (!has_engine()) return;
    if (paused_) GameFreeze::release(GameFreeze::Holder::Pause);
    if (away_) GameFreeze::release(GameFreeze::Holder::Background);
}

void Pause_Manager::describe_state(nlohmann::ordered_json& out) const {
    out["paused"] = paused_;
    out["background"] = away_;
}

void Pause_Manager::describe(Describer<Pause_Manager>& d) {
    using P = Pause_Manager;
    d.field("PausePanel", &P::PausePanel)
        .field("PauseButton", &P::PauseButton)
        .field("SettingsPanel", &P::SettingsPanel)
        .field("SettingsCloseButton", &P::SettingsCloseButton)
        .op("Pause_Game", &P::Pause_Game)
        .op("Resume_Game", &P::Resume_Game)
        .op("Pause_To_MainMenu", &P::Pause_To_MainMenu)
        .op("Back", &P::Back);
}

} // namespace by::game
