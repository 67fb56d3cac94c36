#pragma once
// The store's review request. The store of this platform has none, so the hook does nothing; no code
// asks for a review.
#include "platform/core/engine.h"

namespace by::game {

class iOSReviewRequest : public Component {
public:
    static void Request() {}
    void on_start() override {}
    static void describe(Describer<iOSReviewRequest>&) {}
};

} // namespace by::game
