#pragma once
// The ad network package under the mediation SDK, simulated: it only keeps what the game told it.
#include <string>
#include <vector>

namespace by::sdk::ad_network {

void initialize();
bool initialized();
void set_data_processing_options(std::vector<std::string> options);
// Empty until set; the game sets an empty list.
const std::vector<std::string>& data_processing_options();
bool data_processing_options_set();
void reset();

} // namespace by::sdk::ad_network
