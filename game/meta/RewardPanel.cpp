/*
 * Shows a list of rewards as tiles and credits them when the player closes the window. ShowPanel
 * keeps a copy of the list and starts ShowRoutine, which adds the tiles one at a time and only
 * then sets _isTryClose. OnClose refuses to run before that flag is set, then credits the kept
 * list in one batch, destroys the tiles and hides the window. The look of a tile comes from
 * _rewardInfos, indexed by reward type.
 */
#include "meta/RewardPanel.hpp"

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/PoolCurrency.hpp"
#include "foundation/Saves.hpp"

namespace game {

RewardPanel* RewardPanel::Get() {
    return engine::Engine::Current().InstanceSlot<RewardPanel>().Get();
}

void RewardPanel::Serialize(engine::Archive& a) {
    a("_rewardItem", _rewardItem);
    if (a.Loading() && !_rewardItem.empty()) a.CheckLater(_rewardItem, "_rewardItem");
    a("_container", _container);
    a("_alert", _alert);
    a("_closeButton", _closeButton);
    a("_effect", _effect);
    a("_animationWindow", _animationWindow);
    a("_rewardInfos", _rewardInfos);
    if (a.Loading())
        for (size_t i = 0; i < _rewardInfos.size(); ++i)
            if (size_t(_rewardInfos[i].TypeReward) != i)
                a.Fail("_rewardInfos", "row " + std::to_string(i) + " must describe \"" +
                                           TypeRewardName(TypeReward(i)) + "\"");
    a.State("_isTryClose", _isTryClose);
}

void RewardPanel::Awake() {
    if (_closeButton) _closeButton->onClick.Connect(*this, [this] { OnClose(); });
}

void RewardPanel::Start() {
    engine::TakeSlotIfEmpty(this);
}

const RewardData* RewardPanel::InfoFor(TypeReward type) const {
    const size_t i = size_t(type);
    // Null when the table has no row for the type; ShowRoutine then logs an error and shows no
    // tile.
    return i < _rewardInfos.size() ? &_rewardInfos[i] : nullptr;
}

std::vector<RewardPanelItem*> RewardPanel::Items() const {
    std::vector<RewardPanelItem*> out;
    for (const auto& h : _rewardItems)
        if (h) out.push_back(h.Get());
    return out;
}

void RewardPanel::ShowPanel(std::vector<Reward> rewards) {
    if (auto* audio = AudioManager::Get()) audio->PlayGetReward();
    // Closing stays blocked until every tile has appeared, so a tap during the animation credits
    // nothing.
    _isTryClose = false;
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(false);
    // Tiles of an earlier showing that was never closed go with it.
    for (auto& h : _rewardItems)
        if (h) engine().Destroy(&h->gameObject());
    _rewardItems.clear();
    // The member copy is what OnClose credits; the argument itself moves on into the routine.
    _rewards = rewards;
    if (_alert) _alert->SetActive(true);
    if (_animationWindow) _animationWindow->Scale();
    // An earlier routine still running would add its own tiles to the new list and unlock closing
    // too soon.
    if (_showRoutine) StopCoroutine(_showRoutine);
    _showRoutine = StartCoroutine(ShowRoutine(std::move(rewards)));
}

// The list is taken by value because the routine outlives the call that started it and reads the
// list after each wait.
engine::Routine RewardPanel::ShowRoutine(std::vector<Reward> rewards) {
    co_await engine::WaitForSeconds(0.25f);
    // Three rewards appear at about 0.25, 0.35 and 0.45 s, and closing unlocks at about 0.55 s,
    // roughly when the effect comes on.
    Invoke("EnableEffect", 0.3f, [this] { EnableEffect(); });
    for (const Reward& r : rewards) {
        const RewardData* info = InfoFor(r.typeReward);
        RewardPanelItem* tile = info ? CreateRewardItems(*info, r.icon, r.id) : nullptr;
        if (!tile) {
            engine::Debug::LogError(std::string("RewardPanel: cannot show a reward of type ") +
                                    TypeRewardName(r.typeReward));
        } else {
            // The text replaces only what is shown; OnClose credits gold and gems by `count`.
            tile->UpdateCount(!r.valueText.empty() ? r.valueText : FormatDigits::Format(r.count));
        }
        // A tile that could not be made keeps its place, so tiles and rewards stay paired.
        _rewardItems.emplace_back(tile);
        co_await engine::WaitForSeconds(0.1f);
    }
    _isTryClose = true;
    // Cleared at the end so that the next ShowPanel does not try to stop a finished routine.
    _showRoutine = {};
}

RewardPanelItem* RewardPanel::CreateRewardItems(const RewardData& data, const std::string& icon,
                                                int id) {
    if (_rewardItem.empty()) return nullptr;
    engine::GameObject& go = engine::Prefab::Instantiate(engine(), _rewardItem, _container.Get());
    auto* tile = go.GetComponent<RewardPanelItem>();
    if (!tile) {
        // A prefab without the tile component is destroyed at once, or it would stay in the
        // container with nothing tracking it.
        engine().Destroy(&go);
        return nullptr;
    }
    if (data.TypeReward == TypeReward::equipment)
        tile->UpdateViewForUnit(data, icon, id);
    else
        tile->UpdateView(data);
    return tile;
}

void RewardPanel::EnableEffect() {
    if (_effect) _effect->SetActive(true);
}

void RewardPanel::OnClose() {
    if (!_isTryClose) return;
    // Dropped before anything is credited, so a second tap returns at the check above.
    _isTryClose = false;
    Saves& saves = Saves::Get();
    const engine::Vec3 from = (_container ? *_container : gameObject()).transform.Position();
    // 12, 13 or 14 icons a burst.
    const auto Burst = [this] { return engine().random.Range(12, 15); };
    {
        // Everything the window credits lands together.
        auto batch = saves.Batch();
        for (size_t i = 0; i < _rewards.size(); ++i) {
            const Reward& r = _rewards[i];
            engine::Debug::Log(TypeRewardName(r.typeReward));
            // Skips the burst as well as the credit; the window still closes as usual.
            if (r.credited) continue;
            switch (r.typeReward) {
                case TypeReward::gold:
                    if (auto* gold = GoldCurrency::Instance()) gold->Add(r.count, false);
                    if (auto* pool = PoolCurrencyGold::Get()) pool->Play(Burst(), from);
                    break;
                case TypeReward::gem:
                    if (auto* gem = GemCurrency::Instance()) gem->Add(r.count, false);
                    if (auto* pool = PoolCurrencyGem::Get()) pool->Play(Burst(), from);
                    break;
                case TypeReward::equipment:
                    // An unreadable rarity costs only this item: the error is logged and the
                    // remaining rewards are still credited.
                    if (auto rarity = ParseRarity(r.Rariry))
                        Inventory(saves).Add(r.id, *rarity);
                    else
                        engine::Debug::LogError("RewardPanel: \"" + r.Rariry +
                                                "\" is not a rarity; the item is not added");
                    break;
            }
        }
    }
    for (auto& h : _rewardItems)
        if (h) engine().Destroy(&h->gameObject());
    _rewardItems.clear();
    // Emptied with the tiles, so nothing credited here is left over for a later close.
    _rewards.clear();
    if (_alert) _alert->SetActive(false);
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(true);
    if (_effect) _effect->SetActive(false);
}

}  // namespace game
