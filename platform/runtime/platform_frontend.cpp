#include "platform_frontend.h"

#include "ad_overlay.h"
#include "anim/animation_controller.h"
#include "audio/audio.h"
#include "audio/audio_source.h"
#include "core/engine.h"
#include "input/input.h"
#include "physics/physics.h"
#include "render/render.h"
#include "render/renderer.h"
#include "save_notice.h"
#include "sdk/ads.h"
#include "sdk/joystick.h"
#include "sdk/showhide.h"
#include "tween/tween.h"
#include "ui/ui.h"
#include "video/video_player.h"
#include "video_overlay.h"

namespace by::runtime {
namespace {

class PlatformFrontend : public Frontend {
public:
    PlatformFrontend(Engine& engine, const Options& options)
        : engine_(engine), animations_(engine), tweens_(engine),
          renderer_(render::RendererOptions{options.headless ? render::BackendKind::none
                                                             : render::BackendKind::window,
                                            {options.width, options.height}}) {
        input::reset();
        sdk::ads::set_fill(options.ads_fill);
        sdk::ads::set_advert_seconds(options.ad_seconds);
        // Frame phases run in the order systems were added: the ad SDK, input, animations, then tweens
        // (so an explicit tween wins over a controller on the same property), then drawing.
        engine_.remove_system(&animations_);
        engine_.remove_system(&tweens_);
        ads_ = std::make_unique<AdOverlay>(engine_);
        save_notice_ = std::make_unique<SaveNotice>(engine_);
        physics::install(engine_);
        engine_.add_system(&input_);
        engine_.add_system(&animations_);
        engine_.add_system(&tweens_);
        engine_.add_system(&renderer_);
        sdk::use_pointer_for_joysticks();
        // Headless runs keep every clip's length and every source's time without a device or decoding.
        audio::start(options.headless ? audio::Backend::headless : audio::Backend::device);
        video::start(options.headless ? video::Backend::headless : video::Backend::decoding);
        video_overlay_ = install_video_overlay();
    }
    ~PlatformFrontend() override {
        render::remove_camera_overlay(video_overlay_);
        engine_.remove_system(&renderer_);
        engine_.remove_system(&input_);
        ads_.reset();
        save_notice_.reset();
        physics::uninstall(engine_);
        audio::shut_down();
    }

    std::optional<std::string> pointer(Phase phase, float x, float y) override {
        if (AdOverlay::covering()) return covered();
        if (phase == Phase::down)
            input::pointer_down(x, y);
        else if (phase == Phase::up)
            input::pointer_up(x, y);
        else
            input::pointer_move(x, y);
        return {};
    }
    std::optional<std::string> touch(int id, Phase phase, float x, float y) override {
        if (AdOverlay::covering()) return covered();
        input::touch(id,
                     phase == Phase::down ? input::TouchEvent::down
                     : phase == Phase::up ? input::TouchEvent::up
                                          : input::TouchEvent::move,
                     x, y);
        return {};
    }
    std::optional<std::string> wheel(float value) override {
        if (AdOverlay::covering()) return covered();
        // The scenario's value is the axis value of the frame; the one after reads 0 by itself.
        if (value != 0) input::wheel(value);
        return {};
    }
    std::optional<std::string> key(const std::string& name, bool down) override {
        if (AdOverlay::covering()) return covered();
        if (down)
            input::key_down(name);
        else
            input::key_up(name);
        return {};
    }
    std::optional<std::string> press_point(SceneObject& target, float& x, float& y) override {
        if (AdOverlay::covering()) return covered();
        const input::PressCheck check = input::check_press(target);
        if (!check.reachable) return check.reason;
        x = check.point.x;
        y = check.point.y;
        return {};
    }
    std::optional<std::string> shot(const std::filesystem::path& file) override {
        if (!render::write_png(file)) return std::string("the picture could not be written");
        return {};
    }
    std::optional<std::string> ads(bool fill) override {
        sdk::ads::set_fill(fill);
        return {};
    }
    std::optional<std::string> ad(const std::string& action) override { return sdk::ads::act(action); }
    bool pump_window() override {
        return AdOverlay::covering() ? AdOverlay::pump_window(renderer_) : input::pump_window(renderer_);
    }

private:
    static std::string covered() { return "an advert covers the screen"; }

    Engine& engine_;
    std::unique_ptr<AdOverlay> ads_;
    std::unique_ptr<SaveNotice> save_notice_;
    input::InputSystem input_;
    anim::AnimationSystem animations_;
    tween::TweenSystem tweens_;
    render::Renderer renderer_;
    int video_overlay_ = 0;
};

} // namespace

void register_platform_types() {
    render::register_types();
    ui::register_types();
    physics::register_types();
    anim::register_types();
    sdk::register_showhide_types();
    sdk::register_joystick_types();
    audio::register_types();
    video::register_types();
}

std::unique_ptr<Frontend> make_platform_frontend(Engine& engine, const Options& options) {
    render::set_output_size({options.width, options.height});
    return std::make_unique<PlatformFrontend>(engine, options);
}

} // namespace by::runtime
