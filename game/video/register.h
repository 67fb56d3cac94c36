#pragma once
// The video chapters' component types.
namespace by::game {

void register_video_types();

} // namespace by::game
