#pragma once
// The level map: a vertical path of level markers and an indicator standing on the player's level. On
// creation it places the indicator on "levelmap_level" and hides the markers not yet reached; every frame
// the player may drag the indicator or flick it one level up or down; after a finished chapter it moves
// the indicator one level up and reveals that level's marker.
//
// Heights are in the units of the indicator's parent (markers 2.5 apart, the drag between 0 and 22.5),
// whatever the scale the parent is drawn at.
#include "platform/core/engine.h"

#include "platform/render/sprite.h"
#include "platform/sdk/joystick.h"
#include "platform/ui/text.h"

#include <vector>

namespace by::game {

class Orv_LevelMapManager : public Component {
public:
    enum class SwipeType : std::int32_t {
        None = 0,
        Left = 1,
        Right = 2,
        Up = 3,
        Down = 4,
        UpRight = 5,
        DownRight = 6
    };
    enum class MoveType : std::int32_t { Idle = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

    static constexpr float level_step = 2.5f;
    static constexpr float top = 22.5f;

    Handle<sdk::Joystick> joystick;
    Vec2 InitJoystickRectPos;
    Vec2 CurrentJoystickRectPos;
    SwipeType swipeType = SwipeType::None;
    float minSwipeTime = 0.2f;
    float currentTime = 0;
    MoveType moveType = MoveType::Idle;
    Handle<ui::Text> swipeTypeText;
    Handle<ui::Text> moveTypeText;
    Handle<SceneObject> levelMapIndicator;
    bool isSwiping = false;
    bool isClicked = false;
    int index = 0;
    Vec2 TempInitJoystickRectPos;
    std::vector<Handle<render::Sprite>> levels;
    Color transparentColor{1, 1, 1, 0};
    Color mainColor{1, 1, 1, 1};
    Vec2 TempCurrentJoystickRectPos;

    void MoveCurrentLevel();
    void LevelUp_MoveAnotherLevel();

    void on_create() override;
    void on_frame() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Orv_LevelMapManager>& d);

private:
    void press();
    void hold();
    void release();
    // The pointer's world point, in the units of the indicator's parent.
    Vec2 pointer_in_map() const;
    Vec2 joystick_rect() const;
    void move_indicator(float to, double seconds, bool one_level);
    float startPosX = 0;
    float startPosY = 0;
    bool levelled_up_ = false; // a level-up has run on this component
};

void register_level_map_names();

} // namespace by::game
