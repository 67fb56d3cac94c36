/*
 * Emits one `track` trace event per call while tracing is enabled, and otherwise does nothing.
 */
#include "platform/sdk/attribution.h"

#include "platform/core/trace.h"

namespace by::sdk::attribution {

void track_event(const std::string& token) {
    if (trace::enabled()) trace::emit("track", {{"token", token}});
}

} // namespace by::sdk::attribution
