#pragma once
// The ad mediation SDK as the game sees it, simulated: banners, and one interstitial and one rewarded
// unit per identifier that go idle -> loading -> ready -> on screen -> idle. Nothing goes over a network;
// the run decides whether loads fill (--ads, `ads fill|nofill`) and how long a full-screen advert stays
// (--ad-seconds, unscaled time). Every step the player would notice is a trace event `ad` {op, format};
// identifiers and the SDK key never reach the trace.
//
// Timing, as a real SDK gives it on the main thread: a load is answered on the next frame, never inside
// the call; showing a ready unit puts it on screen at once (`show`, `displayed`); showing one that is not
// ready fails on the next frame (`display_failed`). A full-screen advert on screen closes by itself after
// the advert time (a rewarded one grants its reward first), or when the player or a scenario closes it.
#include "platform/core/engine.h"
#include "platform/core/value_types.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace by::sdk::ads {

// ---- Events ---------------------------------------------------------------------------------------------
// A list of callbacks raised in the order they subscribed. A callback may unsubscribe (itself or another)
// while the event is raised.
template <class... Args> class Event {
public:
    using Callback = std::function<void(Args...)>;
    int subscribe(Callback callback) {
        callbacks_[next_] = std::move(callback);
        return next_++;
    }
    void unsubscribe(int id) { callbacks_.erase(id); }
    std::size_t count() const { return callbacks_.size(); }
    void raise(Args... args) const {
        const auto copy = callbacks_;
        for (auto& [id, fn] : copy)
            if (callbacks_.count(id)) fn(args...);
    }
    void clear() { callbacks_.clear(); }

private:
    std::map<int, Callback> callbacks_;
    int next_ = 1;
};

enum class Format { banner, interstitial, rewarded };
const char* format_name(Format format);

// What the SDK tells about one advert. `serial` tells one showing from the next.
struct AdInfo {
    std::string unit;
    Format format = Format::interstitial;
    std::string network = "simulated";
    long long serial = 0;
};
struct ErrorInfo {
    int code = 0;
    std::string message;
};
struct Reward {
    std::string label = "coins";
    int amount = 1;
};

// The events of one full-screen format. Interstitials never raise revenue_paid or received_reward.
struct FormatEvents {
    Event<const std::string&, const AdInfo&> loaded;
    Event<const std::string&, const ErrorInfo&> load_failed;
    Event<const std::string&, const AdInfo&> displayed;
    Event<const std::string&, const AdInfo&> clicked;
    Event<const std::string&, const AdInfo&> revenue_paid;
    Event<const std::string&, const AdInfo&> hidden;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> display_failed;
    Event<const std::string&, const Reward&, const AdInfo&> received_reward;
};
FormatEvents& interstitial_events();
FormatEvents& rewarded_events();

// What the initialised event delivers; the game reads nothing of it.
struct Configuration {
    std::string user_id;
};
Event<const Configuration&>& initialized_event();

// ---- Start-up -------------------------------------------------------------------------------------------
void set_sdk_key(const std::string& key);
void set_user_id(const std::string& user_id);
// Raises the initialised event within the call (the simulation needs no network); every call raises it
// again, as the real SDK does. Trace: `ad` {op: init}.
void initialize();
bool initialized();

// ---- Full-screen units ----------------------------------------------------------------------------------
// A load while the unit is loading, ready or on screen is ignored. Trace: `ad` {op: load}, then on the
// next frame `loaded` or `load_failed`.
void load_interstitial(const std::string& unit);
bool is_interstitial_ready(const std::string& unit);
void show_interstitial(const std::string& unit);
void load_rewarded_ad(const std::string& unit);
bool is_rewarded_ad_ready(const std::string& unit);
void show_rewarded_ad(const std::string& unit);

// ---- Banners --------------------------------------------------------------------------------------------
enum class BannerPosition { top_center, bottom_center };
// Showing a banner that was never created keeps the request and shows it once it is created, so the
// order of creation and showing does not matter. Trace: `ad` {op: banner}.
void create_banner(const std::string& unit, BannerPosition position);
void set_banner_background_color(const std::string& unit, Color color);
void show_banner(const std::string& unit);
void hide_banner(const std::string& unit);
bool banner_created(const std::string& unit);
bool banner_visible(const std::string& unit);
BannerPosition banner_position(const std::string& unit);

// ---- The simulation -------------------------------------------------------------------------------------
// Whether loads requested from now on fill (default true).
void set_fill(bool fill);
bool fill();
// Seconds of unscaled time a full-screen advert stays on screen (default 3).
void set_advert_seconds(double seconds);
// While the app is in the background an advert on screen stays there: its time stands still.
void set_suspended(bool on);

// The full-screen advert on screen, for drawing and input.
struct OnScreen {
    Format format = Format::interstitial;
    double seconds_left = 0; // until it closes by itself
};
std::optional<OnScreen> on_screen();

// What a player (or a scenario's `ad close|reward|fail`) does to the advert on screen. `close`: closed
// without reward; `reward`: a rewarded advert grants its reward and closes; `fail`: it reports a display
// failure and goes. Returns why nothing happened: no advert on screen, an interstitial asked for a reward,
// an unknown action.
std::optional<std::string> act(const std::string& action);
// A tap on the advert's body (not its close control).
void click();
// Raised with true when a full-screen advert comes on screen and false when it goes.
Event<bool>& cover_changed();

// Delivers what is due and runs the on-screen countdown; the AdSystem calls it once a frame.
void tick(double unscaled_seconds);

// Runs the simulation in the frame's input phase, before input is latched.
class AdSystem : public System {
public:
    explicit AdSystem(Engine& engine) : engine_(engine) {}
    void latch_input() override { tick(engine_.time.unscaled_delta); }

private:
    Engine& engine_;
};

// Forgets everything, subscriptions included (a new run in the same process, as tests make).
void reset();

} // namespace by::sdk::ads
