#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.hpp"

namespace engine {

namespace detail {
struct EventCoreBase {
    virtual ~EventCoreBase() = default;
    virtual void Remove(uint64_t id) = 0;
};
}  // namespace detail

// Unsubscribes when dropped; keep it as a member so a subscriber cannot outlive its subscription.
class Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCoreBase> core, uint64_t id)
        : core_(std::move(core)), id_(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            core_ = std::move(other.core_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto core = core_.lock(); core && id_ != 0) core->Remove(id_);
        core_.reset();
        id_ = 0;
    }
    bool Active() const { return id_ != 0 && !core_.expired(); }

  private:
    std::weak_ptr<detail::EventCoreBase> core_;
    uint64_t id_ = 0;
};

// Multicast callback. Handlers run in subscription order; a handler may unsubscribe itself or
// others, or subscribe new ones, during a raise: removed ones are skipped, new ones wait for the
// next raise.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        const uint64_t id = core_->Add(std::move(handler), nullptr);
        return Subscription(core_, id);
    }

    // Bound to the owner's life: skipped and dropped once the owner is destroyed.
    void Connect(const Object& owner, Handler handler) {
        core_->Add(std::move(handler), Handle<const Object>(&owner));
    }

    void Raise(Args... args) {
        std::shared_ptr<Core> keep = core_;  // the event's owner may die inside a handler
        keep->depth++;
        const size_t count = keep->slots.size();
        for (size_t i = 0; i < count; ++i) {
            if (!keep->slots[i].handler) continue;
            if (keep->slots[i].OwnerGone()) {
                keep->slots[i].handler = nullptr;
                keep->dirty = true;
                continue;
            }
            Handler h = keep->slots[i].handler;  // the slot vector may grow during the call
            h(args...);
        }
        if (--keep->depth == 0 && keep->dirty) keep->Compact();
    }

    void Clear() {
        for (auto& s : core_->slots) s.handler = nullptr;
        core_->dirty = true;
        if (core_->depth == 0) core_->Compact();
    }

    size_t Count() const {
        size_t n = 0;
        for (auto& s : core_->slots)
            if (s.handler && !s.OwnerGone()) ++n;
        return n;
    }

  private:
    struct Slot {
        uint64_t id;
        Handler handler;
        Handle<const Object> owner;
        bool bound;  // to an owner, which `owner` tests for
        bool OwnerGone() const { return bound && !owner; }
    };
    struct Core : detail::EventCoreBase {
        std::vector<Slot> slots;
        uint64_t nextId = 1;
        int depth = 0;
        bool dirty = false;
        uint64_t Add(Handler h, Handle<const Object> owner) {
            const uint64_t id = nextId++;
            const bool bound = bool(owner);
            slots.push_back({id, std::move(h), owner, bound});
            return id;
        }
        void Remove(uint64_t id) override {
            for (auto& s : slots) {
                if (s.id == id) {
                    s.handler = nullptr;
                    dirty = true;
                }
            }
            if (depth == 0 && dirty) Compact();
        }
        void Compact() {
            std::erase_if(slots, [](const Slot& s) { return !s.handler || s.OwnerGone(); });
            dirty = false;
        }
    };
    std::shared_ptr<Core> core_;
};

}  // namespace engine
