/*
 * Simulates an advert SDK in memory. Requests change one shared State; loads and refused shows are
 * answered through a pending queue that tick() works off on a later frame, while a successful show
 * raises its events at once. tick() then runs the clock of the advert on screen and closes it when
 * its time is up, unless act() closes it first. Unit state is updated before handlers run, so a
 * handler can make its next request straight away. Without calls to tick() no queued answer
 * arrives and no advert times out.
 */
#include "platform/sdk/ads.h"

#include "platform/core/log.h"
#include "platform/core/trace.h"

#include <vector>

namespace by::sdk::ads {
namespace {

// Visible only when both flags are set. They are kept apart so that show_banner() may come before
// create_banner().
struct Banner {
    bool created = false;
    bool wanted = false; // show requested
    BannerPosition position = BannerPosition::bottom_center;
    Color background{1, 1, 1, 1};
};

// A unit goes from idle through loading and ready to showing, then back to idle; a load without
// fill returns from loading to idle.
enum class UnitState { idle, loading, ready, showing };

struct Screen {
    AdInfo info;
    long long frame = 0; // shown in this frame; its time starts with the next
    double elapsed = 0;
};

// Something the SDK answers on a later frame: due once the frame number has passed `stamp`.
struct Pending {
    long long stamp;
    std::function<void()> deliver;
};

struct State {
    std::string key;
    std::string user_id;
    bool initialized = false;
    std::map<std::string, Banner> banners;
    std::map<std::string, UnitState> units[2]; // interstitial, rewarded
    FormatEvents events[2];
    Event<const Configuration&> initialized_event;
    Event<bool> cover;
    bool fill = true;
    double advert_seconds = 3;
    bool suspended = false;
    long long ticks = 0;
    long long serial = 0;
    std::vector<Pending> pending;
    std::optional<Screen> screen;
};

State& state() {
    static State s;
    return s;
}

int slot(Format f) {
    return f == Format::rewarded ? 1 : 0;
}

void emit(const char* op, const char* format) {
    trace::emit("ad", {{"op", op}, {"format", format}});
}
void emit(const char* op, Format format) {
    emit(op, format_name(format));
}

// The frame a request is made in; its answer comes in a later one.
long long now() {
    // Without an engine the count comes from tick(), so requests made between two ticks share one
    // number.
    return has_engine() ? engine().time.frame : state().ticks;
}

void later(std::function<void()> deliver) {
    state().pending.push_back({now(), std::move(deliver)});
}

void load(Format format, const std::string& unit) {
    if (unit.empty()) {
        log::error(std::string("ad SDK: a ") + format_name(format) + " load needs an ad unit identifier");
        return;
    }
    UnitState& u = state().units[slot(format)][unit];
    // A load for a unit that is already loading, ready or on screen is dropped without an event.
    if (u != UnitState::idle) return;
    u = UnitState::loading;
    emit("load", format);
    // Fill is decided when the load is made; a set_fill() before the answer does not change it.
    const bool fills = state().fill;
    later([format, unit, fills] {
        auto& units = state().units[slot(format)];
        auto it = units.find(unit);
        // A handler run earlier in the same tick may have called reset(), which empties the units
        // but not the answers tick() has already taken out.
        if (it == units.end() || it->second != UnitState::loading) return;
        FormatEvents& ev = state().events[slot(format)];
        if (fills) {
            it->second = UnitState::ready;
            emit("loaded", format);
            AdInfo info{unit, format, "simulated", 0};
            ev.loaded.raise(unit, info);
        } else {
            it->second = UnitState::idle;
            emit("load_failed", format);
            ev.load_failed.raise(unit, ErrorInfo{204, "no fill"});
        }
    });
}

bool ready(Format format, const std::string& unit) {
    auto& units = state().units[slot(format)];
    auto it = units.find(unit);
    return it != units.end() && it->second == UnitState::ready;
}

void show(Format format, const std::string& unit) {
    State& s = state();
    AdInfo info{unit, format, "simulated", ++s.serial};
    emit("show", format);
    // A unit refused because another advert is up stays ready and can be shown later. The refusal
    // is queued, so the caller hears of it after show() has returned.
    if (!ready(format, unit) || s.screen) {
        later([info] {
            emit("display_failed", info.format);
            state().events[slot(info.format)].display_failed.raise(info.unit, ErrorInfo{-23, "not ready"},
                                                                   info);
        });
        return;
    }
    s.units[slot(format)][unit] = UnitState::showing;
    s.screen = Screen{info, now(), 0};
    emit("displayed", format);
    // Cover goes out first, so displayed handlers run after the game was told it is covered.
    // close_screen() likewise lifts it before hidden.
    s.cover.raise(true);
    FormatEvents& ev = s.events[slot(format)];
    ev.displayed.raise(unit, info);
    if (format == Format::rewarded) ev.revenue_paid.raise(unit, info);
}

// The advert on screen goes away: its unit is free to load again before anyone hears of it. A failed
// one reports its failure, and then that it is gone, as the SDK does.
void close_screen(bool failed = false) {
    State& s = state();
    if (!s.screen) return;
    // Copied because the reset below destroys the original while the events still need it.
    const AdInfo info = s.screen->info;
    s.screen.reset();
    s.units[slot(info.format)][info.unit] = UnitState::idle;
    s.cover.raise(false);
    FormatEvents& ev = s.events[slot(info.format)];
    if (failed) {
        emit("display_failed", info.format);
        ev.display_failed.raise(info.unit, ErrorInfo{-5, "display failed"}, info);
    }
    emit("hidden", info.format);
    ev.hidden.raise(info.unit, info);
}

// An advert must be on screen, and both callers check that it is a rewarded one. They call this
// before close_screen(), so the reward is heard before hidden.
void grant_reward() {
    const AdInfo info = state().screen->info;
    emit("reward", info.format);
    state().events[1].received_reward.raise(info.unit, Reward{}, info);
}

void shown_banner() {
    emit("banner", Format::banner);
}

} // namespace

const char* format_name(Format format) {
    switch (format) {
    case Format::banner:
        return "banner";
    case Format::interstitial:
        return "interstitial";
    case Format::rewarded:
        return "rewarded";
    }
    return "";
}

FormatEvents& interstitial_events() {
    return state().events[0];
}
FormatEvents& rewarded_events() {
    return state().events[1];
}
Event<const Configuration&>& initialized_event() {
    return state().initialized_event;
}
Event<bool>& cover_changed() {
    return state().cover;
}

void set_sdk_key(const std::string& key) {
    state().key = key;
}
void set_user_id(const std::string& user_id) {
    state().user_id = user_id;
}

void initialize() {
    // A missing key is only logged; initialisation goes on and raises its event before returning.
    if (state().key.empty()) log::error("ad SDK: initialised without an SDK key");
    state().initialized = true;
    emit("init", "");
    state().initialized_event.raise(Configuration{state().user_id});
}

bool initialized() {
    return state().initialized;
}

void load_interstitial(const std::string& unit) {
    load(Format::interstitial, unit);
}
bool is_interstitial_ready(const std::string& unit) {
    return ready(Format::interstitial, unit);
}
void show_interstitial(const std::string& unit) {
    show(Format::interstitial, unit);
}
void load_rewarded_ad(const std::string& unit) {
    load(Format::rewarded, unit);
}
bool is_rewarded_ad_ready(const std::string& unit) {
    return ready(Format::rewarded, unit);
}
void show_rewarded_ad(const std::string& unit) {
    show(Format::rewarded, unit);
}

void create_banner(const std::string& unit, BannerPosition position) {
    if (unit.empty()) {
        log::error("ad SDK: a banner needs an ad unit identifier");
        return;
    }
    Banner& b = state().banners[unit];
    // Creating a banner again only moves it. The trace line is written here on first creation if
    // show_banner() came earlier; otherwise show_banner() writes it.
    const bool was_created = b.created;
    b.created = true;
    b.position = position;
    if (!was_created && b.wanted) shown_banner();
}

void set_banner_background_color(const std::string& unit, Color color) {
    // Makes an entry if there is none, so a colour set before create_banner() is kept.
    state().banners[unit].background = color;
}

void show_banner(const std::string& unit) {
    if (unit.empty()) {
        log::error("ad SDK: show_banner needs an ad unit identifier");
        return;
    }
    Banner& b = state().banners[unit];
    b.wanted = true;
    if (b.created) shown_banner();
}

void hide_banner(const std::string& unit) {
    auto it = state().banners.find(unit);
    if (it != state().banners.end()) it->second.wanted = false;
}

bool banner_created(const std::string& unit) {
    auto it = state().banners.find(unit);
    return it != state().banners.end() && it->second.created;
}

bool banner_visible(const std::string& unit) {
    auto it = state().banners.find(unit);
    return it != state().banners.end() && it->second.created && it->second.wanted;
}

BannerPosition banner_position(const std::string& unit) {
    auto it = state().banners.find(unit);
    return it != state().banners.end() ? it->second.position : BannerPosition::bottom_center;
}

void set_fill(bool fill) {
    state().fill = fill;
}
bool fill() {
    return state().fill;
}
void set_suspended(bool on) {
    state().suspended = on;
}

void set_advert_seconds(double seconds) {
    state().advert_seconds = seconds;
}

std::optional<OnScreen> on_screen() {
    const State& s = state();
    if (!s.screen) return std::nullopt;
    // With 3 seconds set and 1.25 elapsed, 1.75 remain. The floor of 0 covers a length shortened
    // below what has already run.
    return OnScreen{s.screen->info.format, std::max(0.0, s.advert_seconds - s.screen->elapsed)};
}

std::optional<std::string> act(const std::string& action) {
    State& s = state();
    if (action != "close" && action != "reward" && action != "fail")
        return "unknown advert action \"" + action + "\"";
    if (!s.screen) return std::string("no advert on screen");
    const AdInfo info = s.screen->info;
    if (action == "reward") {
        if (info.format != Format::rewarded) return std::string("an interstitial gives no reward");
        // The reward comes first and the advert then closes at once, whatever time it had left.
        grant_reward();
    }
    close_screen(action == "fail");
    return std::nullopt;
}

void click() {
    State& s = state();
    if (!s.screen) return;
    const AdInfo info = s.screen->info;
    s.events[slot(info.format)].clicked.raise(info.unit, info);
}

void tick(double unscaled_seconds) {
    State& s = state();
    s.ticks = has_engine() ? engine().time.frame : s.ticks + 1;
    std::vector<Pending> due;
    // A request made in frame 10 is still held when ticks is 10 and falls due at 11. Due answers
    // are moved out before the first one runs, because handlers may queue new requests and change
    // the vector being walked.
    std::erase_if(s.pending, [&](Pending& p) {
        if (p.stamp >= s.ticks) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (auto& p : due)
        p.deliver();
    // Suspending stops only the advert's clock; the answers above have already gone out. An advert
    // shown in frame 10 starts counting at 11.
    if (!s.screen || s.screen->frame >= s.ticks || s.suspended) return;
    s.screen->elapsed += unscaled_seconds;
    // Sums of small steps can fall just short: ten steps of 0.1 give 0.9999999999999999. The
    // margin keeps a 1-second advert from lasting a frame too long.
    if (s.screen->elapsed + 1e-9 < s.advert_seconds) return;
    if (s.screen->info.format == Format::rewarded) grant_reward();
    close_screen();
}

void reset() {
    // Unanswered requests go too, and fill, advert length and suspension return to their defaults.
    state() = State{};
}

} // namespace by::sdk::ads
