#pragma once
// The physics module: bodies, colliders, contacts, presses on colliders and the liquid.
//
// install() adds the world to the engine as a frame system (before input, so presses see this frame's
// shapes), makes presses in the world go to colliders, and draws the liquid on every camera.
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/liquid.h"
#include "platform/physics/settings.h"
#include "platform/physics/world.h"

namespace by::physics {

// Adds Body, the colliders, LiquidSpawner, LiquidParticle and PhysicsSettings to the registry.
void register_types();

// Creates the world of this run and hooks it into the engine; uninstall() undoes it.
World& install(Engine& engine, WorldSettings settings = {});
void uninstall(Engine& engine);

} // namespace by::physics
