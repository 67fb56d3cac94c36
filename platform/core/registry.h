#pragma once
// The component registry: every component type that scene files, buttons, animation events or delayed
// calls may name registers its type name, its fields and its operations here, in one place.
#include "platform/core/component.h"
#include "platform/core/template_ref.h"
#include "platform/core/value_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace by {

using Json = nlohmann::json;

// The one optional argument an operation may take.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;
std::string describe_arg(const Arg& arg);

// A content error: `where` is a JSON pointer into the file being read, filled in as it propagates.
struct ContentError : std::runtime_error {
    std::string where;
    explicit ContentError(const std::string& what, std::string at = {})
        : std::runtime_error(what), where(std::move(at)) {}
};

// Resolves object references once a whole tree exists, and maps references into a copied tree.
class LoadContext {
public:
    using Finder = std::function<SceneObject*(const std::string& path)>;
    explicit LoadContext(Finder finder) : finder_(std::move(finder)) {}
    // Queues a reference to resolve; `assign` gets the object, or throws ContentError.
    void defer(std::string where, std::function<void(LoadContext&)> resolve) {
        deferred_.push_back({std::move(where), std::move(resolve)});
    }
    SceneObject* find(const std::string& path) const { return finder_(path); }
    void resolve_all();

private:
    Finder finder_;
    std::vector<std::pair<std::string, std::function<void(LoadContext&)>>> deferred_;
};

using RefMap = std::unordered_map<const SceneObject*, SceneObject*>;

// How a field type is read from a scene file and remapped when a tree is copied.
template <class T, class Enable = void> struct FieldCodec;

// Enumerations register their member names once; scene files name members, not numbers.
class EnumNames {
public:
    template <class E> static void add(std::vector<std::pair<std::string, E>> members) {
        auto& list = table()[std::type_index(typeid(E))];
        list.clear();
        for (auto& [name, value] : members)
            list.push_back({name, static_cast<long long>(value)});
    }
    template <class E> static std::string name_of(E value) {
        for (auto& [name, v] : table()[std::type_index(typeid(E))])
            if (v == static_cast<long long>(value)) return name;
        return std::to_string(static_cast<long long>(value));
    }
    template <class E> static const std::vector<std::pair<std::string, long long>>& members() {
        return table()[std::type_index(typeid(E))];
    }

private:
    static std::unordered_map<std::type_index, std::vector<std::pair<std::string, long long>>>& table();
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&, const std::string& where)> load;
    std::function<void(Component&, const RefMap&)> remap;
    bool required = false; // a reference the component cannot work without: null or absent is refused
};

enum class ArgKind { none, boolean, integer, real, text };

