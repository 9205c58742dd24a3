/*
 * Holds the state of one reward day and the way it is claimed. The window resets the days, gives
 * them their amounts and has them compare the time left with their threshold; each day then draws
 * itself from its flags. A tap on the claim button reaches the virtual GetReward, where the gem,
 * chest and equipment days pass their own grant to the shared Claim. Claim stores the flag and
 * runs the grant, then updates the flags in memory, redraws the day and has the window count its
 * claimable days again.
 */
#include "meta/DailyRewardItem.hpp"

#include "engine/Engine.hpp"
#include "engine/ui/Button.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "equipment/Equipment.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/ContentRanges.hpp"
#include "foundation/Currency.hpp"
#include "foundation/FormatDigits.hpp"
#include "foundation/Saves.hpp"
#include "meta/DailyRewardCanvas.hpp"
#include "meta/MetaUi.hpp"
#include "meta/RewardPanel.hpp"
#include "meta/TimerPanel.hpp"

namespace game {

// The id is part of the key, so day 3 uses "daily_reward_item_get_3". Ids must differ between
// days, or two days would share one claimed flag and one amount; changing an id detaches the day
// from what is stored for it.
std::string DailyRewardItem::GetKey(int id) {
    return "daily_reward_item_get_" + std::to_string(id);
}

std::string DailyRewardItem::ValueKey(int id) {
    return "daily_reward_item_value_" + std::to_string(id);
}

void DailyRewardItem::Serialize(engine::Archive& a) {
    a("_id", _id, engine::Between(0, 1000));
    a("_openMinutes", _openMinutes, engine::Between(0, 60 * 24 * 365));
    a("_count", _count);
    a("_day", _day);
    a("completedPanel", completedPanel);
    a("_getPanel", _getPanel);
    a("_timerPanel", _timerPanel);
    a("_background", _background);
    a("_defaultBackground", _defaultBackground);
    a("_completedBackground", _completedBackground);
    a("_openBackground", _openBackground);
    a.State("_isGet", _isGet);
    a.State("_isClose", _isClose);
    a.State("_isOpen", _isOpen);
    a.State("_isTime", _isTime);
    a.State("_countValue", _countValue);
    a.State("_time", _time);
}

// The button is looked up on the _getPanel object itself. The handler calls the virtual GetReward,
// so a derived day only overrides that and binds nothing.
void DailyRewardItem::Awake() {
    if (engine::GameObject* get = _getPanel.Get())
        meta_ui::Bind(_clicks, engine::Handle<engine::Button>(get->GetComponent<engine::Button>()),
                      [this] { GetReward(); });
}

void DailyRewardItem::SetDailyRewardCanvas(DailyRewardCanvas* canvas) {
    _dailyRewardCanvas = canvas;
}

// The stored amount is left alone here; InitItem, which the window calls next, replaces it.
void DailyRewardItem::Reset() {
    _isGet = _isClose = _isOpen = _isTime = false;
    Saves::Get().AddBool(GetKey(_id), false);
}

// Storing the amount fixes it for the whole cycle: LoadSaves prefers it to the authored one, so a
// changed authored value takes effect with the next cycle. The redraw checks the day's state, so
// the window must have set its time left already.
void DailyRewardItem::InitItem() {
    _countValue = InitialValue();
    Saves::Get().AddInt(ValueKey(_id), _countValue);
    UpdateView();
}

// The test is whether the key exists, not what it holds, so a stored 0 is kept as an amount.
void DailyRewardItem::LoadSaves() {
    Saves& saves = Saves::Get();
    _isGet = saves.GetBool(GetKey(_id));
    // A cycle stored before this day had an amount takes the authored one.
    _countValue =
        engine().prefs().HasKey(ValueKey(_id)) ? saves.GetInt(ValueKey(_id)) : InitialValue();
}

// The threshold is inclusive: a day with _openMinutes 720 opens at 43200 seconds left, not just
// below it. Day 0 needs no window to open; any other day stays locked without one. The early
// return leaves a claimed day neither open nor locked.
void DailyRewardItem::CheckState() {
    if (_isGet) return;
    const DailyRewardCanvas* canvas = _dailyRewardCanvas.Get();
    const bool open =
        _id == 0 || (canvas && canvas->GetTotalSeconds() <= double(_openMinutes) * 60.0);
    _isOpen = open;
    _isClose = !open;
}

void DailyRewardItem::SetCountLabel() {
    if (_count) _count->text = "x" + FormatDigits::Format(_countValue);
}

void DailyRewardItem::UpdateView() {
    CheckState();
    if (_day) _day->text = meta_ui::Text("item_day") + " " + std::to_string(_id + 1);
    SetCountLabel();
    const bool locked = !_isGet && !_isOpen;
    if (engine::GameObject* done = completedPanel.Get()) done->SetActive(_isGet);
    if (engine::GameObject* get = _getPanel.Get()) get->SetActive(_isOpen && !_isGet);
    // Claimed comes first, then open if it has a background of its own; a locked day, or an open
    // one without that background, gets the default.
    if (engine::Image* background = _background.Get()) {
        if (_isGet)
            background->sprite = _completedBackground;
        else if (_isOpen && !_openBackground.empty())
            background->sprite = _openBackground;
        else
            background->sprite = _defaultBackground;
    }
    TimerPanel* timer = _timerPanel.Get();
    if (!timer) return;
    // Only the locked day that the window picked runs a timer, with the seconds given through
    // SetTime. For the others the timer's panel is hidden, which also clears it once a day opens
    // or is claimed.
    if (locked && _isTime) {
        timer->StartTick(_time);
    } else if (engine::GameObject* panel = timer->GetPanel()) {
        panel->SetActive(false);
    }
}

void DailyRewardItem::GetReward() {
    if (!Claimable()) return;
    _isGet = true;
    _isOpen = _isClose = false;
    UpdateView();
}

// A second tap fails the first test because _isGet is set by then. The grant has to write through
// the same store for the batch to cover it.
bool DailyRewardItem::Claim(const std::function<void()>& grant) {
    if (!Claimable()) return false;
    if (AudioManager* audio = AudioManager::Get()) audio->PlayGetReward();
    {
        Saves& saves = Saves::Get();
        auto batch = saves.Batch();
        saves.AddBool(GetKey(_id), true);
        grant();
    }
    // The flags in memory change only after the batch has closed, so while the grant runs the day
    // still reads as unclaimed.
    _isGet = true;
    _isOpen = _isClose = false;
    UpdateView();
    // Updates the dot at once instead of at the next tick. The day is no longer claimable, which
    // the window sees as a change and, if open, redraws its days.
    if (DailyRewardCanvas* canvas = _dailyRewardCanvas.Get()) canvas->CheckOpenItem();
    return true;
}

void DailyRewardGemItem::Serialize(engine::Archive& a) {
    DailyRewardItem::Serialize(a);
    a("_initGemValue", _initGemValue, ranges::kReward);
}

void DailyRewardGemItem::GetReward() {
    // Pays _countValue, the amount fixed for this cycle, not _initGemValue. The burst waits for a
    // successful claim.
    const bool claimed = Claim([this] {
        if (GemCurrency* gems = meta_ui::Gems(*this)) gems->Add(_countValue, false);
    });
    if (claimed) meta_ui::GemBurst(*this);
}

void DailyRewardChestItem::Serialize(engine::Archive& a) {
    DailyRewardItem::Serialize(a);
    a("_boxOpenCanvas", _boxOpenCanvas);
    a("_initCardCount", _initCardCount, engine::Between(1, 100));
}

void DailyRewardChestItem::GetReward() {
    // The screen is looked up before the claim, so a missing one does not use up the day.
    BoxOpenCanvas* chest = _boxOpenCanvas.Get();
    if (!chest) {
        engine::Debug::LogError("DailyRewardChestItem: no chest screen; the day stays unclaimed");
        return;
    }
    // The grant is empty because the chest screen stores the items itself as they are revealed.
    if (Claim([] {})) chest->Init(_countValue, nullptr, 4);
}

void DailyRewardEquipmentItem::Serialize(engine::Archive& a) {
    DailyRewardItem::Serialize(a);
    a("_initCountValue", _initCountValue, engine::Between(1, 100));
    a.Required("_equipmentData", _equipmentData);
    a("_boxOpenCanvas", _boxOpenCanvas);
    a("_reward", _reward);
}

// Both CatalogueId and GetReward use this list, so an id is a position in the list it returns.
const std::vector<EquipmentData>& DailyRewardEquipmentItem::Catalogue() const {
    if (const BoxOpenCanvas* chest = _boxOpenCanvas.Get()) return chest->GetEquipmentDatas();
    return EquipmentCatalogue::Load(engine()).Entries();
}

// Names must match exactly; if two entries share a name, the first is taken.
int DailyRewardEquipmentItem::CatalogueId() const {
    const auto& entries = Catalogue();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Name == _equipmentData) return int(i);
    return -1;
}

