/*
 * Turns the JSON text of a controller into a checked definition and works out what a track shows
 * at a given time. The readers nest: build() calls read_state(), which calls read_track() and
 * read_event(), and the place in the JSON is handed down as a path so that a ContentError can
 * point at the exact value. read_text() turns such an error into a ContentFileError that names the
 * file. load() is the cached way in, while check_all() reads each controller afresh. sample() and
 * sample_picture() rely on the key lists being non-empty and in time order, which is enforced only
 * while reading.
 */
#include "platform/anim/controller_file.h"

#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace by::anim {
namespace fs = std::filesystem;

namespace {

// A file under the resource root is shown relative to it, so Animations/Cloud.json there becomes
// "content/Animations/Cloud.json". A relative path that begins with ".." lies outside the root,
// and such a file, like one whose relative path cannot be worked out, is shown by its path as
// given.
std::string shown_name(const fs::path& file) {
    std::error_code ec;
    fs::path rel = fs::relative(file, resources::root(), ec);
    if (!ec && !rel.empty() && *rel.begin() != "..") return "content/" + rel.generic_string();
    return file.string();
}

// Extends a place by one step: at(at("/states", 0), "name") gives "/states/0/name". The root is
// the empty string, so its members come out as "/default" and the like.
std::string at(const std::string& where, const std::string& key) {
    return where + "/" + key;
}
std::string at(const std::string& where, std::size_t index) {
    return where + "/" + std::to_string(index);
}

// Unknown keys are errors because a misspelt optional key such as "lop" would otherwise be ignored
// and the state would simply not loop. `j` must already be known to be an object, and a new key
// has to be added to the list at the call as well as to the reader.
void only_keys(const Json& j, const std::string& where, const std::vector<std::string>& keys,
               const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
            std::string list;
            for (auto& k : keys)
                list += (list.empty() ? "" : ", ") + k;
            throw ContentError("unknown key \"" + it.key() + "\" (" + what + " has " + list + ")",
                               at(where, it.key()));
        }
}

// Refusing the empty string matters for triggers: build() takes an empty trigger to mean that none
// was written.
std::string read_name(const Json& j, const std::string& where, const char* what) {
    if (!j.is_string() || j.get<std::string>().empty()) expected(what, j, where);
    return j.get<std::string>();
}

// Also keeps negative values out of exit_time, where build() reads a negative number as "not
// given".
float read_time(const Json& j, const std::string& where) {
    const float t = read_float(j, where);
    if (t < 0) expected("a time in seconds, 0 or more", j, where);
    return t;
}

// The error message in read_track() spells these names out by hand, so a new property must be
// added there too.
const std::vector<std::pair<std::string, Property>> property_names = {
    {"position", Property::position},
    {"scale", Property::scale},
    {"rotation", Property::rotation},
    {"color", Property::color},
    {"alpha", Property::alpha},
    {"picture", Property::picture},
    {"sprite_rotation", Property::sprite_rotation}};

// The four floats of a key's value are used by property: x, y, z for position and scale, slot 0
// for both rotations, r, g, b, a for color and slot 3 for alpha. A picture key leaves them alone
// and fills `picture` instead.
Key read_key(const Json& j, Property property, const std::string& where) {
    if (!j.is_array() || j.size() != 2) expected("a key: [time, value]", j, where);
    Key k;
    k.time = read_time(j[0], at(where, 0));
    const Json& v = j[1];
    const std::string vw = at(where, 1);
    // The field codecs ask for a context that can look up scene objects. A controller file has no
    // scene around it, so every lookup answers null.
    LoadContext no_refs([](const std::string&) -> SceneObject* { return nullptr; });
    switch (property) {
    case Property::position: {
        Vec3 p;
        FieldCodec<Vec3>::load(p, v, no_refs, vw);
        k.value = {p.x, p.y, p.z, 0};
        break;
    }
    case Property::scale: {
        // A single number scales all three axes: 2 becomes {2, 2, 2}.
        if (v.is_number()) {
            const float s = read_float(v, vw);
            k.value = {s, s, s, 0};
        } else {
            if (!v.is_array() || (v.size() != 2 && v.size() != 3))
                expected("a scale: a number, [x, y] or [x, y, z]", v, vw);
            Vec3 s;
            FieldCodec<Vec3>::load(s, v, no_refs, vw);
            // With [x, y] the z factor is set to 1 after loading, so a flat scale leaves depth
            // alone and a relative track passes its above-0 check on z.
            if (v.size() == 2) s.z = 1;
            k.value = {s.x, s.y, s.z, 0};
        }
        break;
    }
    case Property::rotation:
    case Property::sprite_rotation:
        k.value[0] = read_float(v, vw);
        break;
    case Property::color: {
        Color c;
        FieldCodec<Color>::load(c, v, no_refs, vw);
        k.value = {c.r, c.g, c.b, c.a};
        break;
    }
    case Property::alpha:
        // Alpha sits in the slot that a color key uses for its own alpha, not in slot 0.
        k.value[3] = read_float(v, vw);
        break;
    case Property::picture:
        if (!v.is_string()) expected("a picture's resource path", v, vw);
        k.picture = v.get<std::string>();
        break;
    }
    return k;
}

