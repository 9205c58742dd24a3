/*
 * Runs the window that lists a level's upgrades, and a separate offer that gives one upgrade for a
 * rewarded ad. The panel loads its items once, a frame after Start or at the first opening,
 * whichever comes first. An item's Purchased event, raised by a gold purchase or by the ad, leads
 * back to the panel, which refreshes the open building panels and raises UpgradesChanged.
 */
#include "meta/UpgradePanel.hpp"

#include <algorithm>
#include <string_view>

#include "buildings/UpgradeBarrackPanel.hpp"
#include "buildings/UpgradeTowerPanel.hpp"
#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/LevelContext.hpp"
#include "meta/MetaUi.hpp"
#include "meta/UpgradeItem.hpp"
#include "services/AdsManager.hpp"

namespace game {

void AdUpgradeItem::Serialize(engine::Archive& a) {
    a("_name", _name);
    a("_description", _description);
    a("_icon", _icon);
    a("_animationWindow", _animationWindow);
    a("_alert", _alert);
    a("_adButton", _adButton);
    a("_closeButton", _closeButton);
    // Written but not loaded: ShowItem sets the item each time the offer opens.
    if (!a.Loading()) a("_upgradeItem", _upgradeItem);
}

void AdUpgradeItem::Awake() {
    meta_ui::Bind(_clicks, _adButton, [this] { OnAdBuy(); });
    meta_ui::Bind(_clicks, _closeButton, [this] {
        meta_ui::Click();
        meta_ui::HideWindow(_alert.Get());
    });
}

void AdUpgradeItem::ShowItem(UpgradeItem* item) {
    _upgradeItem = item;
    UpdateItem();
    meta_ui::ShowWindow(_alert.Get(), _animationWindow.Get());
}

void AdUpgradeItem::UpdateItem() {
    const UpgradeItem* item = _upgradeItem.Get();
    if (!item) return;
    if (_name) _name->text = item->GetName();
    if (_description) _description->text = item->GetDescription();
    if (_icon) _icon->sprite = item->GetIcon();
}

void AdUpgradeItem::OnAdBuy() {
    AdsManager* ads = AdsManager::Get();
    if (!ads || !_upgradeItem) return;
    // The reward arrives later, when this window may be gone. The handle can be tested then, which
    // a captured raw pointer could not.
    engine::Handle<AdUpgradeItem> self(this);
    ads->ShowRewarded(
        [self] {
            AdUpgradeItem* offer = self.Get();
            if (!offer) return;
            UpgradeItem* item = offer->_upgradeItem.Get();
            // The item may have been bought while the ad ran; a second reward would apply its
            // effect twice. The window closes in either case.
            if (item && !item->GetIsBuy()) {
                // GetReward is called directly, so no gold is taken. Pay, which normally raises
                // Purchased, is bypassed, hence the event on the next line.
                item->GetReward();
                item->Purchased.Raise();
            }
            meta_ui::HideWindow(offer->_alert.Get());
        },
        {});
}

// "upgrade_item_{id}_is_buy", {id} a decimal integer.
bool UpgradePanel::IsUpgradeKey(const std::string& key) {
    static constexpr std::string_view head = "upgrade_item_", tail = "_is_buy";
    // Requires at least one character between head and tail. This also keeps the two from
    // overlapping and makes the front() call below valid.
    if (key.size() <= head.size() + tail.size()) return false;
    if (key.compare(0, head.size(), head) != 0) return false;
    if (key.compare(key.size() - tail.size(), tail.size(), tail) != 0) return false;
    std::string_view id(key);
    id = id.substr(head.size(), id.size() - head.size() - tail.size());
    // One minus sign is accepted, so "upgrade_item_-5_is_buy" passes, while a lone "-" leaves
    // nothing and is refused.
    if (id.front() == '-') id.remove_prefix(1);
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> UpgradePanel::StoredKeys(engine::PlayerPrefs& prefs) {
    // The names are copied out, so a caller can change the preferences while going through the
    // result.
    std::vector<std::string> keys;
    for (const auto& entry : prefs.Keys())
        if (IsUpgradeKey(entry.key)) keys.push_back(entry.key);
    return keys;
}

void UpgradePanel::Serialize(engine::Archive& a) {
    a("_panel", _panel);
    a("_animationWindow", _animationWindow);
    a("_upgradeItems", _upgradeItems);
    a("_adUpgradeItem", _adUpgradeItem);
    a("_closeButton", _closeButton);
    a("_upgradeBarrackPanel", _upgradeBarrackPanel);
    a("_upgradeTowerPanel", _upgradeTowerPanel);
    if (!a.Loading()) {
        a("_sortItems", _sortItems);
        a("_loaded", _loaded);
    }
}

void UpgradePanel::Awake() {
    if (LevelContext* level = LevelContext::Of(*this)) {
        // A panel already set is kept; the level's own is only the fallback.
        if (!_upgradeBarrackPanel) _upgradeBarrackPanel = &level->Piece<UpgradeBarrackPanel>();
        if (!_upgradeTowerPanel) _upgradeTowerPanel = &level->Piece<UpgradeTowerPanel>();
    }
    meta_ui::Bind(_subscriptions, _closeButton, [this] { OnClose(); });
    for (auto& item : _upgradeItems) {
        if (!item) continue;
        _subscriptions.push_back(item->Purchased.Subscribe([this] {
            CheckAdUpgradeItem();
            UpdateViewUpgradePanel();
        }));
    }
    // Gives CheckAdUpgradeItem a list to walk before the first opening sorts it.
    _sortItems = _upgradeItems;
}

void UpgradePanel::Start() {
    StartCoroutine(LoadItems());
}

// The sites restore their stored levels in their own start; an upgrade multiplies what they
// restored, so it waits for the frame after.
engine::Routine UpgradePanel::LoadItems() {
    co_await engine::WaitFrame();
    LoadNow();
}

void UpgradePanel::LoadNow() {
    // Both LoadItems and OnOpen come here. The flag keeps the second one from multiplying the
    // stats of bought items again.
    if (_loaded) return;
    _loaded = true;
    for (auto& item : _upgradeItems)
        if (item) item->Load();
}

bool UpgradePanel::IsOpen() const {
    return _panel && _panel->activeSelf();
}

void UpgradePanel::OnOpen() {
    // Must precede the sorting, which needs to know what is already bought.
    LoadNow();
    if (AudioManager* audio = AudioManager::Get()) audio->PlayOpenUpgradeButton();
    SortItems();
    meta_ui::ShowWindow(_panel.Get(), _animationWindow.Get());
    Invoke("CheckAdUpgradeItem", 1.0f, [this] { CheckAdUpgradeItem(); });
}

void UpgradePanel::OnClose() {
    // Closing a closed window does nothing, not even the click.
    if (!IsOpen()) return;
    meta_ui::Click();
    meta_ui::HideWindow(_panel.Get());
}

void UpgradePanel::SortItems() {
    _sortItems.clear();
    for (auto& item : _upgradeItems)
        if (item) _sortItems.push_back(item);
    // Unbought items come first, then the cheaper ones: 300 unbought, 100 bought and 200 unbought
    // end up as 200, 300, 100. Equal items keep their listed order.
    std::stable_sort(_sortItems.begin(), _sortItems.end(), [](const auto& a, const auto& b) {
        if (a->GetIsBuy() != b->GetIsBuy()) return !a->GetIsBuy();
        return a->GetInitPrice() < b->GetInitPrice();
    });
    // The sibling index carries the sorted order over to the objects on screen.
    for (size_t i = 0; i < _sortItems.size(); ++i)
        _sortItems[i]->gameObject().SetSiblingIndex(int(i));
}

void UpgradePanel::RemoveSave() {
    for (auto& item : _upgradeItems)
        if (item) item->RemoveSave();
}

void UpgradePanel::UpdateViewUpgradePanel() {
    // A hidden panel is skipped.
    for (const auto& handle : {_upgradeBarrackPanel, _upgradeTowerPanel})
        if (UpgradeBuildingPanel* panel = handle.Get(); panel && panel->IsShown())
            panel->UpdateView();
    UpgradesChanged.Raise();
}

UpgradeItem* UpgradePanel::CheckAdUpgradeItem() {
    // Only the first unbought item decides, which after SortItems is the cheapest. With prices 100
    // and 200, 150 gold gives null because the first can be bought, while 50 gold returns the item
    // priced 100.
    for (auto& item : _sortItems) {
        if (!item || item->GetIsBuy()) continue;
        if (item->CheckTryUpgrade()) return nullptr;
        return item.Get();
    }
    return nullptr;
}

}  // namespace game
