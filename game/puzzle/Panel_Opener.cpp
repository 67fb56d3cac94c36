#include "game/puzzle/Panel_Opener.h"

#include "game/screens/ad_units.h"
#include "platform/core/registry.h"
#include "platform/sdk/ads.h"

#include "game/audio/SoundManager.h"
#include "game/maps/Orv_BuildingMapManager.h"
#include "game/puzzle/Attempt.h"
#include "game/puzzle/Tags.h"
#include "game/screens/CloudManager.h"
#include "game/screens/GameScreens.h"

#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/video/video_player.h"

namespace by::game {
namespace {

using Sound = SoundManager::Sound;

void play_panel_video(const Handle<video::VideoPlayer>& video) {
    if (!video) return;
    video->object().set_active(true);
    video->play();
}

// The nearest canvas group on `start` or above it, passing over objects that are not active.
ui::CanvasGroup* nearest_live_group(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->parent())
        if (o->active_in_scene())
            if (auto* group = o->get<ui::CanvasGroup>()) return group;
    return nullptr;
}

// The interstitial of a solved puzzle; false when none is ready, so the caller goes on without it.
// When it closes the ads manager calls `OnCompleteAfterAds`.
bool show_interstitial_if_ready() {
    const std::string& unit = AdUnits::Interstitial_Ads_adUnitId;
    if (!sdk::ads::is_interstitial_ready(unit)) return false;
    sdk::ads::show_interstitial(unit);
    return true;
}

void destroy_if_present(const char* name) {
    if (SceneObject* o = engine().find(name)) engine().destroy(o);
}

} // namespace

void Panel_Opener::on_start() {
    set_image_enabled(true);
}

void Panel_Opener::set_image_enabled(bool on) {
    if (auto* image = object().get<ui::Image>()) image->set_enabled(on);
}

void Panel_Opener::DoPanelAction() {
    if (Panel_Name == "Fail_Panel") {
        start_routine(Fail_It());
    } else if (Panel_Name == "Complete_Panel") {
        if (completed_attempt_ == attempt::number()) return;
        completed_attempt_ = attempt::number();
        start_routine(Complete_It());
    }
}

Routine Panel_Opener::Complete_It() {
    if (Completed_Panel) by::render::prefetch(*Completed_Panel); // made while the clip plays
    play_panel_video(PuzzleCompletedVideo);
    co_await wait_seconds(1);

    set_image_enabled(false);
    if (auto* group = nearest_live_group(Completed_Panel.get())) group->set_interactable(false);
    SoundManager::StopSound(Sound::Puzzle_Background_Sound);
    SoundManager::StopSound(Sound::Mummy_Idle_Sound);
    SoundManager::StopSound(Sound::Yelli_Choke_Sound);
    SoundManager::StopSound(Sound::UnderOceanSound);
    if (Completed_Panel) Completed_Panel->set_active(true);
    co_await wait_seconds(0.5);

    // Without an advert nothing else would ever continue: the building would not be claimed and the
    // panel's controls would stay frozen. Go on at once, as a closed advert does.
    if (!show_interstitial_if_ready()) OnCompleteAfterAds();
}

Routine Panel_Opener::Fail_It() {
    if (Failed_Panel) by::render::prefetch(*Failed_Panel); // made while the clip plays
    play_panel_video(PuzzleFailedVideo);
    co_await wait_seconds(1);

    if (GameScreens* handler = GameScreens::get()) handler->TopBar->set_active(false);
    SoundManager::StopSound(Sound::Puzzle_Background_Sound);
    SoundManager::PlaySound(Sound::Puzzle_Failed_Sound);
    SoundManager::StopSound(Sound::Mummy_Idle_Sound);
    set_image_enabled(false);
    if (Failed_Panel) Failed_Panel->set_active(true);
}

void Panel_Opener::OnCompleteAfterAds() {
    GameScreens* handler = GameScreens::get();
    if (!handler) return;
    handler->CloudEffectPanel->set_active(true);
    by::render::prefetch(*handler->MapMenu);        // made while the cloud covers the screen
    by::render::prefetch(*handler->VideoGameScene); // the chapter after the claim: chapters alternate
    SoundManager::PlaySound(Sound::Cloud_Panel_Switch_Sound);
    if (auto* cloud = handler->CloudEffectPanel->get<CloudManager>()) start_routine(cloud->ActivateCloud(0));
    destroy_if_present(names::Rock);
    destroy_if_present(names::Toxic2D);
    start_routine(handler->Orv_BuildingMapManager->ActivateNewBuildingObject(Completed_Panel));
}

void Panel_Opener::describe(Describer<Panel_Opener>& d) {
    d.field("Panel_Name", &Panel_Opener::Panel_Name)
        .field("Completed_Panel", &Panel_Opener::Completed_Panel)
        .field("Failed_Panel", &Panel_Opener::Failed_Panel)
        .field("PuzzleCompletedVideo", &Panel_Opener::PuzzleCompletedVideo)
        .field("PuzzleFailedVideo", &Panel_Opener::PuzzleFailedVideo)
        .op("DoPanelAction", &Panel_Opener::DoPanelAction)
        .op("OnCompleteAfterAds", &Panel_Opener::OnCompleteAfterAds);
}

} // namespace by::game
