/*
 * Closes the building panels of a level, either on a tap or when BuildingPanel::CloseAll asks. It
 * works through lists of barracks and towers, which Start fills from the scene if they came empty.
 */
#include "buildings/ClickPanel.hpp"

#include "buildings/Barrack.hpp"
#include "buildings/OpenBuildingPanel.hpp"
#include "buildings/Tower.hpp"
#include "buildings/UpgradeBuildingPanel.hpp"
#include "engine/Engine.hpp"

namespace game {

void ClickPanel::Serialize(engine::Archive& a) {
    a("_barracks", _barracks);
    a("_towers", _towers);
    a("_isTry", _isTry);
}

void ClickPanel::Start() {
    engine::Scene* scene = gameObject().scene();
    if (!scene) return;
    // Both answers are taken before the walk. Testing empty() inside it would stop the listing
    // after the first barrack or tower.
    const bool listBarracks = _barracks.empty(), listTowers = _towers.empty();
    scene->ForEach([&](engine::GameObject& g) {
        if (listBarracks)
            if (auto* b = g.GetComponent<Barrack>()) _barracks.emplace_back(b);
        if (listTowers)
            if (auto* t = g.GetComponent<Tower>()) _towers.emplace_back(t);
    });
}

void ClickPanel::OnPointerDown(const engine::PointerEvent&) {
    // The flag holds back taps only; a direct call to SendDownedEvent closes the panels
    // regardless.
    if (_isTry) SendDownedEvent();
}

void ClickPanel::SendDownedEvent() {
    for (const auto& h : _barracks) {
        Barrack* b = h.Get();
        if (!b) continue;
        // OpenBuildingPanel::Close clears the mark only on the building it holds, so the mark is
        // cleared here for each barrack in the list.
        b->SetIsOpenPanel(false);
        if (auto* p = b->OpenPanel()) p->Close();
        if (auto* p = b->UpgradePanel()) p->Close();
    }
    for (const auto& h : _towers) {
        Tower* t = h.Get();
        if (!t) continue;
        t->SetIsOpenPanel(false);
        if (auto* p = t->UpgradePanel()) p->Close();
        if (auto* p = t->OpenPanel()) p->Close();
    }
}

}  // namespace game
