/*
 * Builds the testers' screen and carries out its buttons. Awake either removes the object or binds
 * the buttons; Start then makes one tile per catalogue entry, sorts the tiles by rarity and
 * restores the frame-rate switch from the store. A tile keeps only its catalogue id and looks its
 * entry up when it is drawn or tapped. The level buttons merely change _levelValue; the restart
 * button hands that index to the function registered through LevelChange.
 */
#include "meta/DebugPanel.hpp"

#include <algorithm>
#include <charconv>

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/Saves.hpp"
#include "meta/MetaUi.hpp"
#include "services/AdsManager.hpp"

namespace game {

// Decided at compile time. The option must be defined and not zero, so defining it as 0 gives the
// same result as leaving it out.
bool DebugPanel::Available() {
#if defined(RR_DEBUG_PANEL) && RR_DEBUG_PANEL
    return true;
#else
    return false;
#endif
}

namespace {
// Wraps the function in a type of its own, by which LazyInstance can find it.
struct LevelChangeHolder {
    std::function<void(int)> change;
};
}  // namespace

// Returns a reference into the engine's holder, so the owner of the level change assigns to it
// directly. Until then the function is empty and must be tested before it is called.
std::function<void(int)>& DebugPanel::LevelChange(engine::Engine& e) {
    return e.LazyInstance<LevelChangeHolder>().change;
}

void DebugEquipmentItem::Serialize(engine::Archive& a) {
    a("_icon", _icon);
    a("_background", _background);
    a("_name", _name);
    a("_addButton", _addButton);
    a("_id", _id);
}

void DebugEquipmentItem::Awake() {
    meta_ui::Bind(_clicks, _addButton, [this] { OnAdd(); });
}

// SetId has to come first, since the entry is found by _id. The background is passed in because it
// belongs to the rarity, not to the entry. An id without an entry leaves the tile as it was.
void DebugEquipmentItem::UpdateView(const std::string& background) {
    const EquipmentData* entry = EquipmentCatalogue::Load(engine()).Entry(_id);
    if (!entry) return;
    if (_icon) _icon->sprite = entry->Icon;
    if (_name) _name->text = meta_ui::Text(entry->Name);
    if (_background) _background->sprite = background;
}

// An id without an entry adds nothing and plays no sound.
void DebugEquipmentItem::OnAdd() {
    const EquipmentData* entry = EquipmentCatalogue::Load(engine()).Entry(_id);
    if (!entry) return;
    if (AudioManager* audio = AudioManager::Get()) audio->PlayGetReward();
    Inventory(Saves::Get()).Add(_id, entry->Rarity);
}

void DebugPanel::Serialize(engine::Archive& a) {
    a.Template("_itemTemplate", _itemTemplate, true);
    a("_container", _container);
    a("_alert", _alert);
    a("_fpsPanel", _fpsPanel);
    a("_descrtiptionFpsPanelButton", _descrtiptionFpsPanelButton);
    a("_fpsText", _fpsText);
    a("_level", _level);
    a("_openButton", _openButton);
    a("_closeButton", _closeButton);
    a("_fpsButton", _fpsButton);
    a("_prevButton", _prevButton);
    a("_nextButton", _nextButton);
    a("_getLevelButton", _getLevelButton);
    a("_restartButton", _restartButton);
    a("_rewardAdButton", _rewardAdButton);
    a("_interstitialAdButton", _interstitialAdButton);
    a("_goldButtons", _goldButtons);
    a("_goldValues", _goldValues);
    // Loading stops here. The tiles and the frame-rate switch are set up again in Start, and the
    // level index begins at 0, so these fields are only written.
    if (a.Loading()) return;
    a("_items", _items);
    a("_isEnableFpsPanel", _isEnableFpsPanel);
    a("_levelValue", _levelValue);
}

void DebugPanel::Awake() {
    if (!Available()) {
        // Removes the whole object, not just this component, and returns before any button is
        // bound.
        engine().Destroy(&gameObject());
        return;
    }
    meta_ui::Bind(_clicks, _openButton, [this] { meta_ui::ShowWindow(_alert.Get(), nullptr); });
    meta_ui::Bind(_clicks, _closeButton, [this] { meta_ui::HideWindow(_alert.Get()); });
    meta_ui::Bind(_clicks, _fpsButton, [this] { OnActivationFpsPanel(); });
    meta_ui::Bind(_clicks, _prevButton, [this] { OnPrevLevel(); });
    meta_ui::Bind(_clicks, _nextButton, [this] { OnNextLevel(); });
    meta_ui::Bind(_clicks, _getLevelButton, [this] { OnGetLevel(); });
    meta_ui::Bind(_clicks, _restartButton, [this] { OnRestartLevel(); });
    meta_ui::Bind(_clicks, _rewardAdButton, [this] { OnShowRewardAd(); });
    meta_ui::Bind(_clicks, _interstitialAdButton, [this] { OnShowInterstitialAd(); });
    for (size_t i = 0; i < _goldButtons.size(); ++i) {
        // Buttons and amounts are paired by position, and a button without an amount gets 0: with
        // three buttons and two amounts, the third adds nothing. The amount is copied into the
        // handler, so later changes to _goldValues do not reach it.
        const int value = i < _goldValues.size() ? _goldValues[i] : 0;
        meta_ui::Bind(_clicks, _goldButtons[i], [this, value] { OnBuyGold(value); });
    }
}

void DebugPanel::Start() {
    // Repeats the test from Awake, so no tiles are made if Start still runs on an object being
    // removed.
    if (!Available()) return;
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    // The container is part of the condition, so without one no tiles are made.
    for (size_t id = 0; id < catalogue.Entries().size() && _container; ++id) {
        engine::GameObject& tile =
            engine::Prefab::Instantiate(engine(), _itemTemplate, _container.Get());
        DebugEquipmentItem* item = tile.GetComponent<DebugEquipmentItem>();
        // Every tile comes from the same template, so if one lacks the component the rest would
        // too.
        if (!item) break;
        item->SetId(int(id));
        item->UpdateView(catalogue.View(catalogue.Entries()[id].Rarity).Background);
        _items.emplace_back(item);
    }
    // Runs once all tiles exist. From here on a tile's place in _items is no longer its catalogue
    // id; use GetId for that.
    SortingToRare();
    _isEnableFpsPanel = Saves::Get().GetBool(FpsPanelKey);
    ShowFpsPanel();
    UpdateLevel();
}

void DebugPanel::Update() {
    if (!_isEnableFpsPanel || !_fpsText) return;
    // Unscaled time keeps the figure right when the game is slowed or paused. Adding 0.5 rounds to
    // the nearest whole number: 0.0167 seconds gives 59.9, shown as 60. The check for a positive
    // step avoids dividing by zero.
    const float dt = engine().time.unscaledDeltaTime;
    if (dt > 0) _fpsText->text = std::to_string(int(1.0f / dt + 0.5f)) + " FPS";
}

// Highest rarity first; entries of one rarity keep the catalogue's order.
void DebugPanel::SortingToRare() {
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    auto rarity = [&](const engine::Handle<DebugEquipmentItem>& item) {
        const EquipmentData* entry = item ? catalogue.Entry(item->GetId()) : nullptr;
        // Empty handles and unknown ids get -1, which places them after every real rarity.
        return entry ? int(entry->Rarity) : -1;
    };
    std::stable_sort(_items.begin(), _items.end(),
                     [&](const auto& a, const auto& b) { return rarity(a) > rarity(b); });
    // Sorting the vector does not move the tiles on screen; their sibling order has to follow it.
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i]) _items[i]->gameObject().SetSiblingIndex(int(i));
}

