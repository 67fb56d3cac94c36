/*
 * Places, pans and zooms the camera over a list of building positions. on_create collects those
 * positions and the map's edges, which the later moves and clamps rely on. Drag and zoom pass
 * through ClampCamera, while the moves to a building go straight to its position. isReachingTarget
 * switches the per-frame input off, and isClicked marks a press whose grabbed point is held in
 * dragOrigin.
 */
#include "game/maps/Orv_MapCameraController.h"

#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"

#include <cmath>

namespace by::game {
namespace {

// Moves to a building use this depth; panning and zooming keep the depth the camera already has.
constexpr float camera_z = -10;

// The lower bound is tested first.
float clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// On an axis where the view is larger than the map no position keeps it inside; the camera then rests
// on the map's centre instead of jumping between the two edges.
float clamp_axis(float v, float map_min, float map_max, float half_view) {
    // With a map from -10 to 10 and a half view of 4, the camera may go from -6 to 6. With a half
    // view of 12 the bounds cross, at 2 and -2, and the result is the centre, 0.
    const float lo = map_min + half_view, hi = map_max - half_view;
    if (lo > hi) return (map_min + map_max) * 0.5f;
    return clamp(v, lo, hi);
}

// The value is both the number of buildings claimed and the zero-based index of the next one.
int building_level() {
    return by::store::current().get_int("buildingLevel");
}

} // namespace

void Orv_MapCameraController::on_create() {
    cameraPoses.clear();
    if (ActiveBuildingsParent) {
        cameraPoses.reserve(ActiveBuildingsParent->children().size());
        // Child order decides which place belongs to which building, so it has to match the order
        // in which buildings are claimed.
        for (auto& c : ActiveBuildingsParent->children()) {
            const Vec3 p = c->position();
            cameraPoses.push_back({p.x, p.y});
        }
    }
    const int level = building_level();
    // The last claimed building is one below the level: level 3 starts over place 2. Level 0 has
    // none, so place 0 is used.
    if (const Vec2* p = place(level != 0 ? add_saturated(level, -1) : 0); p && cam) {
        Handle<Orv_MapCameraController> self(this);
        tween::move(cam->object(), {p->x, p->y, camera_z}, 0).ease(tween::Ease::linear).on_complete([self] {
            if (self && self->cam) self->dragOrigin = self->cam->object().position();
        });
    }
    if (mapRenderer) {
        const Vec3 p = mapRenderer->object().position();
        const Vec2 s = mapRenderer->world_bounds().size;
        mapMinX = p.x - s.x * 0.5f;
        mapMaxX = p.x + s.x * 0.5f;
        mapMinY = p.y - s.y * 0.5f;
        mapMaxY = p.y + s.y * 0.5f;
    }
}

// The pointer leads into cameraPoses and is good only until that list changes. Once every building
// is claimed the level equals the list's size and the result is null.
const Vec2* Orv_MapCameraController::place(int i) const {
    if (i < 0 || i >= static_cast<int>(cameraPoses.size())) return nullptr;
    return &cameraPoses[static_cast<std::size_t>(i)];
}

void Orv_MapCameraController::on_frame() {
    if (!isReachingTarget) PanCamera();
}

// Dereferences cam without a test, so callers check it first, as PanCamera does.
Vec3 Orv_MapCameraController::pointer_world() const {
    return cam->screen_to_world(input::pointer_position());
}

void Orv_MapCameraController::PanCamera() {
    if (!cam) return;
    SceneObject& camera = cam->object();
    if (input::pointer_went_down() && !isClicked) {
        dragOrigin = pointer_world();
        isClicked = true;
    }
    const auto& touches = input::touches();
    if (touches.size() == 2 && isClicked) {
        const input::Touch& a = touches[0];
        const input::Touch& b = touches[1];
        // Subtracting each finger's delta gives its previous position, so the pinch needs no state
        // between frames. Spreading the fingers by 50 pixels passes 0.5 to Zoom, which brings the
        // view closer.
        const Vec2 a_before = a.position - a.delta, b_before = b.position - b.delta;
        const float before = std::hypot(a_before.x - b_before.x, a_before.y - b_before.y);
        const float now = std::hypot(a.position.x - b.position.x, a.position.y - b.position.y);
        Zoom((now - before) * 0.01f);
        // The first finger may lift while the second still touches; that release must still end the
        // press, or the next drag would start from the point grabbed before the pinch.
        if (input::pointer_went_up()) isClicked = false;
    } else if (input::pointer_held() && isClicked) {
        const Vec3 here = pointer_world();
        const Vec3 at = camera.position();
        // Shifts the camera so that the grabbed point comes back under the pointer. If x 2 was
        // grabbed and the pointer now reads 5, the camera moves by -3 and the pointer reads 2
        // again.
        camera.set_position(ClampCamera({dragOrigin.x - here.x + at.x, dragOrigin.y - here.y + at.y, at.z}));
    } else if (input::pointer_went_up()) {
        isClicked = false;
    }
    // Runs even with the wheel at rest, so the position is clamped again on each frame that pans.
    Zoom(input::axis("Mouse ScrollWheel"));
}

void Orv_MapCameraController::Zoom(float zoomValue) {
    if (!cam) return;
    // The size changes before the position is clamped, because ClampCamera works from the new
    // size: zooming out near an edge would otherwise show what lies beyond the map.
    cam->orthographic_size = clamp(cam->orthographic_size - zoomValue, minCamSize, maxCamSize);
    cam->object().set_position(ClampCamera(cam->object().position()));
}

Vec3 Orv_MapCameraController::ClampCamera(Vec3 targetPos) const {
    if (!cam) return targetPos;
    // The orthographic size is half the view's height; multiplied by the aspect it gives half the
    // width. Size 5 at aspect 0.5 covers 2.5 to either side.
    const float h = cam->orthographic_size;
    const float w = h * cam->aspect();
    return {clamp_axis(targetPos.x, mapMinX, mapMaxX, w), clamp_axis(targetPos.y, mapMinY, mapMaxY, h),
            targetPos.z};
}

// Flies to the place at the level itself, the building about to be claimed, so it must run before
// the level is raised. Arriving does not clear isReachingTarget; land_at or the claim has to.
void Orv_MapCameraController::MoveCameraToTargetPos() {
    isReachingTarget = true;
    isClicked = false;
    const Vec2* p = place(building_level());
    if (!p || !cam) return;
    Handle<Orv_MapCameraController> self(this);
    tween::move(cam->object(), {p->x, p->y, camera_z}, 0.5).ease(tween::Ease::linear).on_complete([self] {
        if (self && self->cam) self->dragOrigin = self->cam->object().position();
    });
}

// Jumps to the same place as the flight but leaves isReachingTarget as it is, so panning is not
// switched off.
void Orv_MapCameraController::MoveCameraCurrentBuildingPlace() {
    isClicked = false;
    const Vec2* p = place(building_level());
    if (!p || !cam) return;
    tween::move(cam->object(), {p->x, p->y, camera_z}, 0).ease(tween::Ease::flash);
}

void Orv_MapCameraController::land_at(int i) {
    isReachingTarget = false;
    isClicked = false;
    if (!cam) return;
    // The flight is stopped before the position is set, or its next step would carry the camera
    // off again. If i names no place, the camera stays where the flight was cut.
    tween::kill(cam->object());
    if (const Vec2* p = place(i)) cam->object().set_position({p->x, p->y, camera_z});
    dragOrigin = cam->object().position();
}

void Orv_MapCameraController::describe_state(nlohmann::ordered_json& out) const {
    out["isReachingTarget"] = isReachingTarget;
    out["isClicked"] = isClicked;
}

void Orv_MapCameraController::describe(Describer<Orv_MapCameraController>& d) {
    using M = Orv_MapCameraController;
    d.required("cam", &M::cam)
        .field("minCamSize", &M::minCamSize)
        .field("maxCamSize", &M::maxCamSize)
        .required("mapRenderer", &M::mapRenderer)
        .required("ActiveBuildingsParent", &M::ActiveBuildingsParent)
        .field("isReachingTarget", &M::isReachingTarget)
        .op("MoveCameraToTargetPos", &M::MoveCameraToTargetPos)
        .op("MoveCameraCurrentBuildingPlace", &M::MoveCameraCurrentBuildingPlace);
}

} // namespace by::game
