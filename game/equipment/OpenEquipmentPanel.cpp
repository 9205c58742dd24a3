/*
 * Announces the equipment that unlocks at the current level, once per level. Start reads the level
 * and its saved flag: if the flag is set it only raises Closed, otherwise it sets the flag and
 * schedules CreateItems. That call builds one tile per matching catalogue entry, sorts them by
 * rarity and pops the panel in. OnClose undoes the camera change and raises Closed, so a listener
 * gets the event on both paths.
 */
#include "equipment/OpenEquipmentPanel.hpp"

#include <algorithm>
#include <limits>

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "equipment/Equipment.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/Saves.hpp"

namespace game {

// Level 3 gives "first_open_level_3". The key is stored in saves, so changing its form would make
// panels already seen appear again.
std::string OpenEquipmentPanel::ShownKey(int level) {
    return "first_open_level_" + std::to_string(level);
}

void OpenEquipmentPanel::Serialize(engine::Archive& a) {
    a("_panel", _panel);
    a("_animationWindow", _animationWindow);
    a("_container", _container);
    a("_closeButton", _closeButton);
    a("_openEquipmentItem", _openEquipmentItem);
    if (a.Loading() && !_openEquipmentItem.empty())
        a.CheckLater(_openEquipmentItem, "_openEquipmentItem");
    a.State("_level", _level);
}

void OpenEquipmentPanel::Awake() {
    if (_closeButton) _closeButton->onClick.Connect(*this, [this] { OnClose(); });
}

void OpenEquipmentPanel::Start() {
    Saves& saves = Saves::Get();
    _level = saves.GetInt("current_level");
    if (saves.GetBool(ShownKey(_level))) {
        Closed.Raise();
        return;
    }
    // Marked before the tiles exist, so a level left during the delay still counts as shown.
    saves.AddBool(ShownKey(_level), true);
    Invoke("CreateItems", 1, [this] { CreateItems(); });
}

engine::GameObject* OpenEquipmentPanel::CloseButton() const {
    return _closeButton ? &_closeButton->gameObject() : nullptr;
}

// Read from the container's children rather than from _openEquipmentItems, because sorting moves
// the objects but leaves that list in creation order.
std::vector<OpenEquipmentItem*> OpenEquipmentPanel::Items() const {
    std::vector<OpenEquipmentItem*> out;
    if (!_container) return out;
    for (const auto& child : _container->children())
        if (auto* item = child->GetComponent<OpenEquipmentItem>()) out.push_back(item);
    return out;
}

void OpenEquipmentPanel::CreateItems() {
    if (auto* audio = AudioManager::Get()) audio->PlayOpenPoopUp();
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(false);
    const auto& entries = EquipmentCatalogue::Load(engine()).Entries();
    for (const EquipmentData& e : entries) {
        if (e.OpenLevel != _level) continue;
        // Without a template no tile can be made, but the panel still opens and can be closed.
        if (_openEquipmentItem.empty()) break;
        engine::GameObject& tile =
            engine::Prefab::Instantiate(engine(), _openEquipmentItem, _container.Get());
        auto* item = tile.GetComponent<OpenEquipmentItem>();
        if (!item) {
            engine::Debug::LogError("OpenEquipmentPanel: " + _openEquipmentItem +
                                    " has no OpenEquipmentItem");
            // The template is the same for each entry, so one failure ends the loop; the useless
            // instance is removed first.
            engine().Destroy(&tile);
            break;
        }
        item->UpdateView(e.Rarity, e.Icon);
        _openEquipmentItems.emplace_back(item);
    }
    SortingToRare();
    if (_panel) _panel->SetActive(true);
    if (_animationWindow) _animationWindow->Scale();
}

void OpenEquipmentPanel::SortingToRare() {
    std::vector<OpenEquipmentItem*> tiles;
    for (const auto& h : _openEquipmentItems)
        if (h) tiles.push_back(h.Get());
    // Ascending and stable, then walked backwards below. With A common, B rare and C common in the
    // catalogue, the sort gives A, C, B and the layout B, C, A.
    std::stable_sort(tiles.begin(), tiles.end(), [](OpenEquipmentItem* a, OpenEquipmentItem* b) {
        return a->GetRarity() < b->GetRarity();
    });
    // Laid out from the end: the rarest first, equal rarities in catalogue order reversed.
    for (auto it = tiles.rbegin(); it != tiles.rend(); ++it)
        (*it)->gameObject().SetParent(_container.Get(), false, std::numeric_limits<int>::max());
}

void OpenEquipmentPanel::OnClose() {
    // Pairs with SetIsTry(false) in CreateItems.
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(true);
    if (auto* audio = AudioManager::Get()) audio->PlayClickButton();
    if (_panel) _panel->SetActive(false);
    // Raised last, so listeners already find IsOpen() false.
    Closed.Raise();
}

}  // namespace game