void DailyRewardEquipmentItem::GetReward() {
    const int id = CatalogueId();
    if (id < 0) {
        engine::Debug::LogError("DailyRewardEquipmentItem: the catalogue has no entry \"" +
                                _equipmentData + "\"; the day stays unclaimed");
        return;
    }
    // This is a copy, so it does not depend on the list staying unchanged during the claim.
    const EquipmentData entry = Catalogue()[size_t(id)];
    if (Claim([&] { Inventory(Saves::Get()).Add(id, entry.Rarity); })) SaveEquipmentItem(entry, id);
}

void DailyRewardEquipmentItem::SaveEquipmentItem(const EquipmentData& equipmentData, int id) {
    Reward reward;
    reward.typeReward = TypeReward::equipment;
    reward.icon = _reward.icon.empty() ? equipmentData.Icon : _reward.icon;
    reward.count = 1;
    // The label prefers _reward.count when it is above 0 and otherwise uses the cycle's amount: 0
    // and 1 give "x1".
    reward.valueText = "x" + std::to_string(_reward.count > 0 ? _reward.count : _countValue);
    reward.id = id;
    reward.Rariry = std::string(RarityName(equipmentData.Rarity));
    // Claim has already put the item in the inventory, so the panel must not add it again.
    reward.credited = true;
    if (RewardPanel* panel = RewardPanel::Get()) panel->ShowPanel({reward});
}

}  // namespace game