struct OperationInfo {
    std::string name;
    ArgKind kind = ArgKind::none;
    std::function<void(Component&, const Arg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    const FieldInfo* field(const std::string& n) const;
    const OperationInfo* operation(const std::string& n) const;
};

// Converts an argument to what an operation takes; false when it cannot.
bool convert_arg(const Arg& in, ArgKind kind, Arg& out);

template <class M> struct is_reference_field : std::false_type {};
template <class R> struct is_reference_field<Handle<R>> : std::true_type {};
template <> struct is_reference_field<Template> : std::true_type {};
template <class V> struct is_reference_field<std::vector<V>> : is_reference_field<V> {};

// An optional reference where it is used: its target, or null after one error line (once per component
// and field) naming the component's object and the field, so that a missing piece is skipped, not a crash.
template <class R> R* wired(const Handle<R>& ref, const Component& owner, const char* field);
void report_unwired(const Component& owner, const char* field);

template <class T> class Describer {
public:
    explicit Describer(TypeInfo& info) : info_(info) {}

    // `C` is `T` or a base of it (a field `T` inherits).
    template <class M, class C> Describer& field(const std::string& name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.fields.push_back(
            FieldInfo{name,
                      [member](Component& c, const Json& j, LoadContext& ctx, const std::string& where) {
                          FieldCodec<M>::load(static_cast<T&>(c).*member, j, ctx, where);
                      },
                      [member](Component& c, const RefMap& map) {
                          FieldCodec<M>::remap(static_cast<T&>(c).*member, map);
                      }});
        return *this;
    }
    // A reference without which the component cannot do its job: a file that leaves it out, gives null
    // (for a list: any null entry) or names no object of the right kind is refused at load.
    template <class M, class C> Describer& required(const std::string& name, M C::*member) {
        static_assert(is_reference_field<M>::value, "only a reference can be required");
        field(name, member);
        info_.fields.back().required = true;
        return *this;
    }
    Describer& op(const std::string& name, void (T::*fn)()) {
        return add_op(name, ArgKind::none, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
    }
    Describer& op(const std::string& name, void (T::*fn)(bool)) {
        return add_op(name, ArgKind::boolean,
                      [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); });
    }
    Describer& op(const std::string& name, void (T::*fn)(int)) {
        return add_op(name, ArgKind::integer,
                      [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
    }
    Describer& op(const std::string& name, void (T::*fn)(float)) {
        return add_op(name, ArgKind::real,
                      [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
    }
    Describer& op(const std::string& name, void (T::*fn)(std::string)) {
        return add_op(name, ArgKind::text, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    Describer& op(const std::string& name, void (T::*fn)(const std::string&)) {
        return add_op(name, ArgKind::text, [fn](Component& c, const Arg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    // Any callable taking (T&) or (T&, arg): for operations whose signature differs from the above.
    Describer& op_fn(const std::string& name, ArgKind kind, std::function<void(T&, const Arg&)> fn) {
        return add_op(name, kind, [fn](Component& c, const Arg& a) { fn(static_cast<T&>(c), a); });
    }

private:
    Describer& add_op(const std::string& name, ArgKind kind,
                      std::function<void(Component&, const Arg&)> call) {
        info_.operations.push_back({name, kind, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

class Registry {
public:
    static Registry& get();

    // Registers `T` under `name`; `T::describe(Describer<T>&)` lists its fields and operations.
    template <class T> void add(const std::string& name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = std::type_index(typeid(T));
        info->create = [] { return std::make_unique<T>(); };
        info->clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
        Describer<T> d(*info);
        T::describe(d);
        insert(std::move(info));
    }

    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index type) const;
    const TypeInfo* find(const Component& c) const { return find(std::type_index(typeid(c))); }
    // Calls an operation by name with an optional argument; false (and an error line) when it cannot.
    bool call(Component& c, const std::string& operation, const Arg& arg = {}) const;

private:
    void insert(std::unique_ptr<TypeInfo> info);
    std::map<std::string, std::unique_ptr<TypeInfo>> by_name_;
    std::unordered_map<std::type_index, const TypeInfo*> by_type_;
};

// ---- Field codecs -------------------------------------------------------------------------------------

[[noreturn]] void expected(const std::string& what, const Json& got, const std::string& where);
float read_float(const Json& j, const std::string& where);
// An integer that fits an int; anything else is refused rather than wrapped.
int read_int(const Json& j, const std::string& where);

template <class T> T read_integer(const Json& j, const std::string& where) {
    if (!j.is_number_integer()) expected("an integer", j, where);
    const bool fits =
        j.is_number_unsigned()
            ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
            : j.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                  j.get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
    if (!fits)
        expected("an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                     std::to_string(std::numeric_limits<T>::max()),
                 j, where);
    return j.get<T>();
}

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static void load(T& out, const Json& j, LoadContext&, const std::string& where) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) expected("true or false", j, where);
            out = j.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            out = read_integer<T>(j, where);
        } else {
            out = static_cast<T>(read_float(j, where));
        }
    }
    static void remap(T&, const RefMap&) {}
};

template <> struct FieldCodec<std::string> {
    static void load(std::string& out, const Json& j, LoadContext&, const std::string& where) {
        if (!j.is_string()) expected("a string", j, where);
        out = j.get<std::string>();
    }
    static void remap(std::string&, const RefMap&) {}
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void load(E& out, const Json& j, LoadContext&, const std::string& where) {
        const auto& members = EnumNames::members<E>();
        if (j.is_string()) {
            for (auto& [name, value] : members)
                if (name == j.get<std::string>()) {
                    out = static_cast<E>(value);
                    return;
                }
        }
        std::string names;
        for (auto& [name, value] : members)
            names += (names.empty() ? "" : ", ") + name;
        expected("one of " + names, j, where);
    }
    static void remap(E&, const RefMap&) {}
};

template <> struct FieldCodec<Vec2> {
    static void load(Vec2& out, const Json& j, LoadContext&, const std::string& where);
    static void remap(Vec2&, const RefMap&) {}
};
template <> struct FieldCodec<Vec3> {
    static void load(Vec3& out, const Json& j, LoadContext&, const std::string& where);
    static void remap(Vec3&, const RefMap&) {}
};
template <> struct FieldCodec<Color> {
    static void load(Color& out, const Json& j, LoadContext&, const std::string& where);
    static void remap(Color&, const RefMap&) {}
};
template <> struct FieldCodec<Template> {
    static void load(Template& out, const Json& j, LoadContext& ctx, const std::string& where);
    static void remap(Template& t, const RefMap& map);
};

// A reference to an object ("/Path/To/Object"), or to the component of type T on that object.
template <class T> struct FieldCodec<Handle<T>> {
    static void load(Handle<T>& out, const Json& j, LoadContext& ctx, const std::string& where) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        if (!j.is_string()) expected("an object path such as \"/Canvas/Panel\", or null", j, where);
        std::string path = j.get<std::string>();
        ctx.defer(where, [&out, path, where](LoadContext& c) {
            SceneObject* target = c.find(path);
            if (!target) throw ContentError("no object at path \"" + path + "\"", where);
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = target;
            } else {
                T* comp = target->get<T>();
                if (!comp)
                    throw ContentError("object \"" + path + "\" has no component of the referenced type",
                                       where);
                out = comp;
            }
        });
    }
    static void remap(Handle<T>& h, const RefMap& map) {
        T* t = h.get();
        if (!t) return;
        const SceneObject* owner;
        if constexpr (std::is_same_v<T, SceneObject>)
            owner = t;
        else
            owner = &t->object();
        auto it = map.find(owner);
        if (it == map.end()) return;
        if constexpr (std::is_same_v<T, SceneObject>)
            h = it->second;
        else
            h = it->second->template get<T>();
    }
};

template <class V> struct FieldCodec<std::vector<V>> {
    static void load(std::vector<V>& out, const Json& j, LoadContext& ctx, const std::string& where) {
        if (!j.is_array()) expected("a list", j, where);
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            FieldCodec<V>::load(out[i], j[i], ctx, where + "/" + std::to_string(i));
    }
    static void remap(std::vector<V>& v, const RefMap& map) {
        for (auto& e : v)
            FieldCodec<V>::remap(e, map);
    }
};

template <class V, std::size_t N> struct FieldCodec<std::array<V, N>> {
    static void load(std::array<V, N>& out, const Json& j, LoadContext& ctx, const std::string& where) {
        if (!j.is_array() || j.size() != N) expected("a list of " + std::to_string(N), j, where);
        for (std::size_t i = 0; i < N; ++i)
            FieldCodec<V>::load(out[i], j[i], ctx, where + "/" + std::to_string(i));
    }
    static void remap(std::array<V, N>& v, const RefMap& map) {
        for (auto& e : v)
            FieldCodec<V>::remap(e, map);
    }
};

// Plain records (a struct with `static void describe(RecordDescriber<R>&)`) read as JSON objects.
template <class R> class RecordDescriber {
public:
    struct Entry {
        std::string name;
        std::function<void(R&, const Json&, LoadContext&, const std::string&)> load;
        std::function<void(R&, const RefMap&)> remap;
    };
    template <class M> RecordDescriber& field(const std::string& name, M R::*member) {
        entries.push_back({name,
                           [member](R& r, const Json& j, LoadContext& ctx, const std::string& where) {
                               FieldCodec<M>::load(r.*member, j, ctx, where);
                           },
                           [member](R& r, const RefMap& map) { FieldCodec<M>::remap(r.*member, map); }});
        return *this;
    }
    std::vector<Entry> entries;
};

template <class R>
struct FieldCodec<R, std::void_t<decltype(R::describe(std::declval<RecordDescriber<R>&>()))>> {
    static const RecordDescriber<R>& info() {
        static RecordDescriber<R> d = [] {
            RecordDescriber<R> x;
            R::describe(x);
            return x;
        }();
        return d;
    }
    static void load(R& out, const Json& j, LoadContext& ctx, const std::string& where) {
        if (!j.is_object()) expected("an object with fields", j, where);
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (auto& e : info().entries)
                if (e.name == it.key()) {
                    e.load(out, it.value(), ctx, where + "/" + it.key());
                    known = true;
                }
            if (!known) throw ContentError("unknown field \"" + it.key() + "\"", where + "/" + it.key());
        }
    }
    static void remap(R& r, const RefMap& map) {
        for (auto& e : info().entries)
            e.remap(r, map);
    }
};

template <class R> R* wired(const Handle<R>& ref, const Component& owner, const char* field) {
    if (R* target = ref.get()) return target;
    report_unwired(owner, field);
    return nullptr;
}

} // namespace by
