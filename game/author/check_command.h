#pragma once
// `boranyelli check`: every rule the game and the content check hold content to, over one content
// folder, reported as "file:line:column: message" lines that editors jump to.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace by::author {

// The problems of the content folder the resources are read from (types registered). Files are named
// relative to the working directory when they lie under it.
std::vector<std::string> check_content_folder();
// Prints the problems and a summary line; 0 when clean, 2 otherwise.
int run_check(std::ostream& out);

} // namespace by::author
