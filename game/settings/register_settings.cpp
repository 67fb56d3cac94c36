/*
 * Registers the settings components under their names and gives the camera projection values their
 * text names.
 */
#include "game/settings/register_settings.h"

#include "game/settings/Camera_Settings.h"
#include "game/settings/UI_Manager.h"

#include "platform/core/registry.h"

namespace by::game {

void register_settings_types() {
    EnumNames::add<Camera_Settings::Camera_Type>(
        {{"Ortographic", Camera_Settings::Camera_Type::Ortographic},
         {"Perspective", Camera_Settings::Camera_Type::Perspective}});
    auto& r = Registry::get();
    r.add<UI_Manager>("UI_Manager");
    // panel_camera() compares type names with this exact text, so both must change together.
    r.add<Camera_Settings>("Camera_Settings");
}

} // namespace by::game
