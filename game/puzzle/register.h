#pragma once
// The puzzle area's component types, with the result panels they open.
namespace by::game {

void register_puzzle_types();

} // namespace by::game
