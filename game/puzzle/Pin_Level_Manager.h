#pragma once
// The puzzle area: shows the puzzle root of the stored "Pin_Level" with its caption, and carries the
// three handlers of the result panels' controls (continue, retry, main menu).
#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace by::game {

class Pin_Level_Manager : public Component {
public:
    // Entry i is the root shown while "Pin_Level" holds i.
    std::vector<Handle<SceneObject>> Pin_Levels;
    // Puzzles authored as template files, one per root; spawned inactive under this object and
    // appended to Pin_Levels before the first puzzle is chosen.
    std::vector<Template> Pin_Level_Templates;
    Handle<SceneObject> Level_Text;
    // The fail panel's caption: each puzzle's own hint replaces it while that puzzle is shown.
    Handle<SceneObject> Hint_Text;

    void MoveToNextPuzzle();
    void Complete();
    void Fail();
    void GoMainMenu();

    void on_start() override;
    static void describe(Describer<Pin_Level_Manager>& d);

private:
    void spawn_templates();
    void show_hint(const SceneObject* root);
    bool spawned_ = false;
    std::string authored_hint_;
    bool hint_read_ = false;
};

} // namespace by::game
