// Opens the window backend on a scene, as the game does, for the outside window check:
//   render_window_demo --scene NAME [--size WxH] [--frames N]
// Content comes from $BORANYELLI_CONTENT. Runs until the window closes or N frames have passed.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string scene;
    by::render::Size size{1080, 1920};
    long frames = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--scene"))
            scene = argv[i + 1];
        else if (!std::strcmp(argv[i], "--size") &&
                 std::sscanf(argv[i + 1], "%dx%d", &size.w, &size.h) == 2) {
        } else if (!std::strcmp(argv[i], "--frames"))
            frames = std::atol(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: %s --scene NAME [--size WxH] [--frames N]\n", argv[0]);
            return 2;
        }
    }
    if (scene.empty()) {
        std::fprintf(stderr, "usage: %s --scene NAME [--size WxH] [--frames N]\n", argv[0]);
        return 2;
    }
    try {
        by::render::register_types();
        by::ui::register_types();
        by::Engine engine;
        engine.set_build_list({scene});
        engine.start_in_scene(scene);
        by::render::Renderer renderer({by::render::BackendKind::window, size});
        by::input::InputSystem input;
        engine.add_system(&input);
        engine.add_system(&renderer);
        for (long n = 0; frames <= 0 || n < frames; ++n) {
            if (by::input::pump_window(renderer)) break;
            engine.frame(1.0 / 60);
            SDL_Delay(16);
        }
        engine.remove_system(&renderer);
        engine.remove_system(&input);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_window_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
