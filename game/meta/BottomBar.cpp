/*
 * Switches between the tabs of a bottom bar and opens or closes the screens tied to them. A tap on
 * a tab's toggle goes to BottomBar::OnOpen, which passes false to the other buttons and then true
 * to the chosen one. The base button handles the look, and the subclasses add their screen on top.
 * A false ends in the virtual Close, so a subclass keeps its closing code there. A tap has no
 * effect until BottomBar::Awake has given the button its bar and number.
 */
#include "meta/BottomBar.hpp"

#include "engine/Engine.hpp"
#include "engine/Tween.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "meta/MetaUi.hpp"
#include "meta/UpgradeItem.hpp"
#include "meta/UpgradePanel.hpp"

namespace game {

namespace {

// A selected tab is 9.3 units taller, and its icon sits 19.2 units higher.
constexpr float kSelectedHeight = 189, kDefaultHeight = 179.7f;
constexpr float kSelectedIconY = -59.8f, kDefaultIconY = -79;
constexpr float kMove = 0.2f;

}  // namespace

void BottomButton::Serialize(engine::Archive& a) {
    a("_rect", _rect);
    a("_iconRect", _iconRect);
    a("_button", _button);
    a("_defaultImage", _defaultImage);
    a("_downImage", _downImage);
    a("_light", _light);
    a("_name", _name);
    a("_defaultNameColor", _defaultNameColor);
    a("_toggle", _toggle);
    // Written but not read back: after a load the bar's Start picks the tab again.
    if (!a.Loading()) a("_selected", _selected);
}

// The bar and index are read at tap time, so this may run before SetBar. A subclass that overrides
// Awake must call this one, or its toggle stops switching tabs.
void BottomButton::Awake() {
    // A tap selects this tab (a tap on the selected one keeps it).
    if (engine::Toggle* t = _toggle.Get())
        _subscriptions.push_back(t->onValueChanged.Subscribe([this](bool) {
            if (BottomBar* bar = _bar.Get()) bar->OnOpen(_index);
        }));
}

void BottomButton::SetBar(BottomBar* bar, int index) {
    _bar = bar;
    _index = index;
}

void BottomButton::OnOpen(bool value) {
    if (!value) {
        // Virtual call: a subclass's own Close runs here, so its screen closes too.
        Close();
        return;
    }
    _selected = true;
    Look(true);
}

void BottomButton::Close() {
    _selected = false;
    Look(false);
}

void BottomButton::Look(bool selected) {
    // Set without notifying, as onValueChanged would lead back into the bar's OnOpen.
    if (_toggle) _toggle->SetIsOnWithoutNotify(selected);
    if (_button) _button->sprite = selected ? _downImage : _defaultImage;
    if (_light) _light->SetActive(selected);
    if (engine::RectTransform* rect = _rect.Get())
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                        selected ? kSelectedHeight : kDefaultHeight);
    if (engine::RectTransform* icon = _iconRect.Get()) {
        engine::Handle<engine::RectTransform> h(icon);
        const engine::Vec2 at = icon->anchoredPosition();
        // The tween outlives this call, so it holds a handle and checks it on each use in case the
        // icon is gone. It starts from the current position, so a quick switch back continues from
        // wherever the icon is.
        engine::TweenAnchoredPosition([h] { return h ? h->anchoredPosition() : engine::Vec2{}; },
                                      [h](engine::Vec2 p) {
                                          if (h) h.Get()->SetAnchoredPosition(p);
                                      },
                                      {at.x, selected ? kSelectedIconY : kDefaultIconY}, kMove,
                                      &icon->gameObject());
        const float scale = selected ? 1.1f : 1.0f;
        engine::TweenScale(icon->gameObject(), {scale, scale, 1}, kMove);
    }
    if (_name) _name->color = selected ? engine::Color{1, 1, 1, 1} : _defaultNameColor;
}

