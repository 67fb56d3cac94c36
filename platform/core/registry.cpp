/*
 * Holds the non-template half of the registry: looking up types, calling operations by name, and
 * reading field values from JSON. A call finds the component's TypeInfo, converts the argument to
 * the kind the operation declares, and only then runs it. Codecs either fill the field or throw a
 * ContentError carrying the JSON pointer of the bad value. References to scene objects are queued
 * in the LoadContext while fields are read, and are looked up when resolve_all runs, which must
 * come after the whole tree exists.
 */
#include "platform/core/registry.h"

#include "platform/core/log.h"
#include "platform/core/resources.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

namespace by {

std::unordered_map<std::type_index, std::vector<std::pair<std::string, long long>>>& EnumNames::table() {
    // Built on first use, so enumerations can be registered during static initialisation whatever
    // the order of the source files.
    static std::unordered_map<std::type_index, std::vector<std::pair<std::string, long long>>> t;
    return t;
}

std::string describe_arg(const Arg& arg) {
    struct V {
        std::string operator()(std::monostate) const { return "no argument"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    };
    return std::visit(V{}, arg);
}

void LoadContext::resolve_all() {
    // The queue is moved out first, so a resolver that defers again adds to a fresh list and not
    // to the one being walked; such additions wait for another resolve_all. If a resolver throws,
    // the rest of this batch is dropped.
    auto list = std::move(deferred_);
    deferred_.clear();
    for (auto& [where, fn] : list)
        fn(*this);
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

// Booleans and integers convert into each other and an integer widens to a real, but a real is
// never cut down to an integer: 3 passes as 3.0, while 2.5 for an integer operation returns false.
// On failure `out` is left as it was.
bool convert_arg(const Arg& in, ArgKind kind, Arg& out) {
    switch (kind) {
    case ArgKind::none:
        out = std::monostate{};
        return true; // an argument to a no-argument call is ignored
    case ArgKind::boolean:
        if (auto* b = std::get_if<bool>(&in)) return out = *b, true;
        if (auto* i = std::get_if<int>(&in)) return out = (*i != 0), true;
        return false;
    case ArgKind::integer:
        if (auto* i = std::get_if<int>(&in)) return out = *i, true;
        if (auto* b = std::get_if<bool>(&in)) return out = *b ? 1 : 0, true;
        return false;
    case ArgKind::real:
        if (auto* f = std::get_if<float>(&in)) return out = *f, true;
        if (auto* i = std::get_if<int>(&in)) return out = static_cast<float>(*i), true;
        return false;
    case ArgKind::text:
        if (auto* s = std::get_if<std::string>(&in)) return out = *s, true;
        // Text is the one kind besides none that accepts a missing argument.
        if (std::holds_alternative<std::monostate>(in)) return out = std::string(), true;
        return false;
    }
    return false;
}

void report_unwired(const Component& owner, const char* field) {
    static std::set<std::pair<std::string, std::string>> told;
    const TypeInfo* info = Registry::get().find(owner);
    const std::string type = info ? info->name : std::string("a component");
    const std::string path = owner.object().path();
    // The key is object path, type and field, kept for the whole run, so a component that asks
    // every frame logs once. Two components of one type on the same object share a key.
    if (!told.insert({path + "|" + type, field}).second) return;
    log::error(type + " on " + path + ": " + field + " is not set or is gone; skipped");
}

Registry& Registry::get() {
    static Registry r;
    return r;
}

void Registry::insert(std::unique_ptr<TypeInfo> info) {
    // The raw pointer must be taken before the move empties `info`; by_name_ owns the entry and
    // by_type_ only points at it.
    by_type_[info->type] = info.get();
    by_name_[info->name] = std::move(info);
}

const TypeInfo* Registry::find(const std::string& name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

bool Registry::call(Component& c, const std::string& operation, const Arg& arg) const {
    // The lookup uses the component's exact dynamic type, so operations registered for a base
    // class are not found through a derived one.
    const TypeInfo* info = find(c);
    const OperationInfo* op = info ? info->operation(operation) : nullptr;
    if (!op) {
        log::error("no operation \"" + operation + "\" on " +
                   (info ? info->name : std::string("this component")) + " of " + c.object().path());
        return false;
    }
    Arg converted;
    // The callers built by Describer read the argument with std::get for their own type, which
    // throws on any other alternative, so the conversion has to come first.
    if (!convert_arg(arg, op->kind, converted)) {
        log::error("operation \"" + operation + "\" of " + info->name + " cannot take " + describe_arg(arg));
        return false;
    }
    op->call(c, converted);
    return true;
}

// ---- Codecs -----------------------------------------------------------------------------------------------

void expected(const std::string& what, const Json& got, const std::string& where) {
    std::string shown = got.dump();
    // Anything over 40 characters is cut to 37 plus three dots, so a large object does not flood
    // the message.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    throw ContentError("expected " + what + ", got " + shown, where);
}

float read_float(const Json& j, const std::string& where) {
    if (!j.is_number()) expected("a number", j, where);
    // 1e39 is a number to JSON but infinite as a float: refuse it rather than run on infinities.
    const double d = j.get<double>();
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        expected("a number no larger than 3.4e38", j, where);
    return static_cast<float>(d);
}

int read_int(const Json& j, const std::string& where) {
    return read_integer<int>(j, where);
}

void FieldCodec<Vec2>::load(Vec2& out, const Json& j, LoadContext&, const std::string& where) {
    if (!j.is_array() || j.size() != 2) expected("[x, y]", j, where);
    // The index added to `where` makes an error point at the single bad element, not at the whole
    // list.
    out = {read_float(j[0], where + "/0"), read_float(j[1], where + "/1")};
}

void FieldCodec<Vec3>::load(Vec3& out, const Json& j, LoadContext&, const std::string& where) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) expected("[x, y] or [x, y, z]", j, where);
    // With two elements z is set to 0; it does not keep its earlier value.
    out = {read_float(j[0], where + "/0"), read_float(j[1], where + "/1"),
           j.size() == 3 ? read_float(j[2], where + "/2") : 0.0f};
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
void FieldCodec<Color>::load(Color& out, const Json& j, LoadContext&, const std::string& where) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Seven characters are the hash and three pairs, nine add a pair for alpha.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so a colour without a fourth pair is opaque.
            float v[4] = {1, 1, 1, 1};
            bool ok = true;
            // Pair i sits at characters 1 + 2i and 2 + 2i: "#FF8000" gives 255, 128 and 0, hence
            // 1, about 0.502 and 0.
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                int hi = hex_digit(s[1 + 2 * i]), lo = hex_digit(s[2 + 2 * i]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {v[0], v[1], v[2], v[3]};
                return;
            }
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        out = {read_float(j[0], where + "/0"), read_float(j[1], where + "/1"), read_float(j[2], where + "/2"),
               j.size() == 4 ? read_float(j[3], where + "/3") : 1.0f};
        return;
    }
    // Strings of the wrong length or with a bad digit fall through to here, as do lists of the
    // wrong size and other JSON types.
    expected("a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1", j, where);
}

// Templates: a resource path ("Templates/PanelChoice") or a scene object ("/Path/To/Object").
void FieldCodec<Template>::load(Template& out, const Json& j, LoadContext& ctx, const std::string& where) {
    // Cleared first, so null leaves an empty template and a newly read resource never sits beside
    // an old object.
    out = {};
    if (j.is_null()) return;
    if (!j.is_string() || j.get<std::string>().empty())
        expected("a resource path or an object path", j, where);
    const std::string s = j.get<std::string>();
    if (s[0] != '/') {
        // A misspelt path would only show at the spawn, as a puzzle or panel that never appears.
        const auto file = resources::resolve(s, {".json"});
        if (!file || file->extension() != ".json")
            throw ContentError("no template \"" + s + "\" (no file content/" + s + ".json)", where);
        // Found only at its spawn, a file that is no template left a panel that never came, a line a frame.
        std::ifstream in(*file, std::ios::binary);
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object; the check below then reports it with its own wording.
        const Json parsed = Json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                                        nullptr, false);
        if (!parsed.is_object() || !parsed.contains("template"))
            throw ContentError("\"" + s + "\" is no template (content/" + s + ".json " +
                                   (parsed.is_discarded() ? "is not valid JSON)" : "has no \"template\")"),
                               where);
        out.resource = s;
        return;
    }
    // The target may not have been built yet. `out` is captured by reference, so the field must
    // stay at the same address until resolve_all; the two strings are copied because they are
    // needed after this call returns.
    ctx.defer(where, [&out, s, where](LoadContext& c) {
        SceneObject* target = c.find(s);
        if (!target) throw ContentError("no object at path \"" + s + "\"", where);
        out.object = target;
    });
}

void FieldCodec<Template>::remap(Template& t, const RefMap& map) {
    if (auto* o = t.object.get()) {
        auto it = map.find(o);
        // An object outside the copied tree is not in the map, so the copy goes on referring to
        // the original.
        if (it != map.end()) t.object = it->second;
    }
}

} // namespace by
