#pragma once
// Drawing the liquid over a camera's view, as a camera overlay.
#include "platform/render/camera.h"
#include "platform/render/painter.h"

namespace by::physics {

class LiquidSpawner;

void draw_liquid(const render::Camera& camera, render::Painter& painter);
// Frees the drawing buffers of a spawner that is going away.
void forget_liquid_canvas(const LiquidSpawner& spawner);

} // namespace by::physics
