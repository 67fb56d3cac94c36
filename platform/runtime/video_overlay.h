#pragma once
// Shows the pictures of playing videos on their cameras: each over its target camera's view (the main
// camera when none is set), after the camera's sprites, fitted to the screen's height and centred.
namespace by::runtime {

// Installs the overlay; returns its id for render::remove_camera_overlay.
int install_video_overlay();

} // namespace by::runtime
