#pragma once
// The frontend of a real run: the renderer (window, or none when headless) and the input system.
#include "platform/runtime/frontend.h"
#include "platform/runtime/options.h"

#include <memory>

namespace by {
class Engine;
}

namespace by::runtime {

// Adds the component types of the engine modules to the registry.
void register_platform_types();

// Installs drawing and input on `engine`. Throws std::runtime_error when the window cannot open.
std::unique_ptr<Frontend> make_platform_frontend(Engine& engine, const Options& options);

} // namespace by::runtime
