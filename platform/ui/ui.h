#pragma once
// The user interface: canvases of UI elements laid out in reference pixels (a portrait phone, 1080 × 1920
// by default), drawn over every camera. The reference is scaled to fit the screen; a canvas's own
// rectangle is the whole screen, so on another shape it grows past the reference in one direction.
//
// A UI tree starts at an object with a Canvas that has no Canvas above it. Every object below it is an
// element: its UIRect places it in its parent's rectangle (an object without one fills its parent), and its
// transform's local position moves its pivot from the anchor point, in reference pixels with y upwards;
// its local scale and rotation apply about the pivot. Elements draw in tree order (a child over its
// parent); canvases in ascending sort order.
//
// Presses: the topmost element under the pointer that takes presses (a Button, an Image or a Text with
// `raycast_target`) catches the pointer. If it or one of its ancestors carries a Button, that button takes
// the press; the button clicks when the pointer goes up over it again, provided it is interactable then
// (it, its object and every CanvasGroup above it). A press that lands on a non-interactable button, or on
// an element that is no button, goes nowhere: nothing in the world under it gets it.
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"

#include "platform/render/geometry.h"
#include "platform/render/painter.h"

#include <functional>
#include <optional>
#include <vector>

namespace by::ui {

// Adds the UI component types to the registry and the UI's drawing to the renderer (once).
void register_types();

// The object last pressed as a button (set on pointer down, cleared by a press on anything else).
Handle<SceneObject> selected();
void set_selected(SceneObject* object);

// The bands along the screen's edges that a notch, rounded corners or a home bar keep from the interface,
// in screen pixels. The reference is fitted into the rest of the screen and anchors resolve against it;
// an element stretched over its whole parent (a backdrop) still fills the screen, and its children again
// anchor to the safe part. Insets that leave less than half the screen are reduced to leave half.
struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0;
};
void set_safe_area(Insets screen_pixels);
Insets safe_area();

// One element as laid out for a target of some size.
struct Element {
    SceneObject* object = nullptr;
    render::Affine to_target; // the element's frame (reference units, y up, pivot at 0) to target pixels
    render::Rect rect;        // the element's rectangle in its frame
    render::Rect safe;        // the part of it its children anchor to (the rectangle but for the safe area)
    float alpha = 1;          // product of the CanvasGroup alphas above and on it
    bool interactable = true; // every CanvasGroup above and on it is interactable
    bool blocks = true;       // every CanvasGroup above and on it takes presses
    int canvas_order = 0;
};
// Every active element of every enabled canvas, in drawing order, for a target of `target` pixels.
std::vector<Element> layout(render::Size target);

struct Hit {
    SceneObject* element = nullptr; // the topmost element catching the pointer; null: none
    Button* button = nullptr;       // the button taking the press, if any
};
// What the pointer at `screen` pixels lands on.
Hit hit_test(Vec2 screen);

// Whether `object` is part of a UI tree.
bool in_canvas(const SceneObject& object);
// The centre of an element's rectangle in screen pixels; nothing for objects outside any canvas.
std::optional<Vec2> screen_center(const SceneObject& object);
// Where an element lies on the screen, in pixels with y down: the box around its rectangle, and for a
// Text the size its lines take as drawn. Nothing for an object that is not laid out.
struct ScreenBox {
    render::Rect rect;
    render::Size text;
};
std::optional<ScreenBox> screen_box(const SceneObject& object);
// Whether a click on `button` would run: its object is active, the button enabled and interactable and
// every CanvasGroup above it interactable.
bool is_interactable(const Button& button);
// Runs the button's bindings in order (what a click does), whether or not it is interactable.
void run_bindings(Button& button);
// Heard before the bindings of every click of a button with `tap_sound`, so the game can give all its
// buttons one tap sound.
// An empty function removes it.
void set_click_listener(std::function<void(const Button&)> listener);

// Draws every canvas (the renderer's screen layer calls it).
void draw(render::Painter& painter);
// Starts making ahead, for `painter`, the pictures of the images that show once `root` is switched on
// (it, what under it is not switched off itself, and its canvas; null: what shows now), at the sizes
// they would be drawn at now (render::prefetch calls it).
void prefetch(const SceneObject* root, render::Painter& painter);

} // namespace by::ui
