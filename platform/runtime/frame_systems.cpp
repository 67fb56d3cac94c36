/*
 * Registers a frame's systems with the engine in the order they run, physics ahead of input and
 * the renderer last, and unregisters them in exact reverse.
 */
#include "platform/runtime/frame_systems.h"

#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/runtime/ad_overlay.h"
#include "platform/runtime/save_notice.h"

namespace by::runtime {

FrameSystems::FrameSystems(Engine& engine, FrameParts parts) : engine_(engine), renderer_(parts.renderer) {
    if (parts.adverts) ads_ = std::make_unique<AdOverlay>(engine_);
    if (parts.save_notice) save_notice_ = std::make_unique<SaveNotice>(engine_);
    physics::install(engine_);
    engine_.add_system(&input_);
    animations_.emplace(engine_);
    tweens_.emplace(engine_);
    if (renderer_) engine_.add_system(renderer_);
}

FrameSystems::~FrameSystems() {
    // The renderer belongs to the caller, so it is only taken off the engine here, not destroyed.
    if (renderer_) engine_.remove_system(renderer_);
    tweens_.reset();
    animations_.reset();
    engine_.remove_system(&input_);
    physics::uninstall(engine_);
    save_notice_.reset();
    ads_.reset();
}

} // namespace by::runtime
