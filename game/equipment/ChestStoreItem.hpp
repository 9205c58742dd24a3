#pragma once

#include <string>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"

namespace game {

class BoxOpenCanvas;

// A chest offer of the store: `_count` items of any rarity chests yield, for `_price` gems.
class ChestStoreItem : public engine::Component {
  public:
    RR_COMPONENT(ChestStoreItem)
    // Does nothing when the gems fall short.
    void OnBuy();
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;

  private:
    engine::Handle<BoxOpenCanvas> _boxOpenCanvas;
    engine::Handle<engine::Button> _buyButton;
    int _count = 1;
    int _price = 0;
    std::string _analyticsParametr;
};

}  // namespace game
