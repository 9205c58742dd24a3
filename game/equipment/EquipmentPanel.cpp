/*
 * Drives the equipment screen from the saved inventory. CreatedItems is the centre: it destroys
 * the old tiles, makes one per owned copy and puts the worn ones back into their slots. Slot
 * events redress the commander's figures and recompute the bonuses, which go to AbilitieManager
 * and the global reward label. MoveToSlot and MoveToBag change what is worn and then repeat the
 * last filter, and WearBestItems goes through MoveToSlot as well. Start subscribes to the slots
 * before its first CreatedItems, so events raised during that load are heard.
 */
#include "equipment/EquipmentPanel.hpp"

#include <algorithm>
#include <map>

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "equipment/AbilitieManager.hpp"
#include "equipment/EquipmentInfo.hpp"
#include "equipment/EquipmentRules.hpp"
#include "equipment/Inventory.hpp"
#include "equipment/MergeEquipment.hpp"
#include "equipment/SelectMergeEquipment.hpp"
#include "equipment/Widgets.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/Saves.hpp"

namespace game {

namespace {
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
}  // namespace

EquipmentPanel* EquipmentPanel::Get() {
    // The instance slot is filled in Awake, so callers must expect null before that.
    return engine::Engine::Current().InstanceSlot<EquipmentPanel>().Get();
}

void EquipmentPanel::Serialize(engine::Archive& a) {
    a("_equipmentSlots", _equipmentSlots);
    a.Template("_itemTemplate", _itemTemplate, true);
    a("_bag", _bag);
    a("_focus", _focus);
    a("_sortingButtons", _sortingButtons);
    a("_commanderAnimator", _commanderAnimator);
    a("_commanderAnimatorUI", _commanderAnimatorUI);
    a("_equipmentInfo", _equipmentInfo);
    a("_mergeEquipment", _mergeEquipment);
    a("_selectMergeEquipment", _selectMergeEquipment);
    a("_panel", _panel);
    a("_globalReward", _globalReward);
    a("_openButton", _openButton);
    a("_closeButton", _closeButton);
    a("_mergeButton", _mergeButton);
    a.State("_lastSortingIndex", _lastSortingIndex);
    a.State("_lastGlobalRewardValue", _lastGlobalRewardValue);
    a.State("_equipmentItems", _equipmentItems);
}

void EquipmentPanel::Awake() {
    engine::TakeSlotIfEmpty(this);
    widgets::OnClick(_subscriptions, _openButton, [this] { OnOpen(); });
    widgets::OnClick(_subscriptions, _closeButton, [this] { OnClose(); });
    widgets::OnClick(_subscriptions, _mergeButton, [this] {
        if (auto* select = _selectMergeEquipment.Get()) select->OnOpen();
    });
    // Button 0 sorts with -1, meaning all, and button 3 with 2, the hat. The index is captured by
    // value because the loop variable is gone when a click arrives.
    for (size_t i = 0; i < _sortingButtons.size(); ++i)
        widgets::OnClick(_subscriptions, _sortingButtons[i], [this, i] { Sorting(int(i) - 1); });
}

void EquipmentPanel::Start() {
    // CreatedItems replaces tiles but not slots, so subscribing once here is enough for all later
    // rebuilds.
    for (EquipmentSlot* slot : GetEquipmentSlots()) {
        _subscriptions.push_back(slot->Added.Subscribe([this] { AddSkin(); }));
        _subscriptions.push_back(slot->Removed.Subscribe([this] { AddSkin(); }));
        _subscriptions.push_back(slot->Added.Subscribe([this] { CheckAbilities(); }));
        _subscriptions.push_back(slot->Removed.Subscribe([this] { CheckAbilities(); }));
    }
    // The first total must reach the bonuses, whichever of the two starts first.
    if (AbilitieManager* manager = AbilitieManager::Get()) manager->Listen(*this);
    CreatedItems();
    SortingAll();
}

void EquipmentPanel::PlayClick() const {
    // Not while the screen is shut: its start sorts too.
    if (_panel && !_panel->activeInHierarchy()) return;
    widgets::Click();
}

void EquipmentPanel::OnOpen() {
    if (auto* audio = AudioManager::Get()) audio->PlayOpenBagButton();
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(false);
    CreatedItems();
    widgets::Show(_panel, true);
    // The portrait wakes with the window the first time, after the load above dressed it.
    AddSkin();
    // The panel is shown by now, so PlayClick lets the sound through. Each opening starts with all
    // types, whatever filter was used last.
    SortingAll();
}

void EquipmentPanel::OnClose() {
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(true);
    widgets::Show(_panel, false);
}

void EquipmentPanel::HideWindow() {
    widgets::Show(_panel, false);
}

void EquipmentPanel::CreatedItems() {
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    Saves& saves = Saves::Get();
    Inventory inventory(saves);
    // The slots' own writes below restore what the store already says; one commit for all.
    auto batch = saves.Batch();
    // The slots let go of the old tiles first: those die at the end of the frame, and taking
    // them off one by one would write every slot's key empty before it is filled again.
    for (EquipmentSlot* slot : GetEquipmentSlots()) slot->Forget();
    // Destroy takes effect only at the end of the frame, so old and new tiles exist side by side
    // for a while; clearing the list keeps the old ones out of every later search.
    for (const auto& item : _equipmentItems)
        if (item) engine().Destroy(&item->gameObject());
    _equipmentItems.clear();
    // The id is the position in the catalogue, and copies are numbered from 0: an entry 3 owned
    // twice gives the tiles (3, 0) and (3, 1).
    for (size_t id = 0; id < catalogue.Entries().size(); ++id) {
        const int count = inventory.Count(int(id));
        for (int n = 0; n < count; ++n) CreateItem(int(id), n, false);
    }
    for (EquipmentSlot* slot : GetEquipmentSlots()) {
        const std::string worn = saves.GetString(Inventory::SlotKey(slot->Id()));
        // An empty key means nothing is worn there, and the slot stays empty after Forget.
        if (worn.empty()) continue;
        // The store names the worn item by unique id, so the tile must already be in
        // _equipmentItems; that is why all tiles are created before this loop.
        if (EquipmentItem* item = FindItem(worn))
            slot->Add(item);
        else
            engine::Debug::LogWarning("equipment slot " + std::to_string(slot->Id()) + " names \"" +
                                      worn + "\", which is not in the inventory");
    }
    // Runs even when no slot was filled, so a store with nothing worn still brings the total to
    // zero.
    CheckAbilities();
}

EquipmentItem* EquipmentPanel::CreateItem(int id, int number, bool isMerge) {
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    const EquipmentData* data = catalogue.Entry(id);
    const std::string uniqueId = Inventory::UniqueId(id, number);
    const auto rarity = Inventory(Saves::Get()).Rarity(uniqueId);
    // An unknown entry or a missing rarity costs only this one tile; the loop in CreatedItems
    // ignores the null and goes on.
    if (!data || !rarity) {
        engine::Debug::LogWarning("item " + uniqueId + " has no readable rarity; skipped");
        return nullptr;
    }
    // Without a bag the tiles are placed under the panel's own object.
    engine::GameObject* bag = _bag ? _bag.Get() : &gameObject();
    engine::GameObject* tile = nullptr;
    try {
        tile = &engine::Prefab::Instantiate(engine(), _itemTemplate, bag);
    } catch (const engine::ContentError& e) {
        // A broken template is logged and answered with null, so the exception does not end the
        // rebuild halfway.
        engine::Debug::LogError(std::string("cannot create an item tile: ") + e.what());
        return nullptr;
    }
    EquipmentItem* item = tile->GetComponent<EquipmentItem>();
    if (!item) {
        engine::Debug::LogError("\"" + _itemTemplate + "\" has no EquipmentItem");
        // The object already exists in the scene here, so it has to be removed before giving up.
        engine().Destroy(tile);
        return nullptr;
    }
    tile->SetName(tile->name() + uniqueId);
    item->Setup(id, uniqueId, *data, catalogue.View(*rarity), isMerge);
    item->SetEquipmentInfo(_equipmentInfo.Get());
    item->SetMergeEquipment(_mergeEquipment.Get());
    item->SetSelectMergeEquipment(_selectMergeEquipment.Get());
    _equipmentItems.emplace_back(item);
    // Comes last because it draws the tile from what Setup stored.
    item->Init();
    return item;
}

void EquipmentPanel::CheckAbilities() {
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    Inventory inventory(Saves::Get());
    std::vector<WornItem> worn;
    // Id and rarity come from the tile but the level from the store, so after a level up this call
    // alone gives the right sum without rebuilding the tiles.
    for (EquipmentSlot* slot : GetEquipmentSlots())
        if (EquipmentItem* item = slot->GetEquipmentItem())
            worn.push_back(
                {item->Id(), item->GetRarityEquipment(), inventory.Level(item->UniqueId())});
    const BonusSum sum = SumBonuses(catalogue, worn);
    if (AbilitieManager* manager = AbilitieManager::Get()) manager->AddAbilities(sum.abilities);
    UpdateViewGlobalReward(sum.globalReward);
}

void EquipmentPanel::UpdateViewGlobalReward(float precent) {
    if (engine::Text* label = _globalReward.Get()) {
        label->text = PrecentText(precent);
        widgets::PunchLabel(*label, 0.4f);
        // Must compare before the old total is overwritten below. An unchanged total counts as
        // green: 5 after 5 is green, 2.5 after 5 is red.
        widgets::TintLabel(*label, precent >= _lastGlobalRewardValue ? kGreen : kRed);
    }
    _lastGlobalRewardValue = precent;
    // Raised after the field is stored, so a listener that calls GetLastGlobalRewardValue reads
    // the new total. It is raised even when there is no label.
    GlobalRewardUpdated.Raise(precent);
}

void EquipmentPanel::AddSkin() {
    for (EquipmentLook* look : {_commanderAnimator.Get(), _commanderAnimatorUI.Get()}) {
        // Either figure may be absent; the battlefield one registers through SetCommanderAnimator.
        if (!look) continue;
        // Starting from a fresh look is what makes the skin of a removed item disappear, since the
        // loop below only adds.
        look->CreateNewSkin();
        for (EquipmentSlot* slot : GetEquipmentSlots())
            if (EquipmentItem* item = slot->GetEquipmentItem()) look->AddSkin(item->GetNameSkin());
    }
}

void EquipmentPanel::SetCommanderAnimator(EquipmentLook* look) {
    _commanderAnimator = engine::Handle<EquipmentLook>(look);
    AddSkin();
}

EquipmentSlot* EquipmentPanel::SlotFor(TypeEquipment type) const {
    // The first slot of the type wins. arm_1 and arm_2 are different types, so an arm item goes
    // only to the slot of its own hand.
    for (EquipmentSlot* slot : GetEquipmentSlots())
        if (slot->GetTypeEquipment() == type) return slot;
    return nullptr;
}

void EquipmentPanel::MoveToSlot(EquipmentItem* item) {
    if (!item) return;
    EquipmentSlot* slot = SlotFor(item->GetTypeEquipment());
    if (!slot) {
        engine::Debug::LogWarning("no equipment slot takes " + item->UniqueId());
        return;
    }
    {
        // Taking the old item off and wearing the new one land together.
        auto batch = Saves::Get().Batch();
        slot->Add(item);
    }
    // The item that came off returns to the filtered tiles, so the last filter is run again to
    // show or hide it and to restore the order.
    Sorting(_lastSortingIndex);
}

void EquipmentPanel::MoveToBag(EquipmentItem* item) {
    if (!item) return;
    // An item whose type has no slot is left as it is, but the list is still sorted again.
    if (EquipmentSlot* slot = SlotFor(item->GetTypeEquipment())) slot->Remove(item, _bag.Get());
    Sorting(_lastSortingIndex);
}

void EquipmentPanel::Sorting(int indexType) {
    PlayClick();
    // Remembered so that MoveToSlot, MoveToBag and MergeWhenPossible can repeat the player's
    // filter.
    _lastSortingIndex = indexType;
    FilterTiles(indexType, _equipmentItems, _focus.Get(), _sortingButtons,
                [this] { SortingAll(); });
}

void EquipmentPanel::SortingAll() {
    // Set here too, because Start and OnOpen call this directly and not through Sorting.
    _lastSortingIndex = -1;
    PlayClick();
    for (const auto& item : _equipmentItems)
        if (item) item->gameObject().SetActive(true);
    FocusButton(_focus.Get(), _sortingButtons, 0);
    SortingToRare();
}

void EquipmentPanel::SortingToType(TypeEquipment type) {
    // Neither the marker nor _lastSortingIndex changes, so the next repeat of the last filter
    // replaces this view.
    ShowTilesOfType(_equipmentItems, type);
    SortingToRare();
}

void EquipmentPanel::SortingToRare() {
    SortTilesToRare(_equipmentItems);
}

void EquipmentPanel::MoveFocus(engine::GameObject* button) {
    MoveFocusTo(_focus.Get(), button);
}

EquipmentItem* EquipmentPanel::FindItem(const std::string& uniqueId) const {
    // A tile waiting for destruction still has a live handle until the frame ends; skipping it
    // avoids returning one that is about to vanish.
    for (const auto& item : _equipmentItems)
        if (item && !item->gameObject().destroyPending() && item->UniqueId() == uniqueId)
            return item.Get();
    return nullptr;
}

std::vector<EquipmentSlot*> EquipmentPanel::GetEquipmentSlots() const {
    std::vector<EquipmentSlot*> out;
    // Dead or unassigned slots are left out, so callers can use each pointer without a check. The
    // list is built anew on each call.
    for (const auto& s : _equipmentSlots)
        if (s) out.push_back(s.Get());
    return out;
}

std::vector<int> EquipmentPanel::SlotNumbers() const {
    std::vector<int> out;
    for (EquipmentSlot* slot : GetEquipmentSlots()) out.push_back(slot->Id());
    return out;
}

int EquipmentPanel::WearBestItems() {
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    Inventory inventory(Saves::Get());
    // Scores by the same formula as the total, with the level read from the store.
    auto score = [&](const EquipmentItem& item) {
        return ItemGlobalReward(catalogue.View(item.GetRarityEquipment()),
                                inventory.Level(item.UniqueId()));
    };
    int changed = 0;
    for (EquipmentSlot* slot : GetEquipmentSlots()) {
        // A locked slot keeps whatever it holds.
        if (slot->IsLock()) continue;
        // The worn item is the one to beat, so a full tie changes nothing and a repeated call does
        // not swap equal items back and forth.
        EquipmentItem* best = slot->GetEquipmentItem();
        for (const auto& item : _equipmentItems) {
            if (!item || item->GetTypeEquipment() != slot->GetTypeEquipment()) continue;
            // Reward decides first and rarity only breaks a tie: of two items worth 5, the rarer
            // one wins.
            if (!best || score(*item) > score(*best) ||
                (score(*item) == score(*best) &&
                 item->GetRarityEquipment() > best->GetRarityEquipment()))
                best = item.Get();
        }
        if (best && best != slot->GetEquipmentItem()) {
            // MoveToSlot reorders _equipmentItems, so it must stay outside the loop that walks
            // that list.
            MoveToSlot(best);
            ++changed;
        }
    }
    return changed;
}

bool EquipmentPanel::MergeWhenPossible() {
    std::map<std::pair<int, int>, std::vector<int>> groups;  // (id, rarity) -> serials
    for (const auto& item : _equipmentItems) {
        // Legendary has no higher rarity to merge into.
        if (!item || item->GetRarityEquipment() == RarityEquipment::legendary) continue;
        const auto parsed = Inventory::ParseUniqueId(item->UniqueId());
        // Only copies of the same entry with the same rarity share a group. An id that cannot be
        // parsed has no serial and is left out.
        if (parsed) groups[{item->Id(), int(item->GetRarityEquipment())}].push_back(parsed->second);
    }
    // The map is ordered by id and then rarity, so the lowest entry with enough copies is merged
    // first.
    for (auto& [key, serials] : groups) {
        if (serials.size() < 3) continue;
        // Tile order does not follow serials, so sorting makes the choice predictable: of 4, 0, 7
        // and 2 the copies 0, 2 and 4 are merged.
        std::sort(serials.begin(), serials.end());
        const std::string made =
            Inventory(Saves::Get())
                .Merge(key.first, {serials[0], serials[1], serials[2]}, SlotNumbers());
        // An empty id means nothing was stored. The search stops here and does not try the next
        // group.
        if (made.empty()) return false;
        // The tiles still show the items from before the merge, so they are rebuilt from the store
        // before the filter is repeated.
        CreatedItems();
        Sorting(_lastSortingIndex);
        // One merge per call; the groups were collected from the old tiles, so another merge needs
        // a new call.
        return true;
    }
    return false;
}

}  // namespace game
