#pragma once
// The hint of a video stage, bought with a rewarded advert: it sits on the hint button, which lives
// from the spawning of an answer panel until an answer is given. The reward answers the stage as a press
// of answer A would.
#include "platform/core/engine.h"

namespace by::game {

class HintManager : public Component {
public:
    // The hint button: tracks the hint-requested event, then shows the rewarded advert when one is ready.
    void ShowAds();
    // The ads manager, when a rewarded advert grants its reward.
    void SetCorrectChoiceForHint();

    static void describe(Describer<HintManager>& d);
};

} // namespace by::game
