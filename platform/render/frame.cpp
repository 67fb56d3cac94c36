/*
 * Composes a frame from the scene's cameras and sprites, and keeps the output size and the drawing
 * hooks. Cameras draw in ascending depth: each clears if asked, then draws the sprites of its
 * layers, the overlays, and the sprites marked over_overlays. Screen layers follow once, after the
 * last camera. Overlays and screen layers share one id counter, and removal goes by that id.
 */
#include "platform/render/render.h"

#include "platform/render/pictures.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

#include <algorithm>
#include <map>

namespace by::render {
namespace {

// Cameras take their aspect and pointer mapping from this size, while draw_frame() scales to the
// painter's own size.
Size screen{1080, 1920};

struct Hooks {
    int next_id = 1;
    std::map<int, CameraOverlay> overlays;
    std::vector<std::tuple<int, int, ScreenLayer>> layers; // order, id, fn
};
Hooks& hooks() {
    static Hooks h;
    return h;
}

struct Placed {
    Camera* camera;
    long index;
};

// Walks the scene anew on each call, so the raw pointers are for immediate use. The stable sort
// leaves cameras of equal depth in visiting order.
std::vector<Placed> live_cameras() {
    std::vector<Placed> out;
    if (!has_engine()) return out;
    long index = 0;
    engine().visit_all([&](SceneObject& o) {
        ++index;
        if (!o.active_in_scene()) return;
        for (auto& c : o.components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled())
                out.push_back({cam, index});
    });
    std::stable_sort(out.begin(), out.end(),
                     [](const Placed& a, const Placed& b) { return a.camera->depth < b.camera->depth; });
    return out;
}

struct SpriteItem {
    Sprite* sprite;
    float z;
    long index;
};

} // namespace

void register_types() {
    Registry::get().add<Sprite>("Sprite");
    Registry::get().add<Camera>("Camera");
}

Size output_size() {
    return screen;
}
void set_output_size(Size s) {
    // A size with a zero or negative side is ignored and the previous one stays.
    if (s.w > 0 && s.h > 0) screen = s;
}

std::vector<Camera*> cameras() {
    std::vector<Camera*> out;
    for (auto& p : live_cameras())
        out.push_back(p.camera);
    return out;
}

// The first camera tagged MainCamera in depth order, else the one of lowest depth, or null when
// none is live.
Camera* main_camera() {
    auto list = cameras();
    for (Camera* c : list)
        if (c->object().tag == "MainCamera") return c;
    return list.empty() ? nullptr : list.front();
}

Camera* camera_drawing(const SceneObject& object) {
    const std::string layer = layer_of(object);
    auto list = cameras();
    // Searched from the highest depth down, so the answer is the topmost camera that shows the
    // layer.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->draws_layer(layer)) return *it;
    return nullptr;
}

int add_camera_overlay(CameraOverlay overlay) {
    const int id = hooks().next_id++;
    hooks().overlays[id] = std::move(overlay);
    return id;
}
void remove_camera_overlay(int id) {
    hooks().overlays.erase(id);
}

int add_screen_layer(int order, ScreenLayer layer) {
    const int id = hooks().next_id++;
    auto& list = hooks().layers;
    list.emplace_back(order, id, std::move(layer));
    // The new entry was appended last, so among equal orders the stable sort keeps the order of
    // adding.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    return id;
}
void remove_screen_layer(int id) {
    std::erase_if(hooks().layers, [id](const auto& l) { return std::get<1>(l) == id; });
}

void draw_frame(Painter& painter) {
    painter.begin_frame();
    painter.clear({0, 0, 0, 1});
    const auto cams = live_cameras();
    std::vector<SpriteItem> sprites;
    if (!cams.empty()) {
        long index = 0;
        engine().visit_all([&](SceneObject& o) {
            // Counted per object, so sprites on one object tie and keep their component order
            // through the stable sort.
            ++index;
            if (!o.active_in_scene()) return;
            for (auto& c : o.components())
                if (auto* s = dynamic_cast<Sprite*>(c.get()); s && s->enabled() && !s->picture.empty())
                    sprites.push_back({s, o.position().z, index});
        });
        std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteItem& a, const SpriteItem& b) {
            // Painted back to front: lower order first, then larger z, then visiting order. At
            // order 0 a sprite at z 5 goes under one at z 1, and a sprite of order 1 covers both.
            if (a.sprite->order != b.sprite->order) return a.sprite->order < b.sprite->order;
            if (a.z != b.z) return a.z > b.z;
            return a.index < b.index;
        });
    }
    for (const Placed& p : cams) {
        const Camera& cam = *p.camera;
        // Without clear, the camera draws on top of what earlier cameras left.
        if (cam.clear) painter.clear(cam.background);
        const Affine view = cam.view(painter.size());
        const auto draw_sprites = [&](bool over_overlays) {
            for (const SpriteItem& item : sprites) {
                const Sprite& s = *item.sprite;
                if (s.over_overlays != over_overlays || !cam.draws_layer(s.layer)) continue;
                const Color tint{s.color.r * s.material_color.r, s.color.g * s.material_color.g,
                                 s.color.b * s.material_color.b, s.color.a * s.material_color.a};
                painter.draw_picture(pictures::get(s.picture), view * s.world_transform(), s.local_rect(),
                                     tint, s.flip_x, s.flip_y);
            }
        };
        draw_sprites(false);
        // A copy: an overlay may remove itself while it draws.
        const auto overlays = hooks().overlays;
        for (auto& [id, fn] : overlays)
            fn(cam, painter);
        draw_sprites(true);
    }
    // Copied as well, so a layer may add or remove layers while it draws; the change shows from
    // the next frame.
    const auto layers = hooks().layers;
    for (auto& [order, id, fn] : layers)
        fn(painter);
}

} // namespace by::render
