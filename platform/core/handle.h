#pragma once
// Handles to objects and components that read as empty once the target is gone. A slot table with
// generations keeps the check cheap and free of reference counting.
#include <cstdint>
#include <vector>

namespace by {

class Tracked {
public:
    Tracked();
    Tracked(const Tracked&);
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked();
    std::uint32_t slot_index() const { return index_; }
    std::uint32_t slot_generation() const { return generation_; }

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

namespace detail {
Tracked* resolve_slot(std::uint32_t index, std::uint32_t generation);
}

template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* target) {
        if (target) {
            index_ = target->slot_index();
            generation_ = target->slot_generation();
        }
    }
    template <class U> Handle(const Handle<U>& other) : Handle(static_cast<const T*>(other.get())) {}

    T* get() const { return index_ ? static_cast<T*>(detail::resolve_slot(index_, generation_)) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    void reset() { index_ = generation_ = 0; }

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

} // namespace by