// The property is read before everything else because it decides how keys are parsed, whether
// steps are forced and whether "relative" is allowed.
Track read_track(const Json& j, const std::string& where) {
    if (!j.is_object()) expected("a track: { \"property\": ..., \"keys\": [[time, value], ...] }", j, where);
    only_keys(j, where, {"property", "keys", "interpolation", "relative"}, "a track");
    Track t;
    if (!j.contains("property")) throw ContentError("expected a \"property\"", where);
    const Json& p = j["property"];
    bool known = false;
    for (auto& [name, value] : property_names)
        if (p.is_string() && p.get<std::string>() == name) {
            t.property = value;
            known = true;
        }
    if (!known)
        expected("one of position, scale, rotation, color, alpha, picture, sprite_rotation", p,
                 at(where, "property"));
    if (j.contains("interpolation")) {
        const Json& i = j["interpolation"];
        // Comparing the JSON value with a string is simply false for a number or a list, so a
        // wrong type ends in the same error as a wrong word.
        if (i == "step")
            t.step = true;
        else if (i != "linear")
            expected("linear or step", i, at(where, "interpolation"));
    }
    // Pictures cannot be blended, so this overrides even a written "linear".
    if (t.property == Property::picture) t.step = true;
    if (j.contains("relative")) {
        const Json& r = j["relative"];
        if (!r.is_boolean()) expected("true or false", r, at(where, "relative"));
        t.relative = r.get<bool>();
        if (t.relative && t.property != Property::rotation && t.property != Property::scale)
            throw ContentError("only rotation and scale tracks can be relative (position keys always are)",
                               at(where, "relative"));
    }
    if (!j.contains("keys")) throw ContentError("expected \"keys\": [[time, value], ...]", where);
    const Json& keys = j["keys"];
    if (!keys.is_array() || keys.empty()) expected("a non-empty list of keys", keys, at(where, "keys"));
    // Each key is appended before it is compared with the one before it. Equal times are allowed
    // and make a jump: with keys at 0, 1, 1 and 2 seconds, sampling at exactly 1 gives the second
    // of the pair.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        t.keys.push_back(read_key(keys[i], t.property, at(at(where, "keys"), i)));
        if (i > 0 && t.keys[i].time < t.keys[i - 1].time)
            throw ContentError("keys must be in time order: " + std::to_string(t.keys[i].time) +
                                   " s follows " + std::to_string(t.keys[i - 1].time) + " s",
                               at(at(at(where, "keys"), i), 0));
        // A factor of 0 or below could not be taken away again when the state ends.
        if (t.relative && t.property == Property::scale)
            for (int c = 0; c < 3; ++c)
                if (!(t.keys[i].value[static_cast<std::size_t>(c)] > 0))
                    throw ContentError(
                        "a relative scale multiplies the object's own: its keys must be above 0",
                        at(at(at(where, "keys"), i), 1));
    }
    return t;
}

// The integer test must come before the general number test, which is true for integers too: 2 is
// passed on as an int, 2.0 as a float. Lists and objects are refused.
Arg read_arg(const Json& j, const std::string& where) {
    if (j.is_null()) return std::monostate{};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return read_int(j, where);
    if (j.is_number()) return read_float(j, where);
    if (j.is_string()) return j.get<std::string>();
    expected("an argument: true/false, a number or a string", j, where);
}

Event read_event(const Json& j, const std::string& where) {
    if (!j.is_object()) expected("an event: { \"time\": seconds, \"operation\": \"Name\" }", j, where);
    only_keys(j, where, {"time", "operation", "arg"}, "an event");
    Event e;
    if (!j.contains("time")) throw ContentError("expected a \"time\"", where);
    e.time = read_time(j["time"], at(where, "time"));
    if (!j.contains("operation")) throw ContentError("expected an \"operation\"", where);
    e.operation = read_name(j["operation"], at(where, "operation"), "an operation name");
    if (j.contains("arg")) e.arg = read_arg(j["arg"], at(where, "arg"));
    return e;
}

