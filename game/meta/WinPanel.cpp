#include "meta/WinPanel.hpp"

#include "buildings/Barrack.hpp"
#include "buildings/ClickPanel.hpp"
#include "buildings/Tower.hpp"
#include "engine/Engine.hpp"
#include "engine/Tween.hpp"
#include "equipment/BoxOpenCanvas.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/AudioManager.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/Currency.hpp"
#include "foundation/LevelContext.hpp"
#include "foundation/LoaderCanvas.hpp"
#include "foundation/Saves.hpp"
#include "meta/DebugPanel.hpp"
#include "meta/UpgradePanel.hpp"
#include "services/AdsManager.hpp"

namespace game {

void WinPanel::Serialize(engine::Archive& a) {
    a("_barracks", _barracks);
    a("_towers", _towers);
    a("_boxOpenCanvas", _boxOpenCanvas);
    a("_animationWindow", _animationWindow);
    a("_freeBoxButton", _freeBoxButton);
    a("_adBoxButton", _adBoxButton);
    a("_defaultBox", _defaultBox);
    a("_adBox", _adBox);
    a("_indexLevel", _indexLevel);
    if (a.Loading() && _indexLevel < 0) a.Fail("_indexLevel", "must not be negative");
    a("_rewards", _rewards);
    a.State("_isBoxTaken", _isBoxTaken);
    a.State("_isLeaving", _isLeaving);
}

void WinPanel::Awake() {
    if (_freeBoxButton) _freeBoxButton->onClick.Connect(*this, [this] { GetBox(); });
    if (_adBoxButton) _adBoxButton->onClick.Connect(*this, [this] { GetAdBox(); });
}

void WinPanel::Start() {
    // The level's sites, unless the level names them: a site left out would keep its state into
    // the next level.
    if (_barracks.empty() && _towers.empty()) {
        for (const auto& root : gameObject().scene()->roots()) {
            for (Barrack* b : root->GetComponentsInChildren<Barrack>(true))
                _barracks.emplace_back(b);
            for (Tower* t : root->GetComponentsInChildren<Tower>(true)) _towers.emplace_back(t);
        }
    }
    // The debug panel's level choice leaves through the same door as a win.
    engine::Handle<WinPanel> self(this);
    DebugPanel::LevelChange(engine()) = [self](int index) {
        if (WinPanel* panel = self.Get()) panel->OnLoadNextLevel(index);
    };
}

engine::GameObject* WinPanel::FreeBoxButton() const {
    return _freeBoxButton ? &_freeBoxButton->gameObject() : nullptr;
}

engine::GameObject* WinPanel::AdBoxButton() const {
    return _adBoxButton ? &_adBoxButton->gameObject() : nullptr;
}

void WinPanel::OnEnable() {
    for (auto& r : _rewards) {
        if (!r) continue;
        r->SetActive(false);
        r->transform.localScale = {0, 0, 0};
    }
    if (auto* camera = CameraManager::Get()) camera->SetIsTry(false);
    // A building panel left open would show through the victory.
    if (LevelContext* level = LevelContext::Of(*this)) level->Piece<ClickPanel>().SendDownedEvent();
    if (_animationWindow) _animationWindow->Scale();
    if (auto* audio = AudioManager::Get()) {
        audio->DisableBackgroundMusic();
        audio->PlayVictory();
    }
    Invoke("EnableRewards", 1, [this] { EnableRewards(); });
}

void WinPanel::EnableRewards() {
    for (auto& r : _rewards) {
        if (!r) continue;
        r->SetActive(true);
        engine::TweenScale(*r, engine::Vec3::One(), 0.2f);
    }
}

void WinPanel::OpenChest(int count, int indexRarity, const std::string& picture) {
    // One chest per win: the level changes when it closes.
    if (_isBoxTaken || !_boxOpenCanvas) return;
    _isBoxTaken = true;
    if (auto* audio = AudioManager::Get()) audio->PlayClickButton();
    if (engine::Image* icon = _boxOpenCanvas->GetIconChest()) icon->sprite = picture;
    engine::Handle<WinPanel> self(this);
    _boxOpenCanvas->Init(
        count,
        [self] {
            if (WinPanel* panel = self.Get()) panel->OnLoadNextLevel(panel->_indexLevel);
        },
        indexRarity);
}

void WinPanel::GetBox() {
    OpenChest(1, 1, _defaultBox);
}

void WinPanel::GetAdBox() {
    if (_isBoxTaken) return;
    AdsManager* ads = AdsManager::Get();
    if (!ads) return;
    engine::Handle<WinPanel> self(this);
    ads->ShowRewarded(
        [self] {
            if (WinPanel* panel = self.Get()) panel->OpenChest(3, 4, panel->_adBox);
        },
        nullptr);
}

void WinPanel::OnLoadNextLevel(int indexLevel) {
    if (_isLeaving) return;
    engine::Engine& e = engine();
    if (!e.scenes.HasScene("Level_" + std::to_string(indexLevel))) {
        // The level would never boot again; playing this one once more is the safe way on.
        const int current = Saves::Get().GetInt("current_level");
        engine::Debug::LogError("WinPanel: there is no level " + std::to_string(indexLevel) +
                                "; level " + std::to_string(current) + " is played again");
        indexLevel = current;
    }
    _isLeaving = true;
    _loading = e.scenes.LoadSceneAsync("Level_" + std::to_string(indexLevel));
    if (_loading) _loading->allowSceneActivation = false;
    // The keys are cleared at the last moment before the new level activates, so nothing of this
    // level (a site the commander was still walking to, a late coin) writes after the clearing.
    engine::Handle<WinPanel> self(this);
    auto proceed = [self, indexLevel] {
        WinPanel* panel = self.Get();
        if (!panel) return;
        panel->LeaveLevel(indexLevel);
        if (auto* audio = AudioManager::Get()) audio->PlayBackgroundMusic();
        if (panel->_loading) panel->_loading->allowSceneActivation = true;
    };
    if (LoaderCanvas* curtain = LoaderCanvas::Get())
        curtain->Play(true, proceed);
    else
        proceed();
}

void WinPanel::RemoveSaveLevel() {
    Saves& saves = Saves::Get();
    auto batch = saves.Batch();
    for (auto& b : _barracks)
        if (b) b->RemoveSave();
    for (auto& t : _towers)
        if (t) t->RemoveSave();
    // Every global upgrade key the store holds, also of upgrades this level's list lacks.
    for (const std::string& key : UpgradePanel::StoredKeys(engine().prefs()))
        saves.AddBool(key, false);
    saves.AddLong("gold", 0);
    // The wallet keeps its balance in memory too; a coin that lands later starts from 0.
    if (auto* gold = GoldCurrency::Instance()) gold->SetValue(0);
}

void WinPanel::LeaveLevel(int indexLevel) {
    Saves& saves = Saves::Get();
    auto batch = saves.Batch();
    RemoveSaveLevel();
    saves.AddInt("current_level", indexLevel);
}

}  // namespace game
