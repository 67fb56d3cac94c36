/*
 * Gives each Tracked object a slot and a generation, the pair a Handle stores and later resolves.
 * Destruction empties the slot and lists its index for reuse by the next object.
 */
#include "platform/core/handle.h"

namespace by {
namespace {
struct Slot {
    Tracked* target = nullptr;
    std::uint32_t generation = 0;
};
// Slot 0 stays empty so that a zero index means "no target".
std::vector<Slot>& slots() {
    static std::vector<Slot> table(1);
    return table;
}
std::vector<std::uint32_t>& free_slots() {
    static std::vector<std::uint32_t> list;
    return list;
}
} // namespace

Tracked::Tracked() {
    auto& table = slots();
    auto& free = free_slots();
    if (!free.empty()) {
        index_ = free.back();
        free.pop_back();
    } else {
        index_ = static_cast<std::uint32_t>(table.size());
        table.push_back({});
    }
    table[index_].target = this;
    // A first owner gets generation 1; its destruction makes that 2 and the next owner gets 3, so
    // a handle still holding 1 resolves to null.
    generation_ = ++table[index_].generation;
}

// A copy takes its own slot, so handles to the source never lead to it.
Tracked::Tracked(const Tracked&) : Tracked() {}

Tracked::~Tracked() {
    auto& table = slots();
    table[index_].target = nullptr;
    ++table[index_].generation;
    free_slots().push_back(index_);
}

namespace detail {
Tracked* resolve_slot(std::uint32_t index, std::uint32_t generation) {
    const auto& table = slots();
    if (index >= table.size()) return nullptr;
    const Slot& slot = table[index];
    return slot.generation == generation ? slot.target : nullptr;
}
} // namespace detail

} // namespace by
