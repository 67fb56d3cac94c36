/*
 * Connects the scenario player and the main loop to the input, drawing, audio, video and advert
 * modules. The factory sets the output size and the safe area, then builds the frontend, which
 * configures the modules, adds the frame systems and starts sound and video. Calls that stand for
 * a player's input first ask whether the game is in the background or under an advert, and then
 * return the reason instead of acting.
 */
#include "platform/runtime/platform_frontend.h"

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"
#include "platform/runtime/ad_overlay.h"
#include "platform/runtime/frame_systems.h"
#include "platform/runtime/video_overlay.h"
#include "platform/sdk/ads.h"
#include "platform/sdk/joystick.h"
#include "platform/sdk/showhide.h"
#include "platform/ui/ui.h"
#include "platform/video/video_player.h"

namespace by::runtime {
namespace {

class PlatformFrontend : public Frontend {
public:
    PlatformFrontend(Engine& engine, const Options& options)
        : renderer_(render::RendererOptions{options.headless ? render::BackendKind::none
                                                             : render::BackendKind::window,
                                            {options.width, options.height}}) {
        input::reset();
        input::set_dev_keys(options.dev_keys);
        sdk::ads::set_fill(options.ads_fill);
        sdk::ads::set_advert_seconds(options.ad_seconds);
        // Adverts and the save notice are both on. The systems keep the renderer's address, so
        // renderer_ is declared before systems_ and outlives it.
        systems_.emplace(engine, FrameParts{true, true, &renderer_});
        sdk::use_pointer_for_joysticks();
        // Headless runs keep every clip's length and every source's time without a device or decoding.
        audio::start(options.headless ? audio::Backend::headless : audio::Backend::device);
        video::start(options.headless ? video::Backend::headless : video::Backend::decoding);
        video_overlay_ = install_video_overlay();
    }
    ~PlatformFrontend() override {
        // The overlay goes first, then the systems, then audio. Dropping the systems takes them
        // off the engine, so a frontend has to be destroyed while its engine is alive.
        render::remove_camera_overlay(video_overlay_);
        systems_.reset();
        audio::shut_down();
    }

    std::optional<std::string> pointer(Phase phase, float x, float y) override {
        // An event refused here is dropped with its reason, not kept until the advert closes or
        // the game comes back.
        if (auto no = refused()) return no;
        if (phase == Phase::down)
            input::pointer_down(x, y);
        else if (phase == Phase::up)
            input::pointer_up(x, y);
        else
            input::pointer_move(x, y);
        return {};
    }
    std::optional<std::string> touch(int id, Phase phase, float x, float y) override {
        if (auto no = refused()) return no;
        input::touch(id,
                     phase == Phase::down ? input::TouchEvent::down
                     : phase == Phase::up ? input::TouchEvent::up
                                          : input::TouchEvent::move,
                     x, y);
        return {};
    }
    // A value of 0 is accepted and changes nothing, so the scenario player can send it after every
    // wheel step.
    std::optional<std::string> wheel(float value) override {
        if (auto no = refused()) return no;
        // The scenario's value is the axis value of the frame; the one after reads 0 by itself.
        if (value != 0) input::wheel(value);
        return {};
    }
    std::optional<std::string> key(const std::string& name, bool down) override {
        if (auto no = refused()) return no;
        if (down)
            input::key_down(name);
        else
            input::key_up(name);
        return {};
    }
    // x and y are written only when the target can be reached; after a reason has come back they
    // hold what the caller put there.
    std::optional<std::string> press_point(SceneObject& target, float& x, float& y) override {
        if (auto no = refused()) return no;
        const input::PressCheck check = input::check_press(target);
        if (!check.reachable) return check.reason;
        x = check.point.x;
        y = check.point.y;
        return {};
    }
    // Not refused under an advert or in the background, so a scenario can picture those states
    // too.
    std::optional<std::string> shot(const std::filesystem::path& file) override {
        if (!render::write_png(file)) return std::string("the picture could not be written");
        return {};
    }
    std::optional<std::string> ads(bool fill) override {
        sdk::ads::set_fill(fill);
        return {};
    }
    std::optional<std::string> ad(const std::string& action) override {
        // A covering advert is no reason to refuse, since the action goes to the ad module itself;
        // only the background is.
        if (input::in_background()) return away();
        return sdk::ads::act(action);
    }
    std::optional<std::string> background(bool on) override {
        // Asking for the state the game is already in is refused, so a second `background` in a
        // row ends as a skip.
        if (input::in_background() == on)
            return std::string(on ? "already in the background" : "not in the background");
        input::set_background(on);
        sdk::ads::set_suspended(on);
        return {};
    }
    bool pump_window() override {
        // While an advert covers the screen, its own pump handles the window in place of the input
        // module's.
        const bool quit =
            AdOverlay::covering() ? AdOverlay::pump_window(renderer_) : input::pump_window(renderer_);
        // Set on every pump, because the window's events may have sent the game to the background
        // or brought it back.
        sdk::ads::set_suspended(input::in_background());
        return quit;
    }

private:
    static std::string covered() { return "an advert covers the screen"; }
    static std::string away() { return "the game is in the background"; }
    // The background is tested first, so it is the reason given when an advert is up as well.
    static std::optional<std::string> refused() {
        if (input::in_background()) return away();
        if (AdOverlay::covering()) return covered();
        return {};
    }

    render::Renderer renderer_;
    std::optional<FrameSystems> systems_;
    int video_overlay_ = 0;
};

} // namespace

// The runner calls this before it reads any content, for a game and for a check alike.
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
    // Size and insets are in place before the frontend is built. The insets keep their order: top,
    // right, bottom, left.
    render::set_output_size({options.width, options.height});
    const auto& a = options.safe_area;
    ui::set_safe_area({static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                       static_cast<float>(a[3])});
    return std::make_unique<PlatformFrontend>(engine, options);
}

} // namespace by::runtime
