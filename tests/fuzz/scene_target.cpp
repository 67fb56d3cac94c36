// Scene and template files through the reader the game uses at start. An accepted file must give a tree
// that dumps as the trace's `dump` shows it, and reading the same text again must give the same tree.
#include "fuzz_support.h"

#include "game/flow/register.h"
#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/core/trace.h"
#include "platform/runtime/platform_frontend.h"

namespace {
using by::SceneObject;
using Json = by::trace::Json;

void dump(const SceneObject& o, Json& out) {
    Json comps = Json::array();
    for (const auto& c : o.components()) {
        Json cj = Json::object();
        cj["type"] = c->type_name();
        cj["enabled"] = c->enabled();
        c->describe_state(cj);
        comps.push_back(std::move(cj));
    }
    out.push_back({{"path", o.path()},
                   {"self", o.active_self()},
                   {"local", {o.local_position.x, o.local_position.y, o.local_position.z}},
                   {"rot", o.local_rotation},
                   {"scale", {o.local_scale.x, o.local_scale.y, o.local_scale.z}},
                   {"tag", o.tag},
                   {"components", std::move(comps)}});
    for (const auto& child : o.children()) {
        if (child->parent() != &o) by::fuzz::broken("a child of " + o.path() + " names another parent");
        dump(*child, out);
    }
}

std::string dump(const std::vector<std::unique_ptr<SceneObject>>& roots) {
    Json out = Json::array();
    for (const auto& r : roots) {
        if (r->name.empty() || r->name.find('/') != std::string::npos)
            by::fuzz::broken("a root object named \"" + r->name + "\" was accepted");
        dump(*r, out);
    }
    // The trace writes with replacement of bad UTF-8; the dump must not need it to be valid JSON.
    return out.dump(-1, ' ', false, Json::error_handler_t::strict);
}

template <class Read> void check(const std::string& text, Read read) {
    std::string first;
    try {
        first = dump(read(text));
    } catch (const by::ContentFileError&) {
        return;
    }
    if (dump(read(text)) != first) by::fuzz::broken("reading the same text twice gave two trees");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    by::runtime::register_platform_types();
    by::game::register_types();
    by::fuzz::trace_to_nowhere();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static by::Engine engine; // components may ask for it as they are made
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path name = "content/scenes/Fuzz.json";
    check(text, [&](const std::string& t) { return by::content::read_scene_text(t, name); });
    check(text, [&](const std::string& t) {
        std::vector<std::unique_ptr<SceneObject>> roots;
        roots.push_back(by::content::read_template_text(t, name));
        return roots;
    });
    return 0;
}
