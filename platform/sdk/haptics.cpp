/*
 * Each public call hands its own kind to one shared helper, which emits the trace event only while
 * tracing is enabled.
 */
#include "platform/sdk/haptics.h"

#include "platform/core/trace.h"

namespace by::sdk::haptics {
namespace {

void vibrate(const char* kind) {
    if (trace::enabled()) trace::emit("haptic", {{"kind", kind}});
}

} // namespace

void heavy_impact() {
    vibrate("heavy");
}
void success() {
    vibrate("success");
}
void failure() {
    vibrate("failure");
}

} // namespace by::sdk::haptics
