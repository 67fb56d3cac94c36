/*
 * Turns a button's text into an answer for the sequencer; any other text, or a scene without a
 * sequencer, has no effect.
 */
#include "game/video/Choices.h"

#include "game/video/Video_Generator.h"

#include "platform/core/registry.h"

namespace by::game {

void Choices::Select_Choice(const std::string& Button_Name) {
    Video_Generator* g = engine().find_component<Video_Generator>();
    if (!g) return;
    if (Button_Name == "Correct")
        g->Set_Correct();
    else if (Button_Name == "Wrong")
        g->Set_Wrong();
}

void Choices::describe(Describer<Choices>& d) {
    d.op("Select_Choice", &Choices::Select_Choice);
}

} // namespace by::game
