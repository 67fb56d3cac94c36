/*
 * Schedules End by name, which destroys the object; a zero or negative Life_Time gives a delay of
 * 0.
 */
#include "game/puzzle/PEDestoryTimed.h"

#include "platform/core/registry.h"

namespace by::game {

void PEDestoryTimed::on_start() {
    call_later("End", Life_Time > 0 ? Life_Time : 0);
}

void PEDestoryTimed::End() {
    engine().destroy(&object());
}

void PEDestoryTimed::describe(Describer<PEDestoryTimed>& d) {
    d.field("Life_Time", &PEDestoryTimed::Life_Time).op("End", &PEDestoryTimed::End);
}

} // namespace by::game
