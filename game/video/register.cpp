#include "video/register.h"

#include "video/ChoiceManager.h"
#include "video/Choices.h"
#include "video/StageAnimator.h"
#include "video/Video_Generator.h"

#include "core/registry.h"

namespace by::game {

void register_video_types() {
    using E = Video_Generator::MyEnum;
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
