#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace game {

// Coin or gem icons that burst out of a paying element and fly one after another into the
// wallet's counter. Decoration only: the caller credits the wallet itself. The icons are made
// ahead and reused; the pool grows only when every icon is in flight.
class PoolCurrency : public engine::Component {
  public:
    using Completed = std::function<void()>;

    // The burst and the flight, as a routine to start on this pool; `position` is the paying
    // element's interface position, `completedCallback` may be empty.
    engine::Routine PlayExplosion(int count, engine::Vec3 position, Completed completedCallback);
    // Starts PlayExplosion on this pool; false when the pool is inactive and cannot run it.
    bool Play(int count, engine::Vec3 position, Completed completedCallback = {});
    // The first free (inactive) icon in pool order, else a new one; null without a template.
    engine::GameObject* GetItem();
    // A new inactive icon at the origin, under the pool, appended to it.
    engine::GameObject* CreateItem();
    size_t ItemCount() const { return _items.size(); }
    engine::GameObject* GetTarget() const { return _target.Get(); }

    void Serialize(engine::Archive& a) override;

  protected:
    void Start() override;
    void OnDisable() override;
    virtual void TakeSlot() = 0;
    virtual void PlaySound() = 0;

  private:
    // Interface units of the offsets, in screen pixels.
    float UnitScale() const;

    std::string _icon;
    int _count = 10;
    engine::Handle<engine::GameObject> _target;
    std::vector<engine::Handle<engine::GameObject>> _items;
};

class PoolCurrencyGold : public PoolCurrency {
  public:
    RR_COMPONENT(PoolCurrencyGold)
    static PoolCurrencyGold* Get();

  protected:
    void TakeSlot() override;
    void PlaySound() override;
};

class PoolCurrencyGem : public PoolCurrency {
  public:
    RR_COMPONENT(PoolCurrencyGem)
    static PoolCurrencyGem* Get();

  protected:
    void TakeSlot() override;
    void PlaySound() override;
};

}  // namespace game
