/*
 * Records what callers pass in one shared state and hands it back. The set flag is separate from
 * the list, so an empty list still counts as set until reset() restores the starting values.
 */
#include "platform/sdk/ad_network.h"

namespace by::sdk::ad_network {
namespace {

struct State {
    bool initialized = false;
    bool options_set = false;
    std::vector<std::string> options;
};
State& state() {
    static State s;
    return s;
}

} // namespace

void initialize() {
    state().initialized = true;
}
bool initialized() {
    return state().initialized;
}
void set_data_processing_options(std::vector<std::string> options) {
    state().options = std::move(options);
    state().options_set = true;
}
const std::vector<std::string>& data_processing_options() {
    return state().options;
}
bool data_processing_options_set() {
    return state().options_set;
}
void reset() {
    state() = State{};
}

} // namespace by::sdk::ad_network
