/*
 * Runs the two-button answer panel from placement to result. Start-up places the buttons, then
 * each frame looks for the panel until its pictures can be filled in. A press reports the answer
 * to the sequencer, records the letter and locks both buttons. DelaySelect() later reads that
 * letter to pick the result mark and the vibration, so it does nothing before a press.
 */
#include "game/video/ChoiceManager.h"

#include "game/screens/GameScreens.h"
#include "game/video/Video_Generator.h"
#include "game/video/vibration.h"

#include "platform/anim/animation_controller.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/sdk/haptics.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace by::game {
namespace {

// Looked up afresh at each press and may be null, in which case the press still locks and animates
// the buttons.
Video_Generator* sequencer() {
    return engine().find_component<Video_Generator>();
}

void hide_hint() {
    if (GameScreens* h = GameScreens::get()) h->HintButton->set_active(false);
}

void show_child(SceneObject* parent, std::size_t index) {
    if (!parent) return;
    if (SceneObject* mark = parent->child(index)) mark->set_active(true);
}

} // namespace

// Level and Stage come from the store at the moment of the call. With Level 3, Stage 2 and answer
// 1 the path is "Choices/3/3-2/1", without an extension, as the resolver tries .png and .svg.
std::string ChoiceManager::picture_path(int answer) {
    auto& store = by::store::current();
    const std::string level = std::to_string(store.get_int("Level"));
    std::string path = "Choices/";
    path += level;
    path += "/";
    path += level;
    path += "-";
    path += std::to_string(store.get_int("Stage"));
    path += "/";
    path += std::to_string(answer);
    return path;
}

void ChoiceManager::on_start() {
    const Vec3 left{-175, -477, 0};
    const Vec3 right{175, -477, 0};
    // Three values, not two: answer A lands on the left one time in three.
    const bool a_left = random().range(0, 3) == 1;
    // Each position is set only if its button was assigned, so a panel with fewer than two buttons
    // is tolerated.
    if (Buttons.size() > 0 && Buttons[0]) Buttons[0]->local_position = a_left ? left : right;
    if (Buttons.size() > 1 && Buttons[1]) Buttons[1]->local_position = a_left ? right : left;
}

// The first picture handle doubles as the "done" mark: while it is empty the search runs again
// each frame, and once it is set the pictures are not loaded again. A missing picture file does
// not reopen the search, because the handle is set before the file is looked up.
void ChoiceManager::on_frame() {
    if (Choices[0]) return;
    SceneObject* panel = engine().find("PanelChoice(Clone)");
    if (!panel) return;
    for (std::size_t i = 0; i < 2; ++i) {
        // The layout is fixed by position: children 0 and 1 of the panel are buttons A and B, and
        // child 0 of each button is its picture.
        SceneObject* b = panel->child(i);
        SceneObject* picture = b ? b->child(0) : nullptr;
        Choices[i] = picture ? picture->get<ui::Image>() : nullptr;
    }
    for (int i = 0; i < 2; ++i) {
        if (!Choices[static_cast<std::size_t>(i)]) continue;
        const std::string path = picture_path(i);
        if (!resources::resolve(path, {".png", ".svg"})) {
            // The button stays without its picture; the stage plays all the same.
            log::error("answer picture " + path + " not found under " + resources::root().string());
            continue;
        }
        Choices[static_cast<std::size_t>(i)]->set_picture(path);
    }
}

// Prefers the button that holds the found picture, which belongs to the panel on screen, and falls
// back to the assigned list while that picture is unknown. The result may be null, so callers
// check it.
SceneObject* ChoiceManager::button(std::size_t answer) const {
    if (Choices[answer]) return Choices[answer]->object().parent();
    return answer < Buttons.size() ? Buttons[answer].get() : nullptr;
}

// Locks both buttons, not just the pressed one, so that a second press cannot send the sequencer
// another answer.
void ChoiceManager::lock_buttons() {
    for (std::size_t i = 0; i < 2; ++i)
        if (SceneObject* b = button(i))
            if (auto* component = b->get<ui::Button>()) component->set_interactable(false);
}

void ChoiceManager::play_on(std::size_t answer, const std::string& state) {
    if (SceneObject* b = button(answer))
        if (auto* anim = b->get<anim::AnimationController>()) anim->play(state, 0, 0.25f);
}

void ChoiceManager::SelectA() {
    hide_hint();
    if (vibration_on()) sdk::haptics::heavy_impact();
    if (Video_Generator* g = sequencer()) g->Set_Correct();
    Current_Choice.assign(1, 'A'); // not from a literal: g++ 12 warns falsely at -O3
    // The selection is whatever was pressed last (the hint button after a hint): the mark belongs on
    // this panel's own button.
    _ThisButton = ui::selected();
    if (_ThisButton.get() != button(0)) _ThisButton = button(0);
    lock_buttons();
    play_on(0, "choice_a_clicked");
    play_on(1, "choice_a_disabled");
}

// Mirrors SelectA() for answer B. The animation states go by role: the pressed button plays the
// clicked state and the other one the disabled state, under the same two names as in SelectA().
void ChoiceManager::SelectB() {
    hide_hint();
    if (vibration_on()) sdk::haptics::heavy_impact();
    if (Video_Generator* g = sequencer()) g->Set_Wrong();
    Current_Choice.assign(1, 'B');
    _ThisButton = ui::selected();
    if (_ThisButton.get() != button(1)) _ThisButton = button(1);
    if (_ThisButton)
        if (auto* component = _ThisButton->get<ui::Button>()) component->set_interactable(false);
    lock_buttons();
    play_on(1, "choice_a_clicked");
    play_on(0, "choice_a_disabled");
}

// Child 1 of a button is its success mark and child 2 its failure mark, after the picture at child
// 0, so reordering the children would show the wrong thing. The delayed calls are made by name,
// using names registered in describe().
void ChoiceManager::DelaySelect() {
    if (Current_Choice == "A") {
        call_later("Delay_Vibration_Success", 1.0);
        if (!_ThisButton) _ThisButton = engine().find("ChoiceA");
        show_child(_ThisButton.get(), 1);
    } else if (Current_Choice == "B") {
        show_child(_ThisButton.get(), 2);
        call_later("Delay_Vibration_Fail", 1.0);
    }
}

// The vibration setting is asked when the delay ends, so a change made during that second still
// counts.
void ChoiceManager::Delay_Vibration_Success() {
    if (vibration_on()) sdk::haptics::success();
}

void ChoiceManager::Delay_Vibration_Fail() {
    if (vibration_on()) sdk::haptics::failure();
}

void ChoiceManager::describe(Describer<ChoiceManager>& d) {
    using T = ChoiceManager;
    d.field("Buttons", &T::Buttons)
        .field("Current_Choice", &T::Current_Choice)
        .op("SelectA", &T::SelectA)
        .op("SelectB", &T::SelectB)
        .op("DelaySelect", &T::DelaySelect)
        .op("Delay_Vibration_Success", &T::Delay_Vibration_Success)
        .op("Delay_Vibration_Fail", &T::Delay_Vibration_Fail);
}

} // namespace by::game