void BagButton::Serialize(engine::Archive& a) {
    BottomButton::Serialize(a);
    a("_equipmentPanel", _equipmentPanel);
}

// A panel set in the data wins, even if it yields no EquipmentPanel; callers then just toggle that
// object's active state.
EquipmentPanel* BagButton::Bag() const {
    if (_equipmentPanel) return _equipmentPanel->GetComponent<EquipmentPanel>();
    return EquipmentPanel::Get();
}

void BagButton::OnOpen(bool value) {
    BottomButton::OnOpen(value);
    // For false, the base call has already reached BagButton::Close.
    if (!value) return;
    // The bag screen builds its tiles from the store as it opens, and plays its own sound.
    if (EquipmentPanel* bag = Bag()) {
        bag->OnOpen();
        return;
    }
    if (AudioManager* audio = AudioManager::Get()) audio->PlayOpenBagButton();
    if (_equipmentPanel) _equipmentPanel->SetActive(true);
}

void BagButton::Close() {
    BottomButton::Close();
    if (EquipmentPanel* bag = Bag()) {
        bag->OnClose();
        return;
    }
    if (_equipmentPanel) _equipmentPanel->SetActive(false);
}

void StoreButton::Serialize(engine::Archive& a) {
    BottomButton::Serialize(a);
    a("_panel", _panel);
}

void StoreButton::OnOpen(bool value) {
    BottomButton::OnOpen(value);
    if (!value) return;
    if (AudioManager* audio = AudioManager::Get()) audio->PlayOpenShopButton();
    meta_ui::ShowWindow(_panel.Get(), nullptr);
}

void StoreButton::Close() {
    // The bar closes each unselected tab on every switch, so a store panel that is not showing
    // must not be hidden again.
    const bool wasOpen = _panel && _panel->activeSelf();
    BottomButton::Close();
    if (wasOpen) meta_ui::HideWindow(_panel.Get());
}

void UpgradeButton::Serialize(engine::Archive& a) {
    BottomButton::Serialize(a);
    a("_upgradePanel", _upgradePanel);
    a("_alert", _alert);
}

// Both gold gains and upgrade changes can alter what is affordable. The direct call at the end
// sets the dot before either event has come.
void UpgradeButton::Start() {
    if (GoldCurrency* gold = meta_ui::Gold(*this))
        _changes.push_back(gold->OnAddCurrencyEvent.Subscribe([this] { CheckTryUpgrade(); }));
    if (UpgradePanel* panel = _upgradePanel.Get())
        _changes.push_back(panel->UpgradesChanged.Subscribe([this] { CheckTryUpgrade(); }));
    CheckTryUpgrade();
}

void UpgradeButton::OnOpen(bool value) {
    BottomButton::OnOpen(value);
    if (!value) return;
    if (UpgradePanel* panel = _upgradePanel.Get()) panel->OnOpen();
}

void UpgradeButton::Close() {
    BottomButton::Close();
    if (UpgradePanel* panel = _upgradePanel.Get()) panel->OnClose();
}

void UpgradeButton::CheckTryUpgrade() {
    const UpgradePanel* panel = _upgradePanel.Get();
    if (panel)
        for (const auto& item : panel->GetUpgradeItems()) {
            if (!item || !item->CheckTryUpgrade()) continue;
            if (_alert) _alert->SetActive(true);
            // Once per change of the offer, not at every coin.
            if (_logged != item.Get())
                engine::Debug::Log(item->GetName() + ", " + std::to_string(item->GetInitPrice()));
            // Remembers the item the dot stands for. While it stays first, more coins log nothing;
            // once nothing is affordable the memory is cleared, so the same item is logged again
            // when it next comes within reach.
            _logged = item;
            return;
        }
    if (_alert) _alert->SetActive(false);
    _logged = {};
}

void DungeonButton::Serialize(engine::Archive& a) {
    BottomButton::Serialize(a);
    a("_bottomBar", _bottomBar);
}

