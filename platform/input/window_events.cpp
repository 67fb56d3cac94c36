/*
 * Translates SDL events into the injection calls, converting positions to screen pixels on the
 * way. pump_window drains all pending events, offering each first to take_app_event, which handles
 * background and focus changes, and then sorting the rest into mouse, wheel, finger and key input.
 * The finger table lives between calls, so a finger keeps its small id from down to up.
 */
#include "platform/input/window_events.h"

#include "platform/input/input.h"

#include "platform/render/renderer.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <map>

namespace by::input {
namespace {

// SDL finger ids are large and arbitrary; scenarios and game code see small ones, lowest free first.
std::map<SDL_FingerID, int>& finger_ids() {
    static std::map<SDL_FingerID, int> ids;
    return ids;
}

// Only a down event may create an id. Motion or up of an unknown finger gives -1, and the caller
// drops the event.
int finger_id(SDL_FingerID f, bool create) {
    auto& ids = finger_ids();
    if (auto it = ids.find(f); it != ids.end()) return it->second;
    if (!create) return -1;
    int id = 0;
    // Tries 0, 1, 2 and so on until no finger has the number: with 0 and 2 in use, the result is
    // 1. The break comes before the increment, so `id` stays on the free number.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [k, v] : ids)
            taken = taken || v == id;
        if (!taken) break;
    }
    ids[f] = id;
    return id;
}

std::string key_name(SDL_Keycode key) {
    if (key == SDLK_AC_BACK) return "escape";
    std::string name = SDL_GetKeyName(key);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes of
    // non-ASCII key names can be. "Left Shift" becomes "left shift".
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

} // namespace

// Returns true when the event was used up. Several events can report one change, such as focus
// lost and minimised; set_background ignores the repeats.
bool take_app_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        set_background(true);
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        set_background(false);
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            set_background(true);
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
            set_background(false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool pump_window(render::Renderer& r) {
    SDL_Window* w = r.window();
    if (!w) return false;
    bool quit = false;
    int ww = 0, wh = 0;
    // Finger positions arrive as fractions of the window, so its size is needed to scale them: 0.5
    // across a width of 800 is 400.
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (take_app_event(e)) continue;
        switch (e.type) {
        case SDL_QUIT:
            // The loop goes on after a quit request, so events behind it are still queued.
            quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also sends touches as imitation mouse events. Those are skipped here and in the
            // motion case, or one finger would act twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            {
                const Vec2 p =
                    r.window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    pointer_down(p.x, p.y);
                else
                    pointer_up(p.x, p.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            {
                const Vec2 p =
                    r.window_to_screen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                pointer_move(p.x, p.y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            float v = e.wheel.preciseY;
            // With flipped scrolling SDL reports the opposite sign, so it is turned back. Two
            // notches up then give 2 * 0.1 = 0.2 on the axis.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) v = -v;
            wheel(v * 0.1f);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = finger_id(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            const Vec2 p = r.window_to_screen({e.tfinger.x * ww, e.tfinger.y * wh});
            const TouchEvent te = e.type == SDL_FINGERDOWN ? TouchEvent::down
                                  : e.type == SDL_FINGERUP ? TouchEvent::up
                                                           : TouchEvent::move;
            touch(id, te, p.x, p.y);
            // Released only after the up event is queued, which frees the number for the next
            // finger.
            if (e.type == SDL_FINGERUP) finger_ids().erase(e.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
            // Repeats sent while a key is held are not new presses.
            if (!e.key.repeat) key_down(key_name(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            key_up(key_name(e.key.keysym.sym));
            break;
        default:
            break;
        }
    }
    return quit;
}

} // namespace by::input
