/*
 * Gives the core tests components whose hooks write to one shared journal, together with the field
 * and op names by which scene files and named calls reach their members. setup must run before a
 * scene that uses these names is read, and each call also empties the journal.
 */
#include "test_components.h"

#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace by::test {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

void Recorder::on_physics_step() {
    note("step");
    if (destroy_self_in_step) {
        // Cleared first because one frame can hold several steps and the object lives until the
        // frame ends; a later step must not ask again.
        destroy_self_in_step = false;
        engine().destroy(&object());
    }
}

void Recorder::describe(Describer<Recorder>& d) {
    d.field("value", &Recorder::value)
        .field("label", &Recorder::label)
        .field("target", &Recorder::target)
        .field("prefab", &Recorder::prefab)
        .field("numbers", &Recorder::numbers)
        .op("Ping", &Recorder::Ping)
        .op("Add", &Recorder::Add);
}

void Needy::describe(Describer<Needy>& d) {
    d.required("target", &Needy::target)
        .required("targets", &Needy::targets)
        .field("prefab", &Needy::prefab)
        .field("tint", &Needy::tint);
}

void setup(const std::string& fixture) {
    static bool registered = false;
    if (!registered) {
        Registry::get().add<Recorder>("Recorder");
        Registry::get().add<Needy>("Needy");
        registered = true;
    }
    // Done on every call, unlike the registration, since a test may have moved the root elsewhere.
    resources::set_root(std::string(BY_FIXTURES) + "/" + fixture);
    journal().clear();
}

} // namespace by::test
