/*
 * Plays the music and sound effects from one shared instance. Awake claims the instance slot or
 * marks the object as a duplicate; Start then makes the winner persistent and begins the music.
 * Music goes through a single fade routine that moves the current track's volume in small steps.
 * Effects go through three helpers: plain, with a random pitch, or a random pick from a list that
 * is also pitched.
 */
#include "foundation/AudioManager.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "foundation/Saves.hpp"

namespace game {

// The slot can be empty, so callers check the result before using it.
AudioManager* AudioManager::Get() {
    return engine::Engine::Current().InstanceSlot<AudioManager>().Get();
}

void AudioManager::Serialize(engine::Archive& a) {
    a("_backgroundMusics", _backgroundMusics);
    a("_click", _click);
    a("_dailyRewards", _dailyRewards);
    a("_settings", _settings);
    a("_openChest", _openChest);
    a("_victory", _victory);
    a("_openShop", _openShop);
    a("_openUpgrades", _openUpgrades);
    a("_openBag", _openBag);
    a("_openBattle", _openBattle);
    a("_buildBarrack", _buildBarrack);
    a("_openBarrack", _openBarrack);
    a("_getCoin", _getCoin);
    a("_getGem", _getGem);
    a("_getReward", _getReward);
    a("_openPoopup", _openPoopup);
    a("_mergeEquipment", _mergeEquipment);
    a("_decrementGem", _decrementGem);
    a("_spawnUnit", _spawnUnit);
    a("_buildStart", _buildStart);
    a("_meleeAttack", _meleeAttack);
    a("_rangeAttack", _rangeAttack);
    a("_rangeHit", _rangeHit);
    a("_death", _death);
    // Written but not read back: PlayBackgroundMusic chooses the track from the saved level.
    if (!a.Loading()) a("_currentBackgroundMusic", _currentBackgroundMusic);
}

void AudioManager::Awake() {
    if (!engine::TakeSlotIfEmpty(this)) {
        // Tells Start to skip its work if it still runs on the object being destroyed.
        _isDuplicate = true;
        engine().Destroy(&gameObject());
    }
}

// Detached here rather than at creation: the scene may still be waking the tree it sits in.
void AudioManager::Start() {
    if (_isDuplicate) return;
    // Moved to the root first, so that the manager persists by itself and not with the parent it
    // was placed under.
    gameObject().SetParent(nullptr, true);
    engine().DontDestroyOnLoad(gameObject());
    PlayBackgroundMusic();
}

void AudioManager::PlayBackgroundMusic() {
    if (_backgroundMusics.empty()) return;
    int level = Saves::Get().GetInt("current_level");
    // Levels past the list replay the last track.
    if (level < 0) level = 0;
    // With three tracks, level 7 is brought down to index 2. The early return above keeps this
    // from giving -1 for an empty list.
    if (size_t(level) >= _backgroundMusics.size()) level = int(_backgroundMusics.size()) - 1;
    for (size_t i = 0; i < _backgroundMusics.size(); ++i) {
        auto* track = _backgroundMusics[i].Get();
        if (!track) continue;
        if (int(i) == level) {
            track->gameObject().SetActive(true);
            // Silent at first, so the fade below rises from 0.
            track->volume = 0;
        } else {
            track->gameObject().SetActive(false);
        }
    }
    // Must be set before StartFade, as the fade acts on this track. An empty entry makes the fade
    // end at once.
    _currentBackgroundMusic = _backgroundMusics[size_t(level)];
    StartFade(true);
}

// Lowers the music to 0.2 instead of stopping it; a track already at or below that level is left
// alone.
void AudioManager::DisableBackgroundMusic() {
    StartFade(false);
}

bool AudioManager::IsFading() const {
    return IsRunning(_fadeRoutine);
}

void AudioManager::StartFade(bool up) {
    // A rising and a falling fade would add and subtract the same step each frame, so the old one
    // has to stop first.
    if (_fadeRoutine) StopCoroutine(_fadeRoutine);
    _fadeRoutine = StartCoroutine(Fade(up));
}

// Counted in steps of 1/200 so the rise from 0 takes 200 frames and the fall from 1 to 0.2 takes
// 160, without float drift adding a step.
engine::Routine AudioManager::Fade(bool up) {
    // kLow is 40 of 200 steps, which is the volume 0.2.
    constexpr int kSteps = 200, kLow = 40;
    while (true) {
        // Whichever track is current at this step.
        engine::AudioSource* track = _currentBackgroundMusic.Get();
        if (!track) break;
        // Rounded, not truncated: volume times 200 can land just under a whole number, and
        // truncating would lose a step. The position is read back from the track, so a new fade
        // continues from the present volume.
        int n = int(std::lround(track->volume * kSteps));
        if (up ? n >= kSteps : n <= kLow) break;
        n += up ? 1 : -1;
        track->volume = float(n) / kSteps;
        co_await engine::WaitForEndOfFrame();
    }
    // Cleared at the end, so StartFade doesn't try to stop a finished routine.
    _fadeRoutine = {};
}

void AudioManager::Play(const Source& source) {
    // An unassigned source or one that is disabled or on an inactive object is skipped silently.
    if (auto* s = source.Get(); s && s->isActiveAndEnabled()) s->Play();
}

void AudioManager::PlayPitched(const Source& source) {
    auto* s = source.Get();
    if (!s) return;
    // A change of up to a tenth either way keeps repeated effects from sounding identical. The
    // pitch stays on the source until the next call sets it anew.
    s->pitch = engine().random.Range(0.9f, 1.1f);
    Play(source);
}

void AudioManager::PlayRandom(const std::vector<Source>& sources) {
    if (sources.empty()) return;
    // The result is used directly as an index, so this relies on the integer Range leaving out its
    // upper bound.
    const int i = engine().random.Range(0, int(sources.size()));
    PlayPitched(sources[size_t(i)]);
}

void AudioManager::PlayClickButton() {
    Play(_click);
}
void AudioManager::PlayClickDailyRewards() {
    Play(_dailyRewards);
}
void AudioManager::PlayClickSettings() {
    Play(_settings);
}
void AudioManager::PlayOpenShopButton() {
    Play(_openShop);
}
void AudioManager::PlayOpenBagButton() {
    Play(_openBag);
}
void AudioManager::PlayOpenBattleButton() {
    Play(_openBattle);
}
void AudioManager::PlayOpenUpgradeButton() {
    Play(_openUpgrades);
}
// Uses the pitched helper, unlike the other single-source effects, which play unchanged.
void AudioManager::PlayGetCoint() {
    PlayPitched(_getCoin);
}
void AudioManager::PlayGetGem() {
    Play(_getGem);
}
void AudioManager::PlayDecrementGem() {
    Play(_decrementGem);
}
void AudioManager::PlayGetReward() {
    Play(_getReward);
}
void AudioManager::PlayOpenPoopUp() {
    Play(_openPoopup);
}
void AudioManager::PlayVictory() {
    Play(_victory);
}
void AudioManager::PlayOpenChest() {
    Play(_openChest);
}
void AudioManager::PlayMergeEquipment() {
    Play(_mergeEquipment);
}
void AudioManager::PlayBuildBarrack() {
    Play(_buildBarrack);
}
void AudioManager::PlayOpenBarrack() {
    Play(_openBarrack);
}
void AudioManager::PlayBuildStart() {
    Play(_buildStart);
}
void AudioManager::PlaySpawnUnit() {
    Play(_spawnUnit);
}
// The combat sounds from here on choose among several clips at random; an empty list plays
// nothing.
void AudioManager::PlayMeleeAttack() {
    PlayRandom(_meleeAttack);
}
void AudioManager::PlayRangeAttack() {
    PlayRandom(_rangeAttack);
}
void AudioManager::PlayRangeHit() {
    PlayRandom(_rangeHit);
}
void AudioManager::PlayDeath() {
    PlayRandom(_death);
}

}  // namespace game
