/*
 * Sends a line to stderr and to an open trace independently, so a debug line that is not echoed
 * can still be traced.
 */
#include "platform/core/log.h"

#include "platform/core/trace.h"

#include <cstdio>
#include <string>

namespace by::log {
namespace {
bool echo_debug = false;
}

void set_echo_debug(bool on) {
    echo_debug = on;
}

void write(Level level, std::string_view text) {
    const bool is_error = level == Level::error;
    if (is_error || echo_debug) {
        // The precision carries the length because a string_view need not end in a null character.
        std::fprintf(stderr, "%s: %.*s\n", is_error ? "error" : "debug", static_cast<int>(text.size()),
                     text.data());
    }
    if (trace::enabled()) {
        trace::emit("log", {{"level", is_error ? "error" : "debug"}, {"text", std::string(text)}});
    }
}

void debug(std::string_view text) {
    write(Level::debug, text);
}
void error(std::string_view text) {
    write(Level::error, text);
}

} // namespace by::log
