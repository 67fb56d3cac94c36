/*
 * Turns a press, drag and release into a height for the indicator, and plays the one-level climb
 * of a level-up. on_frame hands pointer events to press, hold and release, and press records the
 * offset and joystick position the other two measure from. While isSwiping is set all three are
 * shut out, and the completion callback of the running one-level move clears it. Dragging and
 * flicking change the indicator and index but leave the stored "levelmap_level" alone; here
 * LevelUp_MoveAnotherLevel is what advances it.
 */
#include "game/maps/Orv_LevelMapManager.h"

#include "game/audio/SoundManager.h"
#include "game/screens/GameScreens.h"

#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"

#include <cmath>

namespace by::game {
namespace {

float clamp_scroll(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

int stored_map_level() {
    return by::store::current().get_int("levelmap_level");
}

// An index outside the list gives null, as does a handle whose sprite is gone, so callers test the
// result and may pass a stored level unchecked.
render::Sprite* marker(const std::vector<Handle<render::Sprite>>& levels, int i) {
    if (i < 0 || i >= static_cast<int>(levels.size())) return nullptr;
    return levels[static_cast<std::size_t>(i)].get();
}

} // namespace

void Orv_LevelMapManager::on_create() {
    // The level menu may be created by the very switch that levels it up; that level-up has already
    // read its level, placed its move and must still reveal its marker.
    if (!levelled_up_) {
        index = stored_map_level();
        if (SceneObject* indicator = levelMapIndicator.get()) {
            // The height is the level times 2.5, so level 3 stands at 7.5. It is also written
            // directly, so the position is right at once and does not depend on when the
            // zero-length tween is applied.
            const float height = static_cast<float>(index) * level_step;
            tween::move_local_y(*indicator, height, 0).ease(tween::Ease::flash);
            indicator->local_position.y = height;
        }
    }
    // Markers from index upward are hidden: with index 3, markers 0 to 2 keep their colour. After
    // a level-up, index is the level just reached, so its marker starts hidden here and is faded
    // in when the climb ends. A negative index starts at 0.
    for (int i = index < 0 ? 0 : index; i < static_cast<int>(levels.size()); ++i)
        if (render::Sprite* m = marker(levels, i)) m->color = transparentColor;
}

// Reads the key again and puts the indicator there without a glide; marker colours are not
// touched.
void Orv_LevelMapManager::MoveCurrentLevel() {
    index = stored_map_level();
    if (SceneObject* indicator = levelMapIndicator.get())
        tween::move_local_y(*indicator, static_cast<float>(index) * level_step, 0).ease(tween::Ease::flash);
}

// The key is read before it is raised, and that first value drives the move. With 3 stored, the
// indicator climbs from 5 to 7.5, marker 3 fades in and the key becomes 4. Setting levelled_up_
// keeps a later on_create from reading the raised key and overriding the move.
void Orv_LevelMapManager::LevelUp_MoveAnotherLevel() {
    auto& store = by::store::current();
    const Store::Batch together(store);
    store.set_int("activatedTropy", 1);
    isSwiping = true;
    isClicked = false;
    levelled_up_ = true;
    const int reached = store.get_int("levelmap_level");
    index = reached;
    SoundManager::PlaySound(SoundManager::Sound::Activate_New_Chapter_Sound);
    if (SceneObject* indicator = levelMapIndicator.get()) {
        // The callback runs half a second later, when the component may be gone, so it holds a
        // handle and tests it instead of capturing this.
        Handle<Orv_LevelMapManager> self(this);
        tween::move_local_y(*indicator, static_cast<float>(reached) * level_step, 0.5)
            .from(static_cast<float>(add_saturated(reached, -1)) * level_step)
            .ease(tween::Ease::linear)
            .on_complete([self, reached] {
                Orv_LevelMapManager* map = self.get();
                if (!map) return;
                map->isSwiping = false;
                // The marker of the level this level-up reached, whatever has read the key since.
                if (render::Sprite* m = marker(map->levels, reached))
                    tween::color(*m, &render::Sprite::color, map->mainColor, 0.5);
            });
    }
    InitJoystickRectPos = CurrentJoystickRectPos;
    store.set_int("levelmap_level", add_saturated(store.get_int("levelmap_level"), 1));
}

Vec2 Orv_LevelMapManager::joystick_rect() const {
    return joystick ? joystick->rect_position() : Vec2{};
}

// Without a camera the pixel position stands in for the world point. Converting into the parent's
// space makes the result comparable with the indicator's local_position, which press and hold
// subtract from and assign to.
Vec2 Orv_LevelMapManager::pointer_in_map() const {
    const render::Camera* camera = render::main_camera();
    const Vec2 px = input::pointer_position();
    Vec3 world = camera ? camera->screen_to_world(px) : Vec3{px.x, px.y, 0};
    if (SceneObject* indicator = levelMapIndicator.get())
        if (SceneObject* parent = indicator->parent()) world = parent->to_local(world);
    return {world.x, world.y};
}

// Only the one-level form clears isSwiping on arrival, so a caller sets that flag when it passes
// true and leaves it alone when it passes false. After a plain snap the player can therefore press
// again before it ends.
void Orv_LevelMapManager::move_indicator(float to, double seconds, bool one_level) {
    SceneObject* indicator = levelMapIndicator.get();
    if (!indicator) return;
    tween::Tween t = tween::move_local_y(*indicator, to, seconds);
    if (!one_level) {
        t.ease(tween::Ease::flash);
        return;
    }
    Handle<Orv_LevelMapManager> self(this);
    t.ease(tween::Ease::linear).on_complete([self] {
        if (self) self->isSwiping = false;
    });
}

void Orv_LevelMapManager::on_frame() {
    // The bound stops one short of the list: with 10 markers the key may be at most 8 here, and
    // the level-up takes it to 9, the last marker's index.
    if (input::dev_key_went_down("2") && stored_map_level() < static_cast<int>(levels.size()) - 1) {
        if (GameScreens* h = GameScreens::get()) start_routine(h->SwitchTo_LevelMenu(1.0f, true));
        LevelUp_MoveAnotherLevel();
    }
    const float dt = static_cast<float>(engine().time.delta);
    currentTime += dt;
    CurrentJoystickRectPos = joystick_rect();
    // Moves InitJoystickRectPos toward the current position by at most speed times dt. At 1600 and
    // a 0.02 s frame the step is 32, so a gap of 100 shrinks to 68 and a gap of 20 closes. The
    // length test also keeps a zero gap from being divided by.
    const auto chase = [&](float speed) {
        const Vec2 to = CurrentJoystickRectPos - InitJoystickRectPos;
        const float length = to.length(), step = speed * dt;
        InitJoystickRectPos =
            length <= step ? CurrentJoystickRectPos : InitJoystickRectPos + to * (step / length);
    };
    chase(1600);
    if (input::pointer_went_down() && !isSwiping) press();
    if (input::pointer_held() && !isSwiping && isClicked) {
        chase(3000);
        hold();
    } else if (input::pointer_went_up() && !isSwiping) {
        release();
    }
}

void Orv_LevelMapManager::press() {
    // The time restarts after on_frame has added this frame's delta, so the press itself counts as
    // zero.
    currentTime = 0;
    isClicked = true;
    InitJoystickRectPos = TempInitJoystickRectPos = joystick_rect();
    const Vec2 p = pointer_in_map();
    if (SceneObject* indicator = levelMapIndicator.get()) {
        startPosX = p.x - indicator->local_position.x;
        // Keeping the grab offset stops the indicator from jumping to the finger: pressed at 6
        // with the indicator at 5, the offset is 1, and a pointer at 8 puts it at 7.
        startPosY = p.y - indicator->local_position.y;
    }
}

void Orv_LevelMapManager::hold() {
    if (SceneObject* indicator = levelMapIndicator.get())
        indicator->local_position = {indicator->local_position.x,
                                     clamp_scroll(pointer_in_map().y - startPosY, 0, top), 0};
    // The drag above works without a joystick; what follows only classifies its deflection.
    if (!joystick) return;
    const float x = joystick->horizontal(), y = joystick->vertical();
    if (std::abs(x) <= 0.9f && std::abs(y) <= 0.9f) {
        moveType = MoveType::Idle;
        return;
    }
    // Pushing either axis past 0.9 restarts the time, so release measures from the last such
    // frame, not necessarily from the press. Equal deflections on both axes leave moveType as it
    // was.
    currentTime = 0;
    if (std::abs(x) > std::abs(y))
        moveType = x > 0 ? MoveType::Right : MoveType::Left;
    else if (std::abs(y) > std::abs(x))
        moveType = y > 0 ? MoveType::Up : MoveType::Down;
}

void Orv_LevelMapManager::release() {
    SceneObject* indicator = levelMapIndicator.get();
    const float h = indicator ? indicator->local_position.y : 0;
    // The cast drops the fraction, so index is the level at or below the indicator: a height of
    // 6.2 gives 2.
    index = static_cast<int>(h / level_step);
    TempCurrentJoystickRectPos = joystick_rect();
    InitJoystickRectPos = CurrentJoystickRectPos;
    const Vec2 travel = TempCurrentJoystickRectPos - TempInitJoystickRectPos;
    const float d = travel.length(), t = currentTime;
    // Distance multiplied by time separates a long drag from a flick. 40 units in 0.2 s make 8,
    // and the indicator settles on the level below it; 20 units in 0.2 s make 4 and go on to the
    // flick tests.
    if (d * t > 5) {
        const float target = static_cast<float>(index) * level_step;
        if (target >= 0 && target <= top) {
            move_indicator(target, 0.2, false);
            swipeType = SwipeType::Up;
            isClicked = false;
        }
        return;
    }
    const float dx = travel.x, dy = travel.y;
    if (std::abs(dx) > std::abs(dy) && std::abs(dx) / t >= 0.2f) {
        // The split is at 1, not −1: a short travel either way counts as a left one.
        if (dx > 1)
            swipeType = SwipeType::Right;
        else if (dx < 1)
            swipeType = SwipeType::Left;
        return;
    }
    // A flick needs a dominant vertical travel of at least 0.2 units per second; anything else
    // leaves the indicator where the drag put it.
    if (!(std::abs(dy) > std::abs(dx) && std::abs(dy) / t >= 0.2f)) return;
    // The range is tested on the dragged height shifted by one level, not on the snapped target.
    // An upward flick therefore needs a height of at most 20, and a downward one at least 5.
    const auto within = [](float v) { return v >= level_step && v <= top; };
    if (dy > 1 && within(h + level_step)) {
        swipeType = SwipeType::Up;
        isSwiping = true;
        isClicked = false;
        // From 6.2, index is 2 and the indicator goes up to 7.5.
        move_indicator(static_cast<float>(index + 1) * level_step, 0.5, true);
    } else if (dy < 1 && within(h - level_step)) {
        swipeType = SwipeType::Down;
        isSwiping = true;
        isClicked = false;
        // The truncated index is already the level below, so nothing is subtracted: from 6.2 the
        // indicator goes down to 5.
        move_indicator(static_cast<float>(index) * level_step, 0.5, true);
    }
}

void Orv_LevelMapManager::describe_state(nlohmann::ordered_json& out) const {
    out["index"] = index;
    out["isSwiping"] = isSwiping;
    out["isClicked"] = isClicked;
    out["swipeType"] = EnumNames::name_of(swipeType);
}

void Orv_LevelMapManager::describe(Describer<Orv_LevelMapManager>& d) {
    using M = Orv_LevelMapManager;
    d.field("joystick", &M::joystick)
        .field("minSwipeTime", &M::minSwipeTime)
        .field("swipeTypeText", &M::swipeTypeText)
        .field("moveTypeText", &M::moveTypeText)
        .field("levelMapIndicator", &M::levelMapIndicator)
        .field("levels", &M::levels)
        .field("transparentColor", &M::transparentColor)
        .field("mainColor", &M::mainColor)
        .op("LevelUp_MoveAnotherLevel", &M::LevelUp_MoveAnotherLevel)
        .op("MoveCurrentLevel", &M::MoveCurrentLevel);
}

// describe_state looks up the name of swipeType through EnumNames, so a new enumerator needs an
// entry here too.
void register_level_map_names() {
    using M = Orv_LevelMapManager;
    EnumNames::add<M::SwipeType>({{"None", M::SwipeType::None},
                                  {"Left", M::SwipeType::Left},
                                  {"Right", M::SwipeType::Right},
                                  {"Up", M::SwipeType::Up},
                                  {"Down", M::SwipeType::Down},
                                  {"UpRight", M::SwipeType::UpRight},
                                  {"DownRight", M::SwipeType::DownRight}});
    EnumNames::add<M::MoveType>({{"Idle", M::MoveType::Idle},
                                 {"Left", M::MoveType::Left},
                                 {"Right", M::MoveType::Right},
                                 {"Up", M::MoveType::Up},
                                 {"Down", M::MoveType::Down}});
}

} // namespace by::game
