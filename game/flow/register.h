#pragma once
// The game's component types and enumerations, as scene files name them.
namespace by::game {

// Registers every component type and enumeration of the game; call once before any content is read.
void register_types();

} // namespace by::game
