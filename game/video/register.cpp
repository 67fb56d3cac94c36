/*
 * Makes the sequencer's states and the video components known to the shared registries under fixed
 * names.
 */
#include "game/video/register.h"

#include "game/video/ChoiceManager.h"
#include "game/video/Choices.h"
#include "game/video/StageAnimator.h"
#include "game/video/Video_Generator.h"

#include "platform/core/registry.h"

namespace by::game {

void register_video_types() {
    using E = Video_Generator::MyEnum;
    // "Select_True" here and "Correct" in Set_Video_State name the same state; the two lists are
    // separate.
    EnumNames::add<E>({{"Intro", E::Intro},
                       {"Loop", E::Loop},
                       {"Select_True", E::Select_True},
                       {"Select_False", E::Select_False},
                       {"Empty", E::Empty}});
    auto& r = Registry::get();
    r.add<Video_Generator>("Video_Generator");
    r.add<ChoiceManager>("ChoiceManager");
    r.add<Choices>("Choices");
    r.add<StageAnimator>("StageAnimator");
}

} // namespace by::game
