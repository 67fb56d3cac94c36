#pragma once
// The tags and object names that puzzle pieces recognise. Tags are tested on the other object of a
// contact; names are compared whole. Content files spell them the same way.
namespace by::game::tags {

// The two characters bear their own name as tag and as object name.
inline constexpr const char* Boran = "Boran";
inline constexpr const char* Yelli = "Yelli";
// A lethal physical object (not a character).
inline constexpr const char* Player = "Player";
// A particle of the liquid.
inline constexpr const char* Metaball_liquid = "Metaball_liquid";
// The ground: Yelli starts walking the first time she lands on it.
inline constexpr const char* Plane = "Plane";
inline constexpr const char* FailTrigger = "FailTrigger";
inline constexpr const char* CompleteTrigger = "CompleteTrigger";

} // namespace by::game::tags

namespace by::game::names {

// The holder of the result panels and effect templates.
inline constexpr const char* Cameras = "Cameras";
// Destroyed whenever a puzzle is left.
inline constexpr const char* Rock = "Rock";
inline constexpr const char* Toxic2D = "Toxic2D";

} // namespace by::game::names
