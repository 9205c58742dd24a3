/*
 * Shows the result of a merge and carries it out when the player claims it. The merge screen first
 * passes in its places, from which the texts, pictures and the three material ids are taken, and
 * then has the panel shown. A coroutine grows the materials one by one, reveals the result and
 * starts an animation whose events play the sound and count the reward up. Claiming reads the
 * serials from the kept ids, merges them in the store, and only then closes the merge screen and
 * rebuilds the tiles.
 */
#include "equipment/MergedPanel.hpp"

#include "engine/Debug.hpp"
#include "engine/Tween.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/ui/RectTransform.hpp"
#include "equipment/AbilitieItem.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/Inventory.hpp"
#include "equipment/MergeEquipment.hpp"
#include "equipment/SelectMergeEquipment.hpp"
#include "equipment/Widgets.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Saves.hpp"

namespace game {

void MergeItem::Serialize(engine::Archive& a) {
    a("_background", _background);
    a("_level", _level);
    a("_icon", _icon);
    a.State("_equipmentItem", _uniqueId);
}

void MergeItem::UpdateView(const EquipmentItem& item, const EquipmentViewData& view,
                           int storedLevel) {
    _uniqueId = item.UniqueId();
    widgets::SetSprite(_background, view.Background);
    widgets::SetSprite(_icon, item.GetIcon());
    // Stored levels start at 0, so a result passed in with 0 is shown as level 1.
    widgets::SetText(_level, widgets::Localized("lvl") + std::to_string(storedLevel + 1));
}

void MergedPanel::Serialize(engine::Archive& a) {
    a("_mergeItems", _mergeItems);
    a("_slots", _slots);
    a("_finalMergeItem", _finalMergeItem);
    a("_name", _name);
    a("_rare", _rare);
    a("_globalReward", _globalReward);
    a("_abilitieItems", _abilitieItems);
    a("_rarePanel", _rarePanel);
    a("_animator", _animator);
    a("_mergeEquipment", _mergeEquipment);
    a("_equipmentPanel", _equipmentPanel);
    a("_claimButton", _claimButton);
    a.State("_idItem", _idItem);
    // Saved by name, so the record does not depend on the numeric order of the rarities.
    a.State("_rarity", std::string(game::RarityName(_rarity)));
    a.State("_oldGoldRewardValue", _oldGoldRewardValue);
    a.State("_newGoldRewardValue", _newGoldRewardValue);
    a.State("_materials", _materials);
}

void MergedPanel::Awake() {
    widgets::OnClick(_subscriptions, _claimButton, [this] { OnClose(); });
}

// Fills the panel without showing it or touching the store. It needs three filled places whose
// tiles the equipment panel can find.
void MergedPanel::UpdateView(const std::vector<MergeEquipmentItem*>& mergeEquipmentItem,
                             const EquipmentViewData& equipmentViewData) {
    EquipmentPanel* panel = _equipmentPanel.Get();
    if (!panel || mergeEquipmentItem.size() < 3) return;
    const EquipmentCatalogue& catalogue = EquipmentCatalogue::Load(engine());
    Inventory inventory(Saves::Get());
    std::vector<EquipmentItem*> tiles;
    // Keeps the order of the places, so the base, which fills the first one, also comes first
    // here.
    for (MergeEquipmentItem* slot : mergeEquipmentItem)
        if (slot && slot->IsAdd())
            if (EquipmentItem* tile = panel->FindItem(slot->GetUniqueId())) tiles.push_back(tile);
    if (tiles.size() != 3) {
        engine::Debug::LogWarning("the merge result needs three items, it has " +
                                  std::to_string(tiles.size()));
        return;
    }
    _materials.clear();
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Ids are kept rather than tiles, because OnClose takes the serials for the merge from
        // them.
        _materials.push_back(tiles[i]->UniqueId());
        if (i < _mergeItems.size() && _mergeItems[i] && tiles[i]->GetEquipmentViewData())
            _mergeItems[i]->UpdateView(*tiles[i], *tiles[i]->GetEquipmentViewData(),
                                       inventory.Level(tiles[i]->UniqueId()));
    }
    const EquipmentItem& base = *tiles[0];
    // The result borrows the base's icon and id, with the look of the new rarity and stored level
    // 0.
    if (MergeItem* result = _finalMergeItem.Get()) result->UpdateView(base, equipmentViewData, 0);
    if (const EquipmentData* data = base.GetEquipmentData())
        widgets::SetText(_name, widgets::Localized(data->Name));
    if (engine::Text* rare = _rare.Get()) {
        rare->text = GetRarityName(equipmentViewData.Rarity);
        rare->color = widgets::ColorFromHex(equipmentViewData.RarePanelTextColor);
    }
    widgets::SetSprite(_rarePanel, equipmentViewData.RarePanel);
    _idItem = base.Id();
    _rarity = equipmentViewData.Rarity;
    // Both values are cut to whole percents because CountUp moves in steps of one.
    _newGoldRewardValue = int(equipmentViewData.MinPrecentGlobalReward);
    _oldGoldRewardValue = int(catalogue.View(base.GetRarityEquipment()).MinPrecentGlobalReward);
    // Starts at the old value, which UpdateGoldReward later counts up to the new one.
    widgets::SetText(_globalReward, "+" + std::to_string(_oldGoldRewardValue) + "%");
    const EquipmentData* data = base.GetEquipmentData();
    for (size_t i = 0; i < _abilitieItems.size(); ++i) {
        AbilitieItem* row = _abilitieItems[i].Get();
        if (!row) continue;
        // The number of rows follows the rarity's numeric value: with value 2 and three abilities
        // in the list, rows 0 and 1 are shown and the rest hidden.
        const bool shown = data && int(i) < int(_rarity) && i < data->AbilitiesList.size();
        row->gameObject().SetActive(shown);
        if (shown) row->UpdateView(data->AbilitiesList[i], _rarity);
    }
}

