#pragma once
// The three steps with which every puzzle piece reports how an attempt ended.
#include "platform/core/engine.h"

namespace by::game::outcome {

// "GeneralLevel" + 1, then "Pin_Level" + 1. Once per attempt, and never after the fail panel of the
// attempt has opened: a lost puzzle must not count as solved, nor a solved one twice.
void level_advance();
// Opens the complete panel with the tick, unless the fail panel already shows.
void complete_panel_step(const Handle<SceneObject>& F_Object, const Handle<SceneObject>& C_Object);
// Opens the fail panel, unless the complete panel already shows.
void fail_panel_step(const Handle<SceneObject>& F_Object, const Handle<SceneObject>& C_Object);

// Moves `object` by `step` along its own axes: its rotation turns the step, its scale never does, so
// a mirrored sprite still goes where its axes point.
void translate_own_axes(SceneObject& object, Vec2 step);

} // namespace by::game::outcome
