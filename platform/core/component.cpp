/*
 * Passes a component's requests on to the running engine, naming the component they concern, and
 * looks up its type name in the registry.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace by {

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already changed when the engine hears of it. A component without an object, or
    // with no engine present, just keeps the flag.
    if (object_ && has_engine()) engine().component_enabled_changed(*this);
}

const std::string& Component::type_name() const {
    static const std::string unknown = "?";
    const TypeInfo* info = Registry::get().find(*this);
    return info ? info->name : unknown;
}

void Component::start_routine(Routine routine) {
    engine().start_routine(*this, std::move(routine));
}
void Component::stop_routines() {
    engine().stop_routines(*this);
}
void Component::call_later(const std::string& op, double seconds) {
    engine().call_later(*this, op, seconds);
}
void Component::cancel_calls(const std::string& op) {
    engine().cancel_calls(*this, op);
}
bool Component::is_call_pending(const std::string& op) const {
    return engine().is_call_pending(*this, op);
}

} // namespace by
