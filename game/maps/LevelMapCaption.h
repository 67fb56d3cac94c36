#pragma once
// The level map's caption says what its green button does now: after a finished chapter it plays the
// next one; opened from the main menu (the first run's level-up among them) it leads back to the menu,
// where Play goes on.
#include "platform/core/engine.h"

#include "platform/ui/text.h"

#include <string>

namespace by::game {

class LevelMapCaption : public Component {
public:
    Handle<ui::Text> Caption;
    std::string NextChapterText; // the green button plays the next chapter
    std::string MenuText;        // it leads back to the main menu

    void on_enable() override { show(); }
    void on_frame() override { show(); }
    static void describe(Describer<LevelMapCaption>& d);

private:
    void show();
};

} // namespace by::game
