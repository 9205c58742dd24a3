#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/Handle.hpp"

// The liveness table: one flat array of generations, a slot per live object, so a handle is a
// pointer, a slot and the generation it saw, and a check is two loads (every frame makes
// thousands). The slots are dense: checking the handles of a crowd touches a few cache lines,
// not one block per object. The array is reserved whole at the first object (address space
// only; a browser build grows it instead) and its pages are readied a block at a time as slots
// come into use. Taking and giving
// back slots is locked; reading is not.

namespace engine {

namespace {
constexpr uint32_t kMaxSlots = 1u << 26;
constexpr uint32_t kBlockSize = 1u << 14;  // slots readied together

struct Registry {
    std::mutex mutex;
    std::vector<uint32_t> free;  // reused newest first: new objects land near the recent ones
    uint32_t next = 0;
    uint32_t capacity = 0;  // slots the table holds (all of kMaxSlots once reserved)
};
Registry& Reg() {
    static Registry* r = new Registry;  // never destroyed: objects may die during static exit
    return *r;
}

#ifdef __EMSCRIPTEN__
// WebAssembly has no address space to reserve: a mapping is memory taken at once. The table
// grows instead, doubling, and moves; with no second thread no read can see the old one.
std::atomic<uint32_t>* Grow(std::atomic<uint32_t>* old, Registry& r) {
    const uint32_t capacity = r.capacity ? r.capacity * 2 : kBlockSize;
    auto* table = new std::atomic<uint32_t>[capacity];
    for (uint32_t i = 0; i < r.capacity; ++i)
        table[i].store(old[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    delete[] old;
    r.capacity = capacity;
    return table;
}
#else
std::atomic<uint32_t>* Grow(std::atomic<uint32_t>*, Registry& r) {
    void* p = mmap(nullptr, std::size_t(kMaxSlots) * sizeof(std::atomic<uint32_t>),
                   PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    r.capacity = kMaxSlots;
    return static_cast<std::atomic<uint32_t>*>(p);
}
#endif
}  // namespace

uint32_t Lives::Acquire() {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    if (!r.free.empty()) {
        const uint32_t slot = r.free.back();
        r.free.pop_back();
        return slot;
    }
    const uint32_t slot = r.next;
    if (slot >= kMaxSlots) throw std::length_error("too many live objects");
    if (slot == r.capacity) table_ = Grow(table_, r);
    if (slot % kBlockSize == 0)
        for (uint32_t i = slot; i < slot + kBlockSize; ++i)
            table_[i].store(1, std::memory_order_relaxed);  // zero is an empty handle's
    ++r.next;
    return slot;
}

void Lives::Release(uint32_t slot) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    std::atomic<uint32_t>& g = table_[slot];
    uint32_t next = g.load(std::memory_order_relaxed) + 1;
    if (next == 0) next = 1;  // zero is the generation of an empty handle
    g.store(next, std::memory_order_relaxed);
    r.free.push_back(slot);
}

Object::~Object() {
    Lives::Release(lifeSlot_);
}

}  // namespace engine
