#pragma once
// The one word the player gets when progress stops reaching the disk: a strip across the top of the
// screen for a few seconds, the first time it happens in a run.
#include "platform/core/engine.h"

namespace by::runtime {

class SaveNotice : public System {
public:
    explicit SaveNotice(Engine& engine);
    ~SaveNotice() override;
    SaveNotice(const SaveNotice&) = delete;
    SaveNotice& operator=(const SaveNotice&) = delete;

    void advance() override;

private:
    Engine& engine_;
    int layer_ = 0;
};

} // namespace by::runtime
