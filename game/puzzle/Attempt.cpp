/*
 * Program-wide state: begin() raises the counter and clears the flag together, so number() is 0
 * until the first begin().
 */
#include "game/puzzle/Attempt.h"

namespace by::game::attempt {
namespace {

long long current = 0;
bool level_advanced = false;

} // namespace

void begin() {
    ++current;
    level_advanced = false;
}

long long number() {
    return current;
}

bool advanced() {
    return level_advanced;
}

void mark_advanced() {
    level_advanced = true;
}

} // namespace by::game::attempt
