#pragma once
// The systems of a game frame, assembled here once for the game and its tests alike. Every phase of a
// frame calls them in this order:
//   1. the simulated ad SDK, when the run has adverts: a load's answer and an advert's countdown come at
//      the start of the frame;
//   1b. the notice that progress cannot be saved, when the run shows one;
//   2. physics, before input, so that presses see this frame's shapes;
//   3. input;
//   4. animation controllers;
//   5. tweens, after the controllers, so that a tween game code started explicitly wins over a
//      controller on the same property;
//   6. drawing, when there is a renderer.
#include "platform/anim/animation_controller.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"

#include <memory>
#include <optional>

namespace by::render {
class Renderer;
}

namespace by::runtime {

class AdOverlay;
class SaveNotice;

struct FrameParts {
    bool adverts = false;                 // the ad SDK and its full-screen advert
    bool save_notice = false;             // the strip that says progress cannot be saved
    render::Renderer* renderer = nullptr; // drawing; the caller keeps it alive
};

class FrameSystems {
public:
    FrameSystems(Engine& engine, FrameParts parts);
    ~FrameSystems();
    FrameSystems(const FrameSystems&) = delete;
    FrameSystems& operator=(const FrameSystems&) = delete;

private:
    Engine& engine_;
    render::Renderer* renderer_;
    std::unique_ptr<AdOverlay> ads_;
    std::unique_ptr<SaveNotice> save_notice_;
    input::InputSystem input_;
    // These add themselves to the engine when made, so they are made in the order above.
    std::optional<anim::AnimationSystem> animations_;
    std::optional<tween::TweenSystem> tweens_;
};

} // namespace by::runtime