// Reads tracks and events first, then settles the length, and only then checks the times against
// it, since the length may depend on them.
StateDef read_state(const Json& j, const std::string& where) {
    if (!j.is_object())
        expected("a state: { \"name\": ..., \"length\": seconds, \"tracks\": [...] }", j, where);
    only_keys(j, where, {"name", "length", "loop", "tracks", "events"}, "a state");
    StateDef s;
    if (!j.contains("name")) throw ContentError("expected a \"name\"", where);
    s.name = read_name(j["name"], at(where, "name"), "a state name");
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) expected("true or false", j["loop"], at(where, "loop"));
        s.loop = j["loop"].get<bool>();
    }
    if (j.contains("tracks")) {
        const Json& list = j["tracks"];
        if (!list.is_array()) expected("a list of tracks", list, at(where, "tracks"));
        for (std::size_t i = 0; i < list.size(); ++i)
            s.tracks.push_back(read_track(list[i], at(at(where, "tracks"), i)));
    }
    if (j.contains("events")) {
        const Json& list = j["events"];
        if (!list.is_array()) expected("a list of events", list, at(where, "events"));
        for (std::size_t i = 0; i < list.size(); ++i)
            s.events.push_back(read_event(list[i], at(at(where, "events"), i)));
    }
    // Without a length the state lasts until its last key or event.
    if (j.contains("length")) {
        s.length = read_time(j["length"], at(where, "length"));
    } else {
        // The last key of a track is its latest because read_track() enforces the order. Events
        // are not sorted yet, so each one is looked at: tracks ending at 0.5 and 0.8 with an event
        // at 1.2 give a length of 1.2.
        for (auto& t : s.tracks)
            s.length = std::max(s.length, t.keys.back().time);
        for (auto& e : s.events)
            s.length = std::max(s.length, e.time);
    }
    // Applies to a written and a derived length alike. The error points at "length" if there is
    // one, otherwise at the state.
    if (s.loop && s.length <= 0)
        throw ContentError("a looping state needs a length above 0",
                           j.contains("length") ? at(where, "length") : where);
    // Can only fail when the length was written in the file, as a derived one is at least as long
    // as every key and event.
    for (std::size_t ti = 0; ti < s.tracks.size(); ++ti)
        for (std::size_t ki = 0; ki < s.tracks[ti].keys.size(); ++ki)
            if (s.tracks[ti].keys[ki].time > s.length)
                throw ContentError("a key at " + std::to_string(s.tracks[ti].keys[ki].time) +
                                       " s lies beyond the state's length of " + std::to_string(s.length) +
                                       " s",
                                   at(at(at(at(at(where, "tracks"), ti), "keys"), ki), 0));
    // Must run before the sort below: until then `ei` is still the event's position in the file,
    // which the error path needs.
    for (std::size_t ei = 0; ei < s.events.size(); ++ei)
        if (s.events[ei].time > s.length)
            throw ContentError("an event at " + std::to_string(s.events[ei].time) +
                                   " s lies beyond the state's length of " + std::to_string(s.length) + " s",
                               at(at(at(where, "events"), ei), "time"));
    // Unlike keys, events may be written in any order. The stable sort keeps events with equal
    // times in the order of the file.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return s;
}

// Turns a state name into its index in `def`, so the states must have been added before. Where
// `allow_any` is set, "*" is tested first and always means any state, even if a state has that
// name. Anything else that matches no state ends in an error listing the valid names.
int state_index(const ControllerDef& def, const Json& j, const std::string& where, bool allow_any) {
    if (allow_any && j == "*") return TransitionDef::any_state;
    if (j.is_string()) {
        const int i = def.find(j.get<std::string>());
        if (i >= 0) return i;
    }
    std::string names = allow_any ? "\"*\"" : "";
    for (auto& s : def.states)
        names += (names.empty() ? "\"" : ", \"") + s.name + "\"";
    expected("a state of this controller: " + names, j, where);
}

// Default and transitions come after all states, since their names are looked up among them; a
// transition may therefore name any state, wherever it stands in the file.
std::shared_ptr<ControllerDef> build(const Json& j) {
    if (!j.is_object() || !j.contains("states"))
        throw ContentError("expected a controller: { \"states\": [ ... ], \"transitions\": [ ... ] }", "");
    only_keys(j, "", {"default", "states", "transitions"}, "a controller");
    auto def = std::make_shared<ControllerDef>();
    const Json& states = j["states"];
    if (!states.is_array() || states.empty()) expected("a non-empty list of states", states, "/states");
    for (std::size_t i = 0; i < states.size(); ++i) {
        StateDef s = read_state(states[i], at("/states", i));
        // Checked before the state is added, so it is compared only with earlier ones. find()
        // returns the first match, so a second state of the same name could never be reached by
        // name.
        if (def->find(s.name) >= 0)
            throw ContentError("a second state named \"" + s.name + "\"", at(at("/states", i), "name"));
        def->states.push_back(std::move(s));
    }
    if (j.contains("default")) def->default_state = state_index(*def, j["default"], "/default", false);
    if (j.contains("transitions")) {
        const Json& list = j["transitions"];
        if (!list.is_array()) expected("a list of transitions", list, "/transitions");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = at("/transitions", i);
            const Json& tj = list[i];
            if (!tj.is_object())
                expected("a transition: { \"from\": ..., \"trigger\": ..., \"to\": ... }", tj, where);
            only_keys(tj, where, {"from", "trigger", "to", "exit_time"}, "a transition");
            TransitionDef t;
            if (!tj.contains("from")) throw ContentError("expected \"from\": a state name or \"*\"", where);
            if (!tj.contains("to")) throw ContentError("expected \"to\": a state name", where);
            t.from = state_index(*def, tj["from"], at(where, "from"), true);
            t.to = state_index(*def, tj["to"], at(where, "to"), false);
            if (tj.contains("trigger"))
                t.trigger = read_name(tj["trigger"], at(where, "trigger"), "a trigger name");
            if (tj.contains("exit_time")) t.exit_time = read_time(tj["exit_time"], at(where, "exit_time"));
            // An empty trigger here means the key was absent, as read_name() refuses an empty one.
            if (t.trigger.empty() && t.from == TransitionDef::any_state)
                throw ContentError("a transition from any state needs a trigger", where);
            if (t.trigger.empty() && t.exit_time < 0) t.exit_time = 1; // leave when the state has played once
            def->transitions.push_back(std::move(t));
        }
    }
    return def;
}

} // namespace

