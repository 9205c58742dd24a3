/*
 * Prepares a save, opens the equipment screen over it and gives tests short ways to reach tiles,
 * labels and bonus totals. SetUp creates the bonus manager, Store and Wear write to Saves, and
 * Open builds the wallet and the screen. Tile, Find, Part and Label work through pointers that
 * Open fills, so they may be called only after it.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "GameFixture.hpp"
#include "engine/Localization.hpp"
#include "engine/Prefab.hpp"
#include "equipment/AbilitieManager.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/Currency.hpp"
#include "foundation/Saves.hpp"

// The shipped equipment screen in a test scene, with the bonuses and a gem wallet beside it.
// Items are stored first (`Store`), then `Open` builds the screen over them.
class BagFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->log.echoToStderr = false;
        auto& table = engine->Module<engine::Localization>();
        table.LoadTable("Localization");
        // Tests compare visible labels such as "Level 2/10", so the language has to be fixed.
        table.SetLanguage("English");
        bonuses = engine->CreateObject("AbilitieManager").AddComponent<game::AbilitieManager>();
    }
    game::Saves& saves() { return game::Saves::Get(); }
    // One item of catalogue entry `id`; returns its unique id.
    std::string Store(int id, game::RarityEquipment rarity, int level = 0) {
        const std::string uid = game::Inventory(saves()).Add(id, rarity);
        // Stored levels count from 0, and a level of 0 is left unwritten because a missing key
        // reads as 0.
        if (level) saves().AddInt(game::Inventory::LevelKey(uid), level);
        return uid;
    }
    // Writes the slot straight into the save and does not tell an open panel, so it belongs before
    // Open.
    void Wear(int slot, const std::string& uid) {
        saves().AddString(game::Inventory::SlotKey(slot), uid);
    }
    game::EquipmentPanel& Open(int64_t gems = 0) {
        saves().AddLong("gem", gems);
        wallet = engine->CreateObject("Gem").AddComponent<game::GemCurrency>();
        screen = &engine::Prefab::Instantiate(*engine, "templates/EquipmentScreen");
        Frames(1);
        panel = screen->GetComponent<game::EquipmentPanel>();
        return *panel;
    }
    game::EquipmentItem* Tile(const std::string& uid) { return panel->FindItem(uid); }
    engine::GameObject* Find(const std::string& path) { return screen->FindChild(path); }
    template <class T>
    T* Part(const std::string& path) {
        engine::GameObject* g = Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    std::string Label(const std::string& path) {
        auto* t = Part<engine::Text>(path);
        // A wrong path gives a readable mismatch in the test instead of a null access.
        return t ? t->text : "<missing>";
    }
    // The order must match Totals::expected, since the two lists are compared index by index.
    std::vector<float> Percentages() const {
        return {bonuses->GetGlobalRewardPrecent(), bonuses->GetCritChancePrecent(),
                bonuses->GetCritDamagePrecent(),   bonuses->GetDamagePrecent(),
                bonuses->GetHealthPrecent(),       bonuses->GetSpeedPrecent(),
                bonuses->GetSuperUnitPrecent(),    bonuses->GetTimeSpawnPrecent()};
    }

    game::AbilitieManager* bonuses = nullptr;
    game::GemCurrency* wallet = nullptr;
    engine::GameObject* screen = nullptr;
    game::EquipmentPanel* panel = nullptr;
};
