#include "platform/render/pictures.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace by::render {
namespace {

// `o` and what under it shows once `o` is switched on: children switched off themselves are skipped, or
// a screen's hidden parts (the buildings not yet claimed) would be made and held for nothing.
void visit(const SceneObject& o, const std::function<void(const SceneObject&)>& fn) {
    fn(o);
    for (const auto& c : o.children())
        if (c->active_self()) visit(*c, fn);
}

std::vector<Prefetcher>& prefetchers() {
    static std::vector<Prefetcher> list;
    return list;
}

// The sprites under `root` (or every one that shows, for null), each at the raster step the topmost
// camera drawing its layer will draw it at.
void prefetch_sprites(const SceneObject* root, Painter& painter) {
    const std::vector<Camera*> live = cameras();
    std::vector<const Camera*> cams(live.begin(), live.end());
    std::vector<const Sprite*> sprites;
    const auto take = [&](const SceneObject& o) {
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (const auto* cam = dynamic_cast<const Camera*>(c.get()); cam && root) cams.push_back(cam);
            if (const auto* s = dynamic_cast<const Sprite*>(c.get()); s && !s->picture.empty())
                sprites.push_back(s);
        }
    };
    if (root)
        visit(*root, take);
    else
        engine().visit_all([&](SceneObject& o) {
            if (o.active_in_scene()) take(o);
        });
    // The topmost camera drawing a layer is the one whose view shows it.
    std::stable_sort(cams.begin(), cams.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Sprite* s : sprites) {
        const auto cam = std::find_if(cams.rbegin(), cams.rend(),
                                      [&](const Camera* c) { return c->draws_layer(s->layer); });
        if (cam == cams.rend()) continue;
        const Placement at = place((*cam)->view(painter.size()) * s->world_transform(), s->local_rect());
        if (!(at.w > 0.01f && at.h > 0.01f)) continue; // drawn at no size: nothing is made for it
        const Picture& picture = pictures::get(s->picture);
        const int step = pictures::scale_step(picture, at.w, at.h, painter.keeps_textures());
        if (!painter.keep_for_next_screen(picture, step)) pictures::prefetch(picture, step);
    }
}

void prefetch_for(const SceneObject* root, Painter& painter) {
    prefetch_sprites(root, painter);
    for (const Prefetcher& more : prefetchers())
        more(root, painter);
}

} // namespace

void add_prefetcher(Prefetcher prefetcher) {
    prefetchers().push_back(std::move(prefetcher));
}

void prefetch(const SceneObject& root) {
    Renderer* r = current_renderer();
    if (!r || r->backend() != BackendKind::window || !r->painter()) return;
    prefetch_for(&root, *r->painter());
}

void prefetch_shown(Painter& painter) {
    if (has_engine()) prefetch_for(nullptr, painter);
}

} // namespace by::render
