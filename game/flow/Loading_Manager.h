#pragma once
// The loading screen: a progress bar that fills in one to two seconds, spawns the sound registry on
// the way and then goes on to the intro (first run) or the game scene.
#include "platform/core/engine.h"

#include <string>

namespace by::ui {
class Text;
class Image;
} // namespace by::ui

namespace by::game {

class Loading_Manager : public Component {
public:
    Handle<ui::Text> Load_Text;
    Handle<ui::Image> Load_Bar_2;
    float Percent = 0;
    std::string Scene_Name_Intro = "Intro";
    bool isFinishedLoading = false;
    bool isLoadedGameAssets = false;

    // The label for a percentage: the nearest whole number, halves to the even one, then "%".
    static std::string label_for(float percent);

    void on_frame() override;
    static void describe(Describer<Loading_Manager>& d);
};

} // namespace by::game
