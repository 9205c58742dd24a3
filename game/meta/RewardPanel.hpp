#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Routine.hpp"
#include "engine/ui/Button.hpp"
#include "meta/Reward.hpp"
#include "meta/RewardPanelItem.hpp"

namespace game {

class AnimationWindow;

// A window of received rewards: the tiles appear one by one, and the tap after the last one
// credits them and closes the window. Closing the game before that tap loses them, except those
// a caller stored before showing them (`Reward::credited`), which the tap leaves alone.
class RewardPanel : public engine::Component {
  public:
    RR_COMPONENT(RewardPanel)
    static RewardPanel* Get();

    void ShowPanel(std::vector<Reward> rewards);
    RewardPanelItem* CreateRewardItems(const RewardData& data, const std::string& icon, int id);
    void EnableEffect();
    // The tap on the window; ignored until every tile is shown.
    void OnClose();

    bool IsTryClose() const { return _isTryClose; }
    bool IsOpen() const { return _alert && _alert->activeInHierarchy(); }
    std::vector<RewardPanelItem*> Items() const;
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine ShowRoutine(std::vector<Reward> rewards);
    const RewardData* InfoFor(TypeReward type) const;

    std::string _rewardItem;  // the tile template
    engine::Handle<engine::GameObject> _container;
    engine::Handle<engine::GameObject> _alert;
    engine::Handle<engine::Button> _closeButton;  // the window's tap
    engine::Handle<engine::GameObject> _effect;
    engine::Handle<AnimationWindow> _animationWindow;
    std::vector<RewardData> _rewardInfos;  // by TypeReward value

    std::vector<engine::Handle<RewardPanelItem>> _rewardItems;
    std::vector<Reward> _rewards;
    bool _isTryClose = false;
    engine::RoutineHandle _showRoutine;
};

}  // namespace game
