#pragma once
// The hazards, movers and pipe pieces that puzzles are built of.
namespace by::game {

void register_piece_types();

} // namespace by::game
