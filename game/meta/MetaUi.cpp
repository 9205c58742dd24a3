/*
 * Helpers that the meta screens call instead of each reaching for the managers on their own. They
 * open and close windows, play clicks and bursts, bind buttons, and find the wallets and barracks
 * that belong to a component's level. They hold no state, and most lookups tolerate a missing
 * manager or an unset handle by doing nothing.
 */
#include "meta/MetaUi.hpp"

#include "battle/BattleManager.hpp"
#include "buildings/Barrack.hpp"
#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/PoolCurrency.hpp"
#include "port/FloatChars.hpp"

namespace game::meta_ui {

namespace {

void SetCameraDrag(bool on) {
    if (CameraManager* camera = CameraManager::Get()) camera->SetIsTry(on);
}

void Burst(PoolCurrency* pool, engine::Component& from) {
    if (!pool) return;
    // The upper bound is exclusive, so 15 is never drawn.
    const int count = from.engine().random.Range(12, 15);
    pool->Play(count, from.gameObject().transform.Position());
}

}  // namespace

void ShowWindow(engine::GameObject* alert, AnimationWindow* animation) {
    if (alert) alert->SetActive(true);
    if (animation) animation->Scale();
    // Must be paired with HideWindow, which turns the drag back on; a window closed another way
    // leaves the camera fixed.
    SetCameraDrag(false);
}

void HideWindow(engine::GameObject* alert) {
    if (alert) alert->SetActive(false);
    SetCameraDrag(true);
}

void Click() {
    if (AudioManager* audio = AudioManager::Get()) audio->PlayClickButton();
}

void GoldBurst(engine::Component& from) {
    Burst(PoolCurrencyGold::Get(), from);
}

void GemBurst(engine::Component& from) {
    Burst(PoolCurrencyGem::Get(), from);
}

void Bind(std::vector<engine::Subscription>& subscriptions,
          const engine::Handle<engine::Button>& button, std::function<void()> call) {
    // The caller's vector owns the subscription, so it should live as long as the object that
    // `call` captures.
    if (engine::Button* b = button.Get()) subscriptions.push_back(b->onClick.Subscribe(call));
}

std::string ShortFloat(float value) {
    char buffer[32];
    const auto r = port::ToChars(buffer, buffer + sizeof buffer, value);
    // The text is cut at r.ptr because the conversion writes no terminating zero.
    return std::string(buffer, r.ptr);
}

GoldCurrency* Gold(const engine::Component& c) {
    // Inside a level the level's own wallet wins over the registered instance.
    if (LevelContext* level = LevelContext::Of(c)) return &level->Piece<GoldCurrency>();
    return GoldCurrency::Instance();
}

GemCurrency* Gems(const engine::Component& c) {
    if (LevelContext* level = LevelContext::Of(c)) return &level->Piece<GemCurrency>();
    return GemCurrency::Instance();
}

std::vector<engine::Handle<Barrack>> LevelBarracks(
    const engine::Component& c, const std::vector<engine::Handle<Barrack>>& barracks) {
    if (!barracks.empty()) return barracks;
    std::vector<engine::Handle<Barrack>> level;
    if (LevelContext* context = LevelContext::Of(c))
        for (const auto& site : context->Piece<BattleManager>().GetBarracks())
            if (auto* barrack = dynamic_cast<Barrack*>(site.Get())) level.emplace_back(barrack);
    return level;
}

int OpenBarrackRewards(const std::vector<engine::Handle<Barrack>>& barracks) {
    int sum = 0;
    for (const auto& b : barracks)
        if (b && b->GetIsOpen()) sum += b->Reward();
    return sum;
}

std::string Text(const std::string& key) {
    // Without a running engine the key itself is returned, so the caller still has something to
    // show.
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->Module<engine::Localization>().Get(key) : key;
}

}  // namespace game::meta_ui
