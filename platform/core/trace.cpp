/*
 * Builds each event as one JSON line, stamped by the installed clock, and passes it to the
 * installed writer, both held for the whole process.
 */
#include "platform/core/trace.h"

#include <cmath>

namespace by::trace {
namespace {
Writer current_writer;
Clock clock;
} // namespace

void set_writer(Writer w) {
    current_writer = std::move(w);
}
const Writer& writer() {
    return current_writer;
}
bool enabled() {
    return static_cast<bool>(current_writer);
}
void set_clock(Clock c) {
    clock = std::move(c);
}

void emit(std::string_view ev, const Json& fields) {
    if (!current_writer) return;
    // Without a clock every event is stamped frame 0, time 0.
    auto [frame, time] = clock ? clock() : std::pair<long long, double>{0, 0.0};
    Json line = Json::object();
    line["f"] = frame;
    // Microsecond rounding keeps lines short; runs stay byte-identical since time is deterministic.
    line["t"] = std::round(time * 1e6) / 1e6;
    line["ev"] = std::string(ev);
    // A field named f, t or ev overwrites the stamp.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line[it.key()] = it.value();
    // Invalid UTF-8 is replaced, since a strict dump would throw.
    current_writer(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace by::trace