void DungeonButton::OnOpen(bool value) {
    BottomButton::OnOpen(value);
    if (!value) return;
    WaitUpdatePanel* notice = WaitUpdatePanel::Get();
    if (!notice) return;
    // The callback may run much later, so it captures a handle to the bar and does nothing if the
    // bar is gone.
    engine::Handle<BottomBar> bar = _bottomBar;
    notice->SetCallback([bar] {
        if (BottomBar* b = bar.Get()) b->OnOpen(BottomBar::kBattleTab);
    });
    notice->OnOpen();
}

void DungeonButton::Close() {
    BottomButton::Close();
    if (WaitUpdatePanel* notice = WaitUpdatePanel::Get()) notice->OnClose();
}

void BottomBar::Serialize(engine::Archive& a) {
    a("_bottomButtons", _bottomButtons);
    if (!a.Loading()) a("_selected", _selected);
}

void BottomBar::Awake() {
    // A button's place in the list is its tab number, so kBattleTab means the third entry. Empty
    // entries are skipped but still take up a number.
    for (size_t i = 0; i < _bottomButtons.size(); ++i)
        if (BottomButton* b = _bottomButtons[i].Get()) b->SetBar(this, int(i));
}

void BottomBar::Start() {
    OnOpen(kBattleTab);
}

// Opening the tab already selected runs its OnOpen again without closing it first. An id outside
// the list, such as -1, closes every tab and opens none, yet is still kept in _selected.
void BottomBar::OnOpen(int id) {
    _selected = id;
    // Closing first, so a screen that closes never hides the one opening.
    for (size_t i = 0; i < _bottomButtons.size(); ++i)
        if (BottomButton* b = _bottomButtons[i].Get(); b && int(i) != id) b->OnOpen(false);
    if (id >= 0 && size_t(id) < _bottomButtons.size())
        if (BottomButton* b = _bottomButtons[size_t(id)].Get()) b->OnOpen(true);
}

void BottomBar::OnExit() {
    engine().Quit();
}

// Null when there is no current engine, so callers must check the result.
WaitUpdatePanel* WaitUpdatePanel::Get() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->InstanceSlot<WaitUpdatePanel>().Get() : nullptr;
}

void WaitUpdatePanel::Serialize(engine::Archive& a) {
    a("_animationWindow", _animationWindow);
    a("_alert", _alert);
    a("_closeButton", _closeButton);
    a("_linkButton", _linkButton);
    a("_url", _url);
    if (!a.Loading()) a("_isOpen", _isOpen);
}

void WaitUpdatePanel::Awake() {
    engine::TakeSlotIfEmpty(this);
    meta_ui::Bind(_clicks, _closeButton, [this] { OnClose(); });
    meta_ui::Bind(_clicks, _linkButton, [this] { OpenUrl(_url); });
}

void WaitUpdatePanel::OnOpen() {
    if (AudioManager* audio = AudioManager::Get()) audio->PlayOpenPoopUp();
    _isOpen = true;
    meta_ui::ShowWindow(_alert.Get(), _animationWindow.Get());
}

void WaitUpdatePanel::OnClose() {
    // DungeonButton::Close calls this on every switch to another tab, so a closed notice must do
    // nothing: no click and no callback.
    if (!_isOpen) return;
    // Cleared before the callback, which can come back here: the close button leads to the bar's
    // OnOpen(2), then DungeonButton::Close, then this method, where the check above ends the loop.
    _isOpen = false;
    meta_ui::HideWindow(_alert.Get());
    meta_ui::Click();
    // Moved out and cleared first, so each callback runs at most once and one set during the call
    // is kept.
    OnCloseCallback callback = std::move(_callback);
    _callback = {};
    if (callback) callback();
}

void WaitUpdatePanel::OpenUrl(const std::string& url) {
    meta_ui::Click();
    if (!url.empty()) engine().application.OpenURL(url);
}

}  // namespace game
