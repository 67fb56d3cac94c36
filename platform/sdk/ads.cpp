#include "sdk/ads.h"

#include "core/log.h"
#include "core/trace.h"

#include <map>

namespace by::sdk::ads {
namespace {

struct Banner {
    bool created = false;
    bool wanted = false; // show requested
    BannerPosition position = BannerPosition::bottom_center;
    Color background{1, 1, 1, 1};
};

struct State {
    std::string key;
    std::string user_id;
    bool initialized = false;
    std::map<std::string, Banner> banners;
};

State& state() {
    static State s;
    return s;
}

void emit(const char* op, const char* format, const std::string& unit) {
    trace::Json fields = {{"op", op}, {"format", format}};
    if (!unit.empty()) fields["unit"] = unit;
    trace::emit("ad", fields);
}

void shown(const std::string& unit) {
    emit("banner", "banner", unit);
}

} // namespace

void set_sdk_key(const std::string& key) {
    state().key = key;
}
void set_user_id(const std::string& user_id) {
    state().user_id = user_id;
}

void initialize(std::function<void(const Configuration&)> on_initialized) {
    if (state().key.empty()) log::error("ad SDK: initialised without an SDK key");
    state().initialized = true;
    emit("init", "", {});
    if (on_initialized) on_initialized(Configuration{state().user_id});
}

bool initialized() {
    return state().initialized;
}

void create_banner(const std::string& unit, BannerPosition position) {
    if (unit.empty()) {
        log::error("ad SDK: a banner needs an ad unit identifier");
        return;
    }
    Banner& b = state().banners[unit];
    const bool was_created = b.created;
    b.created = true;
    b.position = position;
    if (!was_created && b.wanted) shown(unit);
}

void set_banner_background_color(const std::string& unit, Color color) {
    state().banners[unit].background = color;
}

void show_banner(const std::string& unit) {
    if (unit.empty()) {
        log::error("ad SDK: show_banner needs an ad unit identifier");
        return;
    }
    Banner& b = state().banners[unit];
    b.wanted = true;
    if (b.created) shown(unit);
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

void reset() {
    state() = State{};
}

} // namespace by::sdk::ads