void DebugPanel::ShowFpsPanel() {
    if (_descrtiptionFpsPanelButton)
        _descrtiptionFpsPanelButton->text =
            meta_ui::Text(_isEnableFpsPanel ? "debug_on" : "debug_off");
    if (_fpsPanel) _fpsPanel->SetActive(_isEnableFpsPanel);
}

void DebugPanel::OnActivationFpsPanel() {
    _isEnableFpsPanel = !_isEnableFpsPanel;
    // Stored at each switch, so the next Start shows the panel in the same state.
    Saves::Get().AddBool(FpsPanelKey, _isEnableFpsPanel);
    ShowFpsPanel();
}

void DebugPanel::UpdateLevel() {
    // The field shows index + 1, so index 0 reads "1". It is written without notifying, so that
    // this does not count as input by the user.
    if (_level) _level->SetTextWithoutNotify(std::to_string(_levelValue + 1));
}

void DebugPanel::OnPrevLevel() {
    // Stops at 0, as OnNextLevel stops at kLastLevel, so the index stays within 0 to 2.
    _levelValue = std::max(0, _levelValue - 1);
    UpdateLevel();
}

void DebugPanel::OnNextLevel() {
    _levelValue = std::min(_levelValue + 1, kLastLevel);
    UpdateLevel();
}

// The typed number is the index itself, not index + 1.
void DebugPanel::OnGetLevel() {
    if (!_level) return;
    const std::string& text = _level->text();
    int value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "2a", an empty field or too many digits
    // leave the level unchanged. A number out of range is clamped, so "7" selects index 2 and "-1"
    // index 0. After a valid entry the field is rewritten as index + 1, so typing 1 makes it show
    // 2.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return;
    _levelValue = std::clamp(value, 0, kLastLevel);
    UpdateLevel();
}

void DebugPanel::OnRestartLevel() {
    // Taken by reference and tested first, since calling an empty std::function throws.
    if (auto& change = LevelChange(engine())) {
        change(_levelValue);
        return;
    }
    engine::Debug::LogWarning("DebugPanel: nothing changes levels in this build yet");
}

void DebugPanel::OnBuyGold(int value) {
    if (GoldCurrency* gold = meta_ui::Gold(*this)) gold->Add(value, false);
    meta_ui::GoldBurst(*this);
}

void DebugPanel::OnShowRewardAd() {
    // Logged before the manager is looked up, so a tap leaves a trace even when there is none. The
    // callbacks only log; this test grants no reward.
    engine::Debug::Log("SHOW REWARD AD");
    AdsManager* ads = AdsManager::Get();
    if (!ads) return;
    ads->ShowRewarded([] { engine::Debug::Log("GET REWARD AD"); },
                      [] { engine::Debug::Log("ERROR REWARD AD"); });
}

void DebugPanel::OnShowInterstitialAd() {
    engine::Debug::Log("SHOW INTERSTITIAL AD");
    AdsManager* ads = AdsManager::Get();
    if (!ads) return;
    ads->ShowInterstitial([] { engine::Debug::Log("SUCCES INTERSTITIAL AD"); },
                          [] { engine::Debug::Log("ERROR INTERSTITIAL AD"); });
}

}  // namespace game
