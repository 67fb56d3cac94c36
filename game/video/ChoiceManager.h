#pragma once
// The answer panel of a stage: two pictured buttons in a random order, answer A always the right one.
// A press tells the sequencer the answer; near the end of the answer's clip the pressed button shows
// its result mark and the phone vibrates.
#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace by::ui {
class Image;
}

namespace by::game {

class ChoiceManager : public Component {
public:
    std::vector<Handle<ui::Image>> Choices{2};
    std::vector<Handle<SceneObject>> Buttons;
    Handle<SceneObject> _ThisButton;
    std::string Current_Choice;

    void SelectA();
    void SelectB();
    void DelaySelect();

    // "Choices/" + Level + "/" + Level + "-" + Stage + "/" + answer (0: A, 1: B).
    static std::string picture_path(int answer);

    void on_start() override;
    void on_frame() override;
    static void describe(Describer<ChoiceManager>& d);

private:
    void Delay_Vibration_Success();
    void Delay_Vibration_Fail();
    SceneObject* button(std::size_t answer) const;
    void lock_buttons();
    void play_on(std::size_t answer, const std::string& state);
};

} // namespace by::game
