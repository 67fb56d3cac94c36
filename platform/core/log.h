#pragma once
// Debug and error lines. Every line goes to stderr and, when a trace is open, into it as a `log` event.
#include <string_view>

namespace by::log {

enum class Level { debug, error };

void debug(std::string_view text);
void error(std::string_view text);
void write(Level level, std::string_view text);

// When false (the default for tests), debug lines are not echoed to stderr; errors always are.
void set_echo_debug(bool on);

} // namespace by::log
