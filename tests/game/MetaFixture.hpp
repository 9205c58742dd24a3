#pragma once

#include <string>
#include <vector>

#include "BuildingsFixture.hpp"
#include "PrefsOnDisk.hpp"
#include "engine/Localization.hpp"
#include "engine/ui/Ui.hpp"
#include "foundation/Currency.hpp"
#include "foundation/Saves.hpp"

// The level's wallets and sites beside a screen built from its shipped template, with the
// template's fields overridden as a level would.
class MetaFixture : public BuildingsFixture {
  protected:
    void SetUp() override {
        BuildingsFixture::SetUp();
        Texts();
        MakeWallets();
    }
    void Texts() {
        engine->Module<engine::Localization>().LoadTable("Localization");
        engine->Module<engine::Localization>().SetLanguage("English");
    }
    // The game stops and starts again on the same data folder.
    void Reboot() {
        Restart();
        Texts();
        MakeWallets();
    }
    // The battlefield brings its gold; gems come here.
    void MakeWallets() {
        gold = field.gold;
        gems = engine->CreateObject("Gem").AddComponent<game::GemCurrency>();
    }
    // A barrack with this reward, stored open (or closed) before it starts.
    game::Barrack* Site(int id, int reward, bool open = true) {
        saves().AddBool("barrack_" + std::to_string(id) + "_open", open);
        return MakeBarrack({float(id) * 3, -5, 0}, {{"_reward", reward}}, id);
    }
    template <class T>
    T* Screen(const std::string& templ, const std::string& root, engine::Json fields) {
        engine::GameObject& made = FromTemplate(templ, root, {}, std::move(fields));
        lastRoot = &made;
        return made.GetComponentInChildren<T>(true);
    }
    std::string TextOf(const std::string& path) {
        engine::GameObject* g = engine->Find(path);
        return g && g->GetComponent<engine::Text>() ? g->GetComponent<engine::Text>()->text
                                                    : "<none>";
    }
    bool Shown(const std::string& path) {
        engine::GameObject* g = engine->Find(path);
        return g && g->activeInHierarchy();
    }
    void Click(const std::string& path) {
        engine::GameObject* g = engine->Find(path);
        ASSERT_NE(g, nullptr) << path;
        ASSERT_NE(g->GetComponent<engine::Button>(), nullptr) << path;
        g->GetComponent<engine::Button>()->onClick.Raise();
    }
    std::unique_ptr<engine::PlayerPrefs> OnDisk() { return OpenCopyAsOnDisk(dataDir / "prefs.db"); }
    static engine::WallTime At(std::string_view iso) { return *engine::ParseIso8601(iso); }

    // The screen made last, so a case can remove it before the next.
    void DropScreen() {
        if (lastRoot) engine->DestroyImmediate(lastRoot);
        lastRoot = nullptr;
    }

    engine::GameObject* lastRoot = nullptr;
    game::GoldCurrency* gold = nullptr;
    game::GemCurrency* gems = nullptr;
};
