#include "flow/PanelVideoHandler.h"

#include "video/Video_Generator.h"

#include "render/render.h"
#include "video/video_player.h"

namespace by::game {
namespace {

// The camera of the screen a panel belongs to. The puzzle screen's camera is the main camera until
// that screen brings a camera of its own; a chapter's panels show on the video sequencer's camera.
SceneObject* panel_camera(PanelVideoHandler::PanelType type) {
    if (type == PanelVideoHandler::PanelType::Video)
        if (auto* sequencer = engine().find_component<Video_Generator>()) return &sequencer->object();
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
