#pragma once
// Pins a camera's zoom: a fixed field of view for a perspective camera, a fixed orthographic size for an
// orthographic one, put back every frame whatever changed it.
#include "platform/core/engine.h"
#include "platform/render/camera.h"

#include <cstdint>

namespace by::game {

class Camera_Settings : public Component {
public:
    enum class Camera_Type : std::int32_t { Ortographic = 0, Perspective = 1 };
    static constexpr float field_of_view = 35.9544f;
    static constexpr float orthographic_size = 6.0f;

    Camera_Type Camera_DropDown = Camera_Type::Ortographic;

    void on_start() override;
    void on_frame() override;
    static void describe(Describer<Camera_Settings>& d);

private:
    void pin();
    Handle<render::Camera> Camera;
};

} // namespace by::game
