#pragma once

#include <string>
#include <vector>

#include "buildings/Barrack.hpp"
#include "engine/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace game {

// Gold for gems: the offer grows with the open barracks' summed reward, never below its least.
class GoldStoreItem : public engine::Component {
  public:
    RR_COMPONENT(GoldStoreItem)
    int GetRewardBarrcaks();
    void OnBuy();
    int Count() const { return _count; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void OnEnable() override { GetRewardBarrcaks(); }

  private:
    std::vector<engine::Handle<Barrack>> _barracks;
    int _initRewardCount = 1;
    int _minReward = 0;
    int _priceValue = 0;
    std::string _analyticsParametr;
    engine::Handle<engine::Text> _reward;
    engine::Handle<engine::Button> _buyButton;
    int _count = 0;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace game
