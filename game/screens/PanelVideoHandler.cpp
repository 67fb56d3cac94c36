#include "game/screens/PanelVideoHandler.h"

#include "platform/core/registry.h"
#include "platform/render/render.h"
#include "platform/video/video_player.h"

namespace by::game {
namespace {

// The camera of the screen a panel belongs to: the one pinned by the camera settings for the puzzle
// area, the video sequencer's own for a video chapter. Those components are reached by their registered
// names, as the screens that bring them live in other subsystems; while a screen has none yet, its
// panels play on the main camera.
SceneObject* panel_camera(PanelVideoHandler::PanelType type) {
    const std::string owner =
        type == PanelVideoHandler::PanelType::Puzzle ? "Camera_Settings" : "Video_Generator";
    SceneObject* found = nullptr;
    engine().visit_all([&](SceneObject& o) {
        if (found || !o.active_in_scene() || !o.get<render::Camera>()) return;
        for (auto& c : o.components())
            if (c->enabled() && c->type_name() == owner) found = &o;
    });
    if (found) return found;
    render::Camera* camera = render::main_camera();
    return camera ? &camera->object() : nullptr;
}

} // namespace

void PanelVideoHandler::ActivateCameraForPanel() {
    videoPlayer = object().get<video::VideoPlayer>();
    if (videoPlayer) videoPlayer->play();
    if (nextLoopVideo) nextLoopVideo->object().set_active(true);
    if (panelType != PanelType::Puzzle && panelType != PanelType::Video) return;
    SceneObject* camera = panel_camera(panelType);
    if (videoPlayer) videoPlayer->set_target_camera(camera);
    if (nextLoopVideo && videoPlayer) {
        nextLoopVideo->set_target_camera(camera);
        // A first clip that cannot play ends at once.
        if (!videoPlayer->clip) {
            nextLoopVideo->play();
            return;
        }
        Handle<PanelVideoHandler> self(this);
        videoPlayer->subscribe_end([self](video::VideoPlayer& source) {
            if (self) self->PlayNewLoopVideo(source);
        });
    }
}

void PanelVideoHandler::PlayNewLoopVideo(video::VideoPlayer&) {
    if (nextLoopVideo) nextLoopVideo->play();
}

void PanelVideoHandler::describe(Describer<PanelVideoHandler>& d) {
    d.field("nextLoopVideo", &PanelVideoHandler::nextLoopVideo)
        .field("panelType", &PanelVideoHandler::panelType)
        .op("ActivateCameraForPanel", &PanelVideoHandler::ActivateCameraForPanel);
}

} // namespace by::game
