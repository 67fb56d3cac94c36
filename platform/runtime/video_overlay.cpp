#include "video_overlay.h"

#include "render/render.h"
#include "video/video_player.h"

namespace by::runtime {

int install_video_overlay() {
    return render::add_camera_overlay([](const render::Camera& camera, render::Painter& painter) {
        const render::Camera* main = render::main_camera();
        for (const video::VideoDraw& d : video::videos_to_draw()) {
            const bool mine = d.camera ? d.camera == &camera.object() : &camera == main;
            if (!mine || d.alpha <= 0 || d.frame->width <= 0 || d.frame->height <= 0) continue;
            // A clip fills the screen's height and keeps its shape; a wider one is cut at the sides.
            const auto screen = painter.size();
            const float h = static_cast<float>(screen.h);
            const float w = h * static_cast<float>(d.frame->width) / static_cast<float>(d.frame->height);
            const float x0 = (static_cast<float>(screen.w) - w) * 0.5f;
            const render::Rect dst{x0, 0, x0 + w, h};
            const video::Frame& f = *d.frame;
            if (f.format == video::PixelFormat::yuv420)
                painter.draw_yuv420(d.player, f.planes, f.pitches, f.width, f.height, dst, d.alpha, f.serial);
            else
                painter.draw_rgba(d.player, f.planes[0], f.width, f.height, dst, d.alpha, f.serial);
        }
    });
}

} // namespace by::runtime
