#pragma once
// The trace: one JSON object a line, each stamped with the frame number `f` and game time `t`.
// Modules emit their events here; the runtime decides where the lines go.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace by::trace {

using Json = nlohmann::ordered_json;

// Receives each finished line (without newline). An empty writer closes the trace.
using Writer = std::function<void(const std::string& line)>;
void set_writer(Writer writer);
// The writer in place: one who holds lines back for a moment puts it back afterwards.
const Writer& writer();
bool enabled();

// Supplies the frame number and game time stamped on every event.
using Clock = std::function<std::pair<long long, double>()>;
void set_clock(Clock clock);

// `fields` must be a JSON object; they follow `f`, `t` and `ev` in the line.
void emit(std::string_view ev, const Json& fields = Json::object());

} // namespace by::trace
