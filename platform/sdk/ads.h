#pragma once
// The ad mediation SDK as the game sees it, simulated: it keeps the state a real SDK would (initialised,
// banners created, shown or hidden) and reports every call the player would notice as a trace event
// `ad` {op, format}. No network is involved.
#include "core/math.h"

#include <functional>
#include <string>

namespace by::sdk::ads {

// What the initialised event delivers; the game reads nothing of it yet.
struct Configuration {
    std::string user_id;
};

enum class BannerPosition { top_center, bottom_center };

void set_sdk_key(const std::string& key);
void set_user_id(const std::string& user_id);
// Initialises the SDK and raises `on_initialized` once it is ready (within the call: the simulation
// needs no network). A second call raises it again, as the real SDK does.
void initialize(std::function<void(const Configuration&)> on_initialized);
bool initialized();

// Banners by ad unit identifier. Showing a banner that was never created keeps the request and shows it
// once it is created, so the order of creation and showing does not matter. Trace: `ad` {op: banner}.
void create_banner(const std::string& unit, BannerPosition position);
void set_banner_background_color(const std::string& unit, Color color);
void show_banner(const std::string& unit);
void hide_banner(const std::string& unit);
bool banner_created(const std::string& unit);
bool banner_visible(const std::string& unit);
BannerPosition banner_position(const std::string& unit);

// Forgets everything (a new run in the same process, as tests make).
void reset();

} // namespace by::sdk::ads
