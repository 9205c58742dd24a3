#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace engine {

class Object;
template <class T>
class Handle;

// Which objects are alive, for handles: a slot per live object whose generation moves on when
// the object dies. Shared by every engine of the process; reading is lock-free.
class Lives {
    friend class Object;
    template <class T>
    friend class Handle;

    static uint32_t Acquire();
    static void Release(uint32_t slot);
    static uint32_t Generation(uint32_t slot) {
        return table_[slot].load(std::memory_order_relaxed);
    }
    // Set once, under a lock, before the first object exists (moved as it grows where there
    // are no threads).
    static inline std::atomic<uint32_t>* table_ = nullptr;
};

// Base of everything a handle can point at: scene objects and components.
class Object {
  public:
    Object() : lifeSlot_(Lives::Acquire()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Reused by a later object once this one is gone; a handle tells the two apart.
    uint32_t LifeSlot() const { return lifeSlot_; }

    // Scene objects and components come from a pool of their own (see ObjectPool.cpp).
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
};

// A weak reference that tests false once its object is destroyed, also when a new object has
// taken the old one's memory or slot since; never dangles. Safe to test on any thread, while
// dereferencing belongs to the thread that runs the object's engine.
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
