/*
 * Runs the chest screen from opening to closing. Init clears the previous chest, builds the drop
 * table and shows the panel. While items remain, a press draws one, saves it and adds a hidden
 * copy of its tile; after the last one the tiles are revealed in turn. A press with no items left
 * shows all tiles at once, and the next closes the screen and runs the callback. _count,
 * _isFastShow and _isShowAll decide which step a press takes.
 */
#include "equipment/BoxOpenCanvas.hpp"

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/Tween.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/Saves.hpp"
#include "services/AnalyticsManager.hpp"

namespace game {

namespace {
constexpr const char* kShow = "Show";
}  // namespace

void BoxOpenCanvas::Serialize(engine::Archive& a) {
    a("_boxAnimator", _boxAnimator);
    a("_countItems", _countItems);
    a("_iconChest", _iconChest);
    a("_panel", _panel);
    a("_container", _container);
    a("_boxItem", _boxItem);
    a("_chestButton", _chestButton);
    a("_emptyNote", _emptyNote);
    a.State("_count", _count);
    a.State("_isFastShow", _isFastShow);
    a.State("_isShowAll", _isShowAll);
    a.State("_indexRarity", _indexRarity);
    a.State("_drawn", _drawn);
}

void BoxOpenCanvas::Awake() {
    if (_chestButton) _chestButton->onClick.Connect(*this, [this] { OnOpen(); });
}

const std::vector<EquipmentData>& BoxOpenCanvas::GetEquipmentDatas() const {
    return EquipmentCatalogue::Load(engine()).Entries();
}

bool BoxOpenCanvas::IsOpen() const {
    return _panel && _panel->activeInHierarchy();
}

engine::GameObject* BoxOpenCanvas::ChestArea() const {
    return _chestButton ? &_chestButton->gameObject() : nullptr;
}

std::vector<BoxItem*> BoxOpenCanvas::Items() const {
    std::vector<BoxItem*> out;
    for (const auto& h : _boxItems)
        if (h) out.push_back(h.Get());
    return out;
}

void BoxOpenCanvas::Init(int count, Callback callback, int indexRarity) {
    _callback = std::move(callback);
    _indexRarity = indexRarity;
    // Comes first because it clears the drop table and both flags, which the lines below fill in.
    Reset();
    _count = std::max(0, count);
    AddProbability();
    const bool empty = _probability.empty();
    if (empty) {
        // Nothing opens at this level within the limit: the chest yields nothing, and its close
        // still runs the callback, so whatever waits on it (the next level) is never blocked.
        engine::Debug::LogWarning("BoxOpenCanvas: no catalogue entry can drop at level " +
                                  std::to_string(Saves::Get().GetInt("current_level")) +
                                  " up to rarity " + std::to_string(indexRarity) +
                                  "; the chest is empty");
        _count = 0;
        // With the count at 0 and both flags set, the first press goes straight to OnClose.
        _isFastShow = _isShowAll = true;
    }
    if (_emptyNote) _emptyNote->SetActive(empty);
    if (_boxItem) _boxItem->gameObject().SetActive(!empty);
    if (_countItems) _countItems->text = std::to_string(_count);
    if (_panel) _panel->SetActive(true);
}

void BoxOpenCanvas::Reset() {
    if (_showItemRoutine) StopCoroutine(_showItemRoutine);
    _showItemRoutine = {};
    // A reveal booked for the previous chest would otherwise start on the new one.
    CancelInvoke(kShow);
    for (auto& h : _boxItems)
        if (h) engine().Destroy(&h->gameObject());
    _boxItems.clear();
    _probability.clear();
    _drawn.clear();
    _isFastShow = false;
    _isShowAll = false;
}

void BoxOpenCanvas::AddProbability() {
    // Reads _indexRarity, so Init stores the limit before it calls this.
    _probability = DropTable(EquipmentCatalogue::Load(engine()),
                             Saves::Get().GetInt("current_level"), _indexRarity);
}

void BoxOpenCanvas::OnOpen() {
    // A press that arrives while the panel is hidden must neither draw an item nor run the
    // callback.
    if (!IsOpen()) return;
    if (_count > 0) {
        if (_boxAnimator) _boxAnimator->SetTrigger("Open");
        if (auto* audio = AudioManager::Get()) audio->PlayOpenChest();
        // Lowered before CreateItem, which takes 0 as the sign of the last item: a chest of 2 goes
        // to 1, then 0, and books the reveal on the second press.
        --_count;
        if (_countItems) {
            _countItems->text = std::to_string(_count);
            if (engine::GameObject* parent = _countItems->gameObject().parent()) {
                // Quick presses would otherwise run several punches on the same scale at once.
                engine().Module<engine::TweenModule>().KillTweensOf(*parent);
                engine::TweenPunchScale(*parent, {0.2f, 0.2f, 0.2f}, 0.2f, 20, 10);
            }
        }
        const int id = Probability::GetRandomKeyFromProbabilityMap(&_probability, engine().random);
        const EquipmentData* entry = EquipmentCatalogue::Load(engine()).Entry(id);
        if (!entry) {
            engine::Debug::LogError("BoxOpenCanvas: the draw gave id " + std::to_string(id) +
                                    ", which is no catalogue entry");
            return;
        }
        _drawn.push_back(id);
        if (_boxItem) {
            _boxItem->UpdateView(*entry);
            CreateItem(*_boxItem);
        }
        if (auto* analytics = AnalyticsManager::Get()) analytics->SendEvent("shop", entry->NameKey);
        // Stored as soon as it is drawn, so the item does not depend on the reveal or on the
        // screen being closed.
        SaveEquipmentItem(id, *entry);
        return;
    }
    if (!_isFastShow) {
        _isFastShow = true;
        // Has to stop before the tiles are shown, or the routine would go on setting later ones
        // back to scale 0.
        if (_showItemRoutine) StopCoroutine(_showItemRoutine);
        _showItemRoutine = {};
        if (_boxItem) _boxItem->gameObject().SetActive(false);
        for (BoxItem* item : Items()) {
            // A tile caught while growing still has a scale tween, which would overwrite the full
            // size set next.
            engine().Module<engine::TweenModule>().KillTweensOf(item->gameObject());
            item->gameObject().transform.localScale = engine::Vec3::One();
            item->gameObject().SetActive(true);
        }
        _isShowAll = true;
    } else if (_isShowAll) {
        OnClose();
    }
}

void BoxOpenCanvas::CreateItem(BoxItem& item) {
    // The reveal tile has just been filled by UpdateView, so its copy shows the item drawn by this
    // press. It stays hidden until the reveal.
    engine::GameObject& copy = engine::Prefab::Clone(item.gameObject(), _container.Get());
    copy.SetActive(false);
    if (auto* tile = copy.GetComponent<BoxItem>()) _boxItems.emplace_back(tile);
    if (_count == 0) Invoke(kShow, 1, [this] { Show(); });
}

void BoxOpenCanvas::SaveEquipmentItem(int id, const EquipmentData& equipmentData) {
    Inventory(Saves::Get()).Add(id, equipmentData.Rarity);
}

void BoxOpenCanvas::Show() {
    // A press that shows everything at once does not cancel the booked call, so the call is turned
    // away here.
    if (_isFastShow) return;
    if (_boxItem) _boxItem->gameObject().SetActive(false);
    // The handle is kept so that Reset or a further press can stop the reveal halfway.
    _showItemRoutine = StartCoroutine(ShowAllItems());
}

engine::Routine BoxOpenCanvas::ShowAllItems() {
    // Handles: Reset may destroy a tile while this waits.
    const auto tiles = _boxItems;
    for (const auto& h : tiles) {
        // A tile destroyed during an earlier wait is passed over.
        if (!h) continue;
        engine::GameObject& tile = h->gameObject();
        tile.transform.localScale = engine::Vec3{0, 0, 0};
        tile.SetActive(true);
        engine::TweenScale(tile, engine::Vec3::One(), 0.1f);
        // As long as the growth itself, so one tile finishes before the next begins: five tiles
        // take about half a second.
        co_await engine::WaitForSeconds(0.1f);
    }
    _isShowAll = true;
    _showItemRoutine = {};
}

void BoxOpenCanvas::OnClose() {
    // Taken out first: a second close, or a callback that opens another chest, runs it once.
    Callback callback = std::move(_callback);
    // A moved-from callable need not be empty, so it is cleared explicitly.
    _callback = nullptr;
    // Hidden before the callback runs, since the callback may call Init, which shows the panel
    // again.
    if (_panel) _panel->SetActive(false);
    if (callback) callback();
}

}  // namespace game
