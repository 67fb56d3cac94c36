/*
 * Writes the fixed zoom value for the chosen projection into the camera, once at start and again
 * each frame, leaving the other projection's value alone.
 */
#include "game/settings/Camera_Settings.h"

#include "platform/core/registry.h"

namespace by::game {

void Camera_Settings::on_start() {
    // With no camera on this object the handle stays empty and pin() returns at once.
    if (auto* camera = object().get<render::Camera>()) Camera = camera;
    pin();
}

void Camera_Settings::on_frame() {
    pin();
}

void Camera_Settings::pin() {
    if (!Camera) return;
    if (Camera_DropDown == Camera_Type::Perspective) {
        if (Camera->field_of_view != field_of_view) Camera->field_of_view = field_of_view;
    } else if (Camera_DropDown == Camera_Type::Ortographic) {
        if (Camera->orthographic_size != orthographic_size) Camera->orthographic_size = orthographic_size;
    }
}

void Camera_Settings::describe(Describer<Camera_Settings>& d) {
    d.field("Camera_DropDown", &Camera_Settings::Camera_DropDown);
}

} // namespace by::game
