#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "Game.hpp"
#include "engine/Engine.hpp"
#include "engine/Localization.hpp"
#include "engine/Prefab.hpp"
#include "equipment/AbilitieManager.hpp"
#include "equipment/EquipmentPanel.hpp"
#include "equipment/Inventory.hpp"
#include "foundation/Saves.hpp"

namespace {

// The shipped bag screen over `items` items spread over the catalogue and the rarities, four of
// them worn.
struct Bag {
    explicit Bag(int items)
        : dir(std::filesystem::temp_directory_path() /
              ("rr-bench-bag-" + std::to_string(::getpid()))),
          engine(Config(dir)),
          scope(engine) {
        engine.log.echoToStderr = false;
        game::ConfigureEngine(engine);
        engine.scenes.CreateScene("Bench");
        auto& table = engine.Module<engine::Localization>();
        table.LoadTable("Localization");
        table.SetLanguage("English");
        engine.CreateObject("AbilitieManager").AddComponent<game::AbilitieManager>();
        game::Saves& saves = game::Saves::Get();
        {
            auto batch = saves.Batch();
            game::Inventory inventory(saves);
            for (int i = 0; i < items; ++i)
                inventory.Add(i % 24, game::RarityEquipment(i / 24 % 5));
            // Entries 0..3 are one of each type, in slot order.
            for (int slot = 0; slot < 4; ++slot)
                saves.AddString(game::Inventory::SlotKey(slot), game::Inventory::UniqueId(slot, 0));
        }
        engine::Prefab::Instantiate(engine, "templates/EquipmentScreen");
        engine.Frame(1.0f / 60);
        panel = game::EquipmentPanel::Get();
    }
    ~Bag() { std::filesystem::remove_all(dir); }
    static engine::EngineConfig Config(const std::filesystem::path& dir) {
        std::filesystem::remove_all(dir);
        engine::EngineConfig config;
        config.contentDir = RR_TEST_CONTENT_DIR;
        config.dataDir = dir;
        return config;
    }
    std::filesystem::path dir;
    engine::Engine engine;
    engine::Engine::Scope scope;
    game::EquipmentPanel* panel = nullptr;
};

// Opening the bag: every tile destroyed and built again from the store, the worn ones put into
// their slots, the bonuses computed, the list sorted; then the frame that lays it out and lets
// the old tiles go.
void BM_BagOpen(benchmark::State& state) {
    Bag bag(int(state.range(0)));
    for (auto _ : state) {
        bag.panel->OnOpen();
        bag.engine.Frame(1.0f / 60);
    }
    state.counters["tiles"] = double(bag.panel->GetEquipmentItems().size());
}
BENCHMARK(BM_BagOpen)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// One tap on each filter button in turn (all, arm_1, arm_2, hat, body), each a filter and a sort
// of the whole list, with the frame that lays the bag out again.
void BM_BagFilterAndSort(benchmark::State& state) {
    Bag bag(int(state.range(0)));
    bag.panel->OnOpen();
    int index = -1;
    for (auto _ : state) {
        bag.panel->Sorting(index);
        bag.engine.Frame(1.0f / 60);
        index = index == 3 ? -1 : index + 1;
    }
}
BENCHMARK(BM_BagFilterAndSort)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
