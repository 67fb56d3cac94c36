#pragma once
// Sprites: a picture drawn in the world at its object's transform.
#include "platform/render/geometry.h"

#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>

namespace by::render {

// An axis-aligned box in world units.
struct Bounds {
    Vec2 center;
    Vec2 size;
    Vec2 min() const { return {center.x - size.x * 0.5f, center.y - size.y * 0.5f}; }
    Vec2 max() const { return {center.x + size.x * 0.5f, center.y + size.y * 0.5f}; }
    Vec2 extents() const { return size * 0.5f; }
    bool contains(Vec2 p) const;
};

class Sprite : public Component {
public:
    std::string picture;  // resource path; empty draws nothing
    Color color;          // the sprite's own colour, alpha included
    Color material_color; // the material's colour, multiplied in
    bool flip_x = false;
    bool flip_y = false;
    int order = 0;                 // draw order among the sprites a camera sees; higher is in front
    Vec2 size;                     // world size before the object's scale; (0, 0): the picture's own size
                                   // at pixels_per_unit
    Vec2 pivot{0.5f, 0.5f};        // the point of the picture on the object's position, 0..1 from bottom left
    std::string layer = "Default"; // which cameras draw it (Camera::layers)
    // Drawn after the camera's overlays instead of among the sprites: the front of a glass over the
    // liquid inside it.
    bool over_overlays = false;
    // The picture's own turn in degrees about the object's position, drawn only (an animation's sway):
    // the object, its body and its colliders keep their angle.
    float turn = 0;

    void set_picture(const std::string& path) { picture = path; }
    // The world size before the object's scale: `size`, or the picture's own.
    Vec2 drawn_size() const;
    // The rectangle in the object's own frame.
    Rect local_rect() const;
    // The box around the sprite in the world, rotation and scale included.
    Bounds world_bounds() const;
    // The picture's rectangle in the object's frame, carried to the world.
    Affine world_transform() const;

    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Sprite>& d);
};

// The object's own frame as a plane map into the world (its position, rotation and scale).
Affine world_affine(const SceneObject& object);
// The layer an object is drawn and pressed in: its sprite's, else "Default".
std::string layer_of(const SceneObject& object);

} // namespace by::render
