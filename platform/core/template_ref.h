#pragma once
// A reference to a template, apart from the registry so that spawning needs no scene-file machinery.
#include "platform/core/handle.h"
#include "platform/core/object.h"

#include <string>

namespace by {

// A content file by resource path, or an object of the scene.
struct Template {
    std::string resource;
    Handle<SceneObject> object;
    bool empty() const { return resource.empty() && !object; }
};

} // namespace by
