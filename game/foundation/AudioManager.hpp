#pragma once

#include <vector>

#include "engine/Component.hpp"
#include "engine/audio/AudioSource.hpp"

namespace game {

// Every sound of the game: one music track per level, faded in at the start and down on
// victory, and the one-shot effects. The first manager becomes the instance and survives scene
// loads; a later copy removes itself without playing anything.
class AudioManager : public engine::Component {
  public:
    RR_COMPONENT(AudioManager)
    static AudioManager* Get();

    void PlayBackgroundMusic();
    void DisableBackgroundMusic();
    engine::AudioSource* CurrentBackgroundMusic() const { return _currentBackgroundMusic.Get(); }
    bool IsFading() const;

    void PlayClickButton();
    void PlayClickDailyRewards();
    void PlayClickSettings();
    void PlayOpenShopButton();
    void PlayOpenBagButton();
    void PlayOpenBattleButton();
    void PlayOpenUpgradeButton();
    void PlayGetCoint();
    void PlayGetGem();
    void PlayDecrementGem();
    void PlayGetReward();
    void PlayOpenPoopUp();
    void PlayVictory();
    void PlayOpenChest();
    void PlayMergeEquipment();
    void PlayBuildBarrack();
    void PlayOpenBarrack();
    void PlayBuildStart();
    void PlaySpawnUnit();
    void PlayMeleeAttack();
    void PlayRangeAttack();
    void PlayRangeHit();
    void PlayDeath();

    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    using Source = engine::Handle<engine::AudioSource>;
    static void Play(const Source& source);
    void PlayPitched(const Source& source);
    void PlayRandom(const std::vector<Source>& sources);
    // A new fade stops the one still running: two fades would hold each other forever.
    void StartFade(bool up);
    engine::Routine Fade(bool up);

    std::vector<Source> _backgroundMusics;
    Source _click, _dailyRewards, _settings, _openChest, _victory, _openShop, _openUpgrades,
        _openBag, _openBattle, _buildBarrack, _openBarrack, _getCoin, _getGem, _getReward,
        _openPoopup, _mergeEquipment, _decrementGem, _spawnUnit, _buildStart;
    std::vector<Source> _meleeAttack, _rangeAttack, _rangeHit, _death;
    Source _currentBackgroundMusic;
    engine::RoutineHandle _fadeRoutine;
    bool _isDuplicate = false;
};

}  // namespace game
