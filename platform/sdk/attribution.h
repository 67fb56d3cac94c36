#pragma once
// The attribution SDK as the game sees it, simulated: tracking an event is a trace event `track`
// {token}. No network is involved.
#include <string>

namespace by::sdk::attribution {

void track_event(const std::string& token);

} // namespace by::sdk::attribution
