#pragma once
// Cameras: each active camera draws the world seen from its object's position over the whole screen,
// in the order of `depth`. Screen pixels have their origin at the top left, y downwards, and span the
// output size (--size), whatever the window's own size.
//
// The scene's depth is the plane z = 0. A perspective camera is drawn as the orthographic view of its
// field of view at that plane: half the visible height is |z| × tan(field_of_view / 2), z being the
// camera's own (10 units away when the camera sits on the plane). Camera rotation is not applied.
#include "platform/render/geometry.h"

#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace by::render {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographic_size = 5; // half the visible height in world units
    float field_of_view = 60;    // degrees, vertical; perspective only
    float depth = 0;             // cameras draw in ascending depth; the highest is on top
    Color background{0, 0, 0, 1};
    bool clear = true;               // fill the screen with `background` before drawing
    std::vector<std::string> layers; // sprite layers drawn; empty: every layer
    // World units that always show across (0: none). On a screen narrower than the size asks for, the
    // view grows in height instead of cutting the sides off.
    float fit_width = 0;

    // Output width ÷ height.
    float aspect() const;
    // Half the visible height at the scene's depth, for either projection.
    float half_height() const;
    // Screen pixels to the point on the scene's plane (z = 0).
    Vec3 screen_to_world(Vec2 px) const;
    Vec2 world_to_screen(Vec3 world) const;
    bool draws_layer(const std::string& layer) const;
    // World to target pixels for a target of `target` pixels showing the whole screen.
    Affine view(Size target) const;

    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Camera>& d);
};

} // namespace by::render
