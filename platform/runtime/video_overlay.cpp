#include "platform/runtime/video_overlay.h"

#include "platform/render/render.h"
#include "platform/video/video_player.h"

#include <algorithm>

namespace by::runtime {

int install_video_overlay() {
    return render::add_camera_overlay([](const render::Camera& camera, render::Painter& painter) {
        const render::Camera* main = render::main_camera();
        for (const video::VideoDraw& d : video::videos_to_draw()) {
            const bool mine = d.camera ? d.camera == &camera.object() : &camera == main;
            if (!mine || d.alpha <= 0 || d.frame->width <= 0 || d.frame->height <= 0) continue;
            // A clip fits the screen whole and keeps its shape, centred as the interface's middle is: its
            // captions are never cut off on a taller phone, and the answer cards stay where it expects them.
            const auto screen = painter.size();
            const float sw = static_cast<float>(screen.w), sh = static_cast<float>(screen.h);
            const float fw = static_cast<float>(d.frame->width), fh = static_cast<float>(d.frame->height);
            const float k = std::min(sw / fw, sh / fh);
            const float w = fw * k, h = fh * k;
            const float x0 = (sw - w) * 0.5f, y0 = (sh - h) * 0.5f;
            const render::Rect dst{x0, y0, x0 + w, y0 + h};
            const video::Frame& f = *d.frame;
            if (f.format == video::PixelFormat::yuv420)
                painter.draw_yuv420(d.player, f.planes, f.pitches, f.width, f.height, dst, d.alpha, f.serial);
            else
                painter.draw_rgba(d.player, f.planes[0], f.width, f.height, dst, d.alpha, f.serial);
        }
    });
}

} // namespace by::runtime
