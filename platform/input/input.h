#pragma once
// Input: one path for the window and for scenarios. Both queue events with the injection functions below
// (positions in screen pixels: origin top left, y down, over the output size); InputSystem::latch_input
// (frame step 2) applies the queued events as this frame's input, which game code then reads.
//
// The primary pointer is the mouse (or a scenario's `pointer`) or, on a touch screen, the first touch:
// the touch that goes down while no touch is down drives it until it goes up.
//
// Presses (frame step 4, InputSystem::deliver_presses): when the pointer goes down, the user interface is
// asked first (see ui/ui.h): an interactable button under it takes the press and becomes the selected
// object, and clicks, running its bindings, when the pointer goes up over it again (a tap: down in one
// frame, up in the next). A press caught by any other UI element goes nowhere. Otherwise the cameras are
// tried from the topmost down: the topmost pressable object under the pointer through the first camera
// that has one gets on_press() on each of its live components at once.
#include "platform/core/engine.h"
#include "platform/render/camera.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace by::render {
class Renderer;
}

namespace by::input {

// ---- Injection ----------------------------------------------------------------------------------------
void pointer_down(float x, float y);
void pointer_move(float x, float y);
void pointer_up(float x, float y);
enum class TouchEvent { down, move, up };
void touch(int id, TouchEvent event, float x, float y);
// Adds `value` to the "Mouse ScrollWheel" axis of the next latched frame (one wheel notch is 0.1).
void wheel(float value);
// Key names in lower case: "1", "2", "space", "escape", "a", "return", "left" ... A phone's back button is
// "escape".
void key_down(const std::string& name);
void key_up(const std::string& name);
// Forgets queued events, held keys, touches and the pointer (a new run or test).
void reset();

// ---- Queries (this frame's input) ---------------------------------------------------------------------
// While the world's input is held back (see below) the pointer, touch and wheel queries read as idle.
bool pointer_went_down();
bool pointer_held();
bool pointer_went_up();
Vec2 pointer_position();

enum class TouchPhase { began, moved, stationary, ended };
struct Touch {
    int id = 0;
    Vec2 position;
    Vec2 delta; // movement since the last frame
    TouchPhase phase = TouchPhase::began;
};
// Touches in the order they went down; one that ended this frame is listed once more with `ended`.
const std::vector<Touch>& touches();
// Axes: "Mouse ScrollWheel" (the wheel this frame); any other name reads 0.
float axis(const std::string& name);
bool key_went_down(const std::string& name);
bool key_held(const std::string& name);
bool key_went_up(const std::string& name);

// The digit keys that hand out progress are for development and tests: they read as never pressed unless
// the run enables them (`--dev-keys`). Off after reset().
void set_dev_keys(bool on);
bool dev_keys();
bool dev_key_went_down(const std::string& name);

// A paused game takes no input but its panel's: buttons still click, while pointer, touch and wheel
// queries read as idle and presses reach nothing in the world. Held back until released; off after reset().
void hold_world_input(bool held);
bool world_input_held();

// ---- The application ----------------------------------------------------------------------------------
// The app going to the background (the window losing the focus or minimised, a phone's background events,
// a scenario's `background`) and coming back. in_background() follows at once; the game sees the change
// as an edge of the next latched frame.
void set_background(bool on);
bool in_background();
bool went_to_background();
bool came_to_foreground();

class InputSystem : public System {
public:
    void latch_input() override;
    void deliver_presses() override;
};

// ---- What a press in the world can hit ----------------------------------------------------------------
struct PressCandidate {
    SceneObject* object = nullptr;
    int order = 0; // as a sprite's order: higher is in front
    float z = 0;   // nearer the camera (smaller z) is in front at equal order
};
// How presses find objects: `find` lists the objects whose shape holds the world point `world` as seen
// through `camera`; `aim` gives the world point to tap to reach `object` (nothing: it has no shape).
// Until colliders exist the default uses sprites' rectangles; a collider module replaces it.
struct PressProvider {
    std::function<void(const render::Camera& camera, Vec2 world, std::vector<PressCandidate>& out)> find;
    std::function<std::optional<Vec2>(const SceneObject& object)> aim;
};
void set_press_provider(PressProvider provider);
PressProvider sprite_press_provider();

// The object in the world a press at `screen` reaches (UI not considered), or null.
SceneObject* world_hit(Vec2 screen);

// ---- For the scenario player --------------------------------------------------------------------------
// Where to tap to reach `object`: a UI element's rectangle centre, or a world object's pressable point
// through the camera that draws it.
std::optional<Vec2> screen_point_of(const SceneObject& object);
struct PressCheck {
    bool reachable = false;
    std::string reason; // when not: "inactive", "not interactable", "covered by /Path", "off screen",
                        // "no button", "nothing to press", "no camera draws it"
    Vec2 point;         // the screen point to tap
};
PressCheck check_press(const SceneObject& object);

// ---- Window -------------------------------------------------------------------------------------------
// Takes the window's pending events into the input queue; true when the window asked to quit. Does nothing
// for a renderer without a window.
bool pump_window(render::Renderer& renderer);

} // namespace by::input