// Returns the index that transitions and default_state use, or -1 when there is no such state.
// Names are case-sensitive.
int ControllerDef::find(const std::string& state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

bool ControllerDef::uses_trigger(const std::string& trigger) const {
    return std::any_of(transitions.begin(), transitions.end(), [&](auto& t) { return t.trigger == trigger; });
}

// Reads the file anew on each call and leaves the cache alone.
std::shared_ptr<const ControllerDef> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentFileError(shown_name(file) + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return read_text(ss.str(), file);
}

// `file` is not opened here; it serves for messages and for the resource path. A ContentError
// knows only its place in the JSON, so it is caught here, where text and file are both at hand to
// describe it.
std::shared_ptr<const ControllerDef> read_text(const std::string& text, const fs::path& file) {
    const Json j = content::parse_json(text, file);
    try {
        auto def = build(j);
        def->resource = resources::resource_path_of(file);
        def->shown_name = shown_name(file);
        return def;
    } catch (const ContentError& e) {
        throw ContentFileError(content::describe_error(file, text, e.where, e.what()));
    }
}

namespace {
// Keyed by the resolved file, not the resource path asked for. The entries own their definitions,
// which stay alive until forget_cached() removes them, even with no controller using them.
std::map<fs::path, std::shared_ptr<const ControllerDef>>& cache() {
    static std::map<fs::path, std::shared_ptr<const ControllerDef>> c;
    return c;
}
} // namespace

// Whoever still holds the old definition keeps it; only the next load() reads the file again.
// `file` must be the same path that resources::resolve() gives, or nothing is removed.
void forget_cached(const fs::path& file) {
    cache().erase(file);
}

// Repeated calls share one definition. A broken file throws before it reaches the cache, so a
// failure is not remembered and the next call tries again.
std::shared_ptr<const ControllerDef> load(const std::string& resource_path) {
    auto file = resources::resolve(resource_path, {".json"});
    if (!file) throw ContentFileError("no animation controller at resource path \"" + resource_path + "\"");
    if (auto it = cache().find(*file); it != cache().end()) return it->second;
    auto def = read_file(*file);
    cache().emplace(*file, def);
    return def;
}

void check_all() {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(resources::root(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is unspecified, and the first broken controller ends the check by its
    // exception; sorting makes that the same one on each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // Files that are not JSON at all are the scene check's to report.
        const Json j = Json::parse(ss.str(), nullptr, false);
        // A top-level "states" key is what marks a file as a controller. Text that failed to parse
        // gives a value that is not an object and is passed over. The result of read_file() is
        // dropped: only its exceptions matter.
        if (j.is_object() && j.contains("states")) read_file(file);
    }
}

// Holds the first value before the first key and the last value after the last. In between, a
// linear track blends: with 10 at 1 s and 20 at 3 s, time 1.5 gives u = 0.25 and 12.5. Colors and
// all other slots are blended the same way, one by one.
std::array<float, 4> sample(const Track& track, float time) {
    const auto& keys = track.keys;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`. The two returns above leave only times strictly
    // between the first and last key, so `next` is a real key and has one before it.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    auto prev = next - 1;
    if (track.step) return prev->value;
    const float span = next->time - prev->time;
    const float u = span > 0 ? (time - prev->time) / span : 1.0f;
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = lerp(prev->value[i], next->value[i], u);
    return out;
}

const std::string& sample_picture(const Track& track, float time) {
    const auto& keys = track.keys;
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return next == keys.begin() ? keys.front().picture : (next - 1)->picture;
}

} // namespace by::anim