void MergedPanel::Show() {
    if (_materials.size() != 3) return;
    if (MergeEquipment* merge = _mergeEquipment.Get()) merge->gameObject().SetActive(false);
    gameObject().SetActive(true);
    // Reset on each showing, so the reward can be counted once more.
    _counted = false;
    for (size_t i = 0; i < _mergeItems.size(); ++i) {
        MergeItem* item = _mergeItems[i].Get();
        if (!item) continue;
        engine::GameObject& g = item->gameObject();
        // Each material starts at its slot's position with no size, ready for ShowItems to grow
        // it.
        if (i < _slots.size() && _slots[i])
            g.transform.SetPosition(_slots[i]->transform.Position());
        g.transform.localScale = {0, 0, 0};
        g.SetActive(true);
    }
    if (_finalMergeItem) _finalMergeItem->gameObject().SetActive(false);
    StartCoroutine(ShowItems());
}

// Each material takes 0.2 s to grow but the next starts after 0.15 s, so they overlap slightly.
// With three of them the result appears after about 3 * 0.15 + 0.3 = 0.75 s, when the last one has
// reached full size.
engine::Routine MergedPanel::ShowItems() {
    for (const auto& item : _mergeItems) {
        if (!item) continue;
        engine::TweenScale(item->gameObject(), {1, 1, 1}, 0.2f);
        co_await engine::WaitForSeconds(0.15);
    }
    co_await engine::WaitForSeconds(0.3);
    if (_finalMergeItem) _finalMergeItem->gameObject().SetActive(true);
    if (engine::Animator* animator = _animator.Get()) {
        animator->SetTrigger("Show");
    } else {
        // Without the authored animation its two moments come at once.
        PlaySound();
        UpdateGoldReward();
    }
}

// Receives the two moments of the animation by name; true means the event was handled here.
bool MergedPanel::OnAnimationEvent(const std::string& name, const engine::AnimationEventArg&) {
    if (name == "PlaySound") {
        PlaySound();
        return true;
    }
    if (name == "UpdateGoldReward") {
        UpdateGoldReward();
        return true;
    }
    return false;
}

void MergedPanel::PlaySound() {
    if (auto* audio = AudioManager::Get()) audio->PlayMergeEquipment();
}

void MergedPanel::UpdateGoldReward() {
    // Lets one count run per showing, so a repeated event does not start a second one on the same
    // label.
    if (_counted) return;
    _counted = true;
    StartCoroutine(CountUp());
}

// Both ends are included: from 10 to 13 the label shows 10, 11, 12 and 13, one every 0.05 s. Equal
// values give a single step.
engine::Routine MergedPanel::CountUp() {
    for (int v = _oldGoldRewardValue; v <= _newGoldRewardValue; ++v) {
        if (engine::Text* label = _globalReward.Get()) {
            widgets::PunchLabel(*label, 0.05f);
            label->text = "+" + std::to_string(v) + "%";
        }
        co_await engine::WaitForSeconds(0.05);
    }
}

// The claim. All three ids are checked before the store is touched, so a bad one leaves the items
// and the panel as they are.
void MergedPanel::OnClose() {
    EquipmentPanel* panel = _equipmentPanel.Get();
    if (!panel || _materials.size() != 3) return;
    std::array<int, 3> serials{};
    for (size_t i = 0; i < 3; ++i) {
        const auto parsed = Inventory::ParseUniqueId(_materials[i]);
        // Merge takes bare serials, so an id of another entry has to be stopped here; its serial
        // would otherwise point at a different item of this entry.
        if (!parsed || parsed->first != _idItem) {
            engine::Debug::LogError("merge material \"" + _materials[i] + "\" is not of item " +
                                    std::to_string(_idItem));
            return;
        }
        serials[i] = parsed->second;
    }
    // Done before the screens are closed and the tiles rebuilt, as CreatedItems has to see the new
    // serials. The slot numbers let the merge renumber or free what is worn.
    const std::string made = Inventory(Saves::Get()).Merge(_idItem, serials, panel->SlotNumbers());
    widgets::Click();
    // Ends a reveal or count that is still running, so it does not go on changing a closed panel.
    StopAllCoroutines();
    gameObject().SetActive(false);
    // With no materials left, another press returns at the top and cannot merge twice.
    _materials.clear();
    MergeEquipment* merge = _mergeEquipment.Get();
    if (merge) merge->CloseAfterClaim();
    // The tiles are rebuilt from the new store, so none holds a removed item or an old number.
    panel->CreatedItems();
    if (SelectMergeEquipment* select = merge ? merge->GetSelectMergeEquipment() : nullptr)
        select->ShowList();
    // An empty id means that Merge refused and wrote nothing; the panel has closed and the tiles
    // are rebuilt all the same.
    if (made.empty()) engine::Debug::LogWarning("the merge was refused; nothing changed");
}

}  // namespace game
