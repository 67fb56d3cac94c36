#pragma once
// The building map's own camera: it starts over the last claimed building, pans with a drag, zooms with
// a pinch or the scroll wheel between its two sizes, keeps the view on the map picture, and flies to the
// building being claimed with input off.
#include "platform/core/engine.h"

#include "platform/render/camera.h"
#include "platform/render/sprite.h"

#include <vector>

namespace by::game {

class Orv_MapCameraController : public Component {
public:
    Handle<render::Camera> cam;
    float minCamSize = 3;
    float maxCamSize = 8;
    Handle<render::Sprite> mapRenderer;
    Handle<SceneObject> ActiveBuildingsParent;
    std::vector<Vec2> cameraPoses;
    // A fly-to is in progress: input is ignored until the building claim clears it.
    bool isReachingTarget = false;
    bool isClicked = false;

    void PanCamera();
    void Zoom(float zoomValue);
    Vec3 ClampCamera(Vec3 targetPos) const;
    void MoveCameraToTargetPos();
    void MoveCameraCurrentBuildingPlace();
    // Ends a flight at once, the camera on place `i` (a claim cut short by leaving the map).
    void land_at(int i);

    void on_create() override;
    void on_frame() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Orv_MapCameraController>& d);

private:
    // The camera place of building `i`, or nothing when `i` names no place.
    const Vec2* place(int i) const;
    Vec3 pointer_world() const;
    Vec3 dragOrigin;
    float mapMinX = 0, mapMaxX = 0, mapMinY = 0, mapMaxY = 0;
};

} // namespace by::game
