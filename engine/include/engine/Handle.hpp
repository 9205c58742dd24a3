#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace engine {

// Shared with code that outlives a frame (callbacks from other threads); cleared when the object
// is destroyed.
struct LifeToken {
    bool alive = true;
};

// Which objects are alive: one slot per live object holding a generation that moves on when the
// object dies, so a handle is a pointer, a slot and the generation it saw. The slots are dense:
// checking the handles of a crowd touches a few cache lines, not one block per object. Shared by
// every engine of the process; taking and giving back slots is locked, reading is not.
class Lives {
  public:
    static constexpr uint32_t kMaxSlots = 1u << 26;
    static constexpr uint32_t kBlockSize = 1u << 14;  // slots readied together

    static uint32_t Acquire();
    // Also kills the slot's shared token, when one was made.
    static void Release(uint32_t slot, bool hasToken);
    // One flat table, reserved whole at the first object and filled as slots come into use, so a
    // handle check is two loads: every frame makes thousands of them.
    static uint32_t Generation(uint32_t slot) {
        return table_[slot].load(std::memory_order_relaxed);
    }
    // The shared token of a live slot, made on first use.
    static std::shared_ptr<LifeToken> Token(uint32_t slot);

  private:
    // Set once, under the registry's lock, before the first object exists.
    static inline std::atomic<uint32_t>* table_ = nullptr;
};

// Base of everything a handle can point at: scene objects and components.
class Object {
  public:
    Object() : lifeSlot_(Lives::Acquire()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // For callbacks that may outlive the object; a handle is the cheaper check.
    std::shared_ptr<LifeToken> Life() const;
    uint32_t LifeSlot() const { return lifeSlot_; }

    // Scene objects and components come from a pool of their own: a crowd's objects sit
    // together on a few huge pages instead of spread over the heap, which is what keeps the
    // cost per fighter flat as a battle grows (the frame touches every one of them).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t size);
    static void operator delete(void* p, std::size_t size, std::align_val_t align) {
        ::operator delete(p, size, align);
    }

  private:
    uint32_t lifeSlot_;
    mutable bool hasToken_ = false;
};

// A weak reference that tests false once its object is destroyed; never dangles.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object)
        : ptr_(object),
          slot_(object ? object->LifeSlot() : 0),
          generation_(object ? Lives::Generation(slot_) : 0) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(other.Get()) {}

    // Null once the object is gone.
    T* Get() const { return ptr_ && Lives::Generation(slot_) == generation_ ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Handle(); }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

  private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
Handle<T> MakeHandle(T* object) {
    return Handle<T>(object);
}

}  // namespace engine
