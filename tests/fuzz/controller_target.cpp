// Animation controller files through the reader the controller component uses. An accepted file must
// hold what the player relies on without checking again: states to play, transitions between real
// states, keys in time order within the state's length, and samples that are numbers.
#include "fuzz_support.h"

#include "platform/anim/controller_file.h"
#include "platform/core/scene_file.h"

#include <cmath>

namespace {
using namespace by::anim;
using by::fuzz::broken;

void check_track(const StateDef& s, const Track& t) {
    if (t.keys.empty()) broken("state " + s.name + " has a track without keys");
    for (std::size_t k = 0; k < t.keys.size(); ++k) {
        // The finite check is needed for NaN, which would pass both comparisons. A key exactly at
        // 0 or at the length is allowed.
        if (!std::isfinite(t.keys[k].time) || t.keys[k].time < 0 || t.keys[k].time > s.length)
            broken("state " + s.name + " has a key outside its length");
        // Equal times are accepted: keys at 0, 1, 1 pass, while 0, 1, 0.5 do not.
        if (k > 0 && t.keys[k].time < t.keys[k - 1].time)
            broken("state " + s.name + " has keys out of order");
    }
    // Samples before the start, at both ends, between them and past the end, since a player may
    // ask for any of these times.
    for (const float at : {-1.0f, 0.0f, s.length * 0.37f, s.length, s.length + 1}) {
        if (t.property == Property::picture) {
            // A picture sample has no number to check; the call only has to return without
            // crashing.
            sample_picture(t, at);
            continue;
        }
        for (const float v : sample(t, at))
            if (std::isnan(v)) broken("state " + s.name + " samples to NaN");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const ControllerDef> def;
    try {
        def = read_text(text, "content/Animations/Fuzz.json");
    } catch (const by::ContentFileError&) {
        // Refusing a bad file is a correct result. Any other exception type escapes and counts as
        // a crash.
        return 0;
    }
    const int n = static_cast<int>(def->states.size());
    if (n == 0 || def->default_state < 0 || def->default_state >= n) broken("no default state to play");
    for (const auto& s : def->states) {
        if (!std::isfinite(s.length) || s.length < 0) broken("state " + s.name + " has a bad length");
        // A state of length 0 is fine as long as it does not loop.
        if (s.loop && !(s.length > 0)) broken("looping state " + s.name + " has no length");
        for (const auto& t : s.tracks)
            check_track(s, t);
        for (std::size_t e = 0; e < s.events.size(); ++e)
            if (e > 0 && s.events[e].time < s.events[e - 1].time) broken("events out of order in " + s.name);
    }
    for (const auto& t : def->transitions) {
        // Only the source may be any_state. With two states, the target must be 0 or 1.
        if (t.to < 0 || t.to >= n || t.from < TransitionDef::any_state || t.from >= n)
            broken("a transition names a state that does not exist");
        // Without a trigger, the exit time is the only way out. Written as a negation, the test
        // also catches NaN.
        if (t.trigger.empty() && !(t.exit_time >= 0)) broken("a transition can never be taken");
    }
    return 0;
}
