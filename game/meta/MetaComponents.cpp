#include "meta/MetaComponents.hpp"

#include "meta/RewardPanel.hpp"
#include "meta/RewardPanelItem.hpp"
#include "meta/WinPanel.hpp"

namespace game {

void RegisterMetaComponents(engine::ComponentRegistry& r) {
    r.Register<WinPanel>("WinPanel");
    r.Register<RewardPanel>("RewardPanel");
    r.Register<RewardPanelItem>("RewardPanelItem");
}

}  // namespace game
