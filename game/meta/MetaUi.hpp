#pragma once

#include <functional>
#include <string>
#include <vector>

#include "buildings/Barrack.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Handle.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/AnimationWindow.hpp"

namespace game {

class GoldCurrency;
class GemCurrency;

// What the screens around the battle share: a window shows with its opening effect and stops
// the camera drag while open; buttons are bound in code to their handlers.
namespace meta_ui {

void ShowWindow(engine::GameObject* alert, AnimationWindow* animation);
void HideWindow(engine::GameObject* alert);
void Click();
// 12 to 14 icons fly from `from` to the wallet's counter; decoration only.
void GoldBurst(engine::Component& from);
void GemBurst(engine::Component& from);
// Subscribes `call` to the button's click, keeping the token in `subscriptions`; nothing when the
// button is not set.
void Bind(std::vector<engine::Subscription>& subscriptions,
          const engine::Handle<engine::Button>& button, std::function<void()> call);
// The shortest decimal text of `value` with a point ("2", "2.5", "1.25").
std::string ShortFloat(float value);
// The level's wallets (the registered ones outside a level); null when there is none.
GoldCurrency* Gold(const engine::Component& c);
GemCurrency* Gems(const engine::Component& c);
// `barracks` when the content lists any, else the level's own (its battle manager's).
std::vector<engine::Handle<Barrack>> LevelBarracks(
    const engine::Component& c, const std::vector<engine::Handle<Barrack>>& barracks);
// The summed reward of the listed barracks that are open.
int OpenBarrackRewards(const std::vector<engine::Handle<Barrack>>& barracks);
// The current language's text of `key`.
std::string Text(const std::string& key);

}  // namespace meta_ui
}  // namespace game
