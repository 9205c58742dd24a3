#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// Gems for money: the button starts a purchase at the store, and the gems come only with the
// completed, validated purchase (Purchases), once per transaction.
class GemStoreItem : public engine::Component {
  public:
    RR_COMPONENT(GemStoreItem)
    void OnBuy();
    // True from the button until the store answers.
    bool Waiting() const { return _waiting; }
    const std::string& ProductId() const { return _productId; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    int _count = 0;
    std::string _productId;
    engine::Handle<engine::Text> _countText;
    engine::Handle<engine::Button> _buyButton;
    bool _waiting = false;
    engine::Subscription _finished;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game
