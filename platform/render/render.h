#pragma once
// The drawing module: what a frame draws and the hooks other modules draw through.
//
// A frame: every live camera in ascending depth (ties in tree order) clears to its background when
// `clear` is set, draws the sprites of its layers (by `order`, then farther z first, then tree order),
// then its overlays, then the sprites marked `over_overlays`; after every camera the screen layers (the
// user interface) draw on top.
#include "platform/render/camera.h"
#include "platform/render/geometry.h"
#include "platform/render/painter.h"
#include "platform/render/sprite.h"

#include <functional>
#include <vector>

namespace by::render {

// Adds Sprite and Camera to the registry.
void register_types();

// The screen in pixels: the output size of the run (--size); 1080 × 1920 until set.
Size output_size();
void set_output_size(Size size);

// Live cameras in drawing order.
std::vector<Camera*> cameras();
// The camera game code means by "the main camera": the first live one on an object tagged
// "MainCamera", else the first in drawing order; null when no camera is live.
Camera* main_camera();
// The topmost live camera that draws `object`'s layer, or null.
Camera* camera_drawing(const SceneObject& object);

// Drawing over a camera's view once its sprites are down (a video on the camera's near plane): the
// painter's target is the whole screen at painter.size(). Returns an id for remove_camera_overlay.
using CameraOverlay = std::function<void(const Camera&, Painter&)>;
int add_camera_overlay(CameraOverlay overlay);
void remove_camera_overlay(int id);

// Drawing over every camera (the user interface), in ascending `order`.
using ScreenLayer = std::function<void(Painter&)>;
int add_screen_layer(int order, ScreenLayer layer);
void remove_screen_layer(int id);

// Draws the current state of the world into `painter`, whose target shows the whole screen.
void draw_frame(Painter& painter);

} // namespace by::render
