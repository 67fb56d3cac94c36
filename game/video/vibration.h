#pragma once
// Haptic feedback plays only while the vibration switch reads exactly "On".
#include "platform/store/store.h"

namespace by::game {

inline bool vibration_on() {
    return by::store::current().get_string("Vibration_State") == "On";
}

} // namespace by::game
