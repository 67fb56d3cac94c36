#pragma once
// The collection screens' component types and enumerations, registered with the scene file reader.
namespace by::game {
void register_maps();
}
