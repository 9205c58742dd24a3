/*
 * Counts seconds of game time for its listeners and measures how long the game was away. Awake
 * starts the ticker and reads the last stamp once, before this component's own leave callbacks
 * write a new one. Those callbacks all go through SaveDataTime, so the latest of them sets the
 * moment the next start measures from.
 */
#include "services/TimeModule.hpp"

#include <chrono>

#include "engine/Localization.hpp"
#include "foundation/Saves.hpp"
#include "services/HonestTime.hpp"

namespace game {

TimeModule* TimeModule::Get() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->InstanceSlot<TimeModule>().Get() : nullptr;
}

void TimeModule::Awake() {
    if (engine::TakeSlotIfEmpty(this)) {
        gameObject().SetParent(nullptr);
        engine().DontDestroyOnLoad(gameObject());
    }
    // A later copy is not registered but ticks and stamps on its own.
    if (!_started) {
        // Set before the ticker starts, so another Awake on this object cannot run a second ticker
        // or measure the absence again.
        _started = true;
        StartCoroutine(Ticker());
        LoadDataTime();
    }
}

engine::Routine TimeModule::Ticker() {
    for (;;) {
        co_await engine::WaitForSeconds(1);
        ++_tickValue;
        Ticked.Raise(_tickValue);
    }
}

// With a minimum of 5 minutes, 420 seconds away give `_offlineTime` 4200000000 and
// `_timeInOffline` 120, as the minimum is taken off. After 299 seconds only `_offlineTime` is set.
void TimeModule::LoadDataTime() {
    const auto then = HonestTime::Read(engine().prefs(), OfflineDataTimeKey);
    if (!then) return;
    // Never negative: the honest clock does not run back past what it gave out.
    const auto away = std::max(HonestTime::Of(engine()).Now() - *then, std::chrono::seconds(0));
    _offlineTime =
        std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(away)
            .count();
    const int64_t seconds = away.count();
    if (seconds >= int64_t(_minimumOfflineTime) * 60)
        _timeInOffline = double(seconds - int64_t(_minimumOfflineTime) * 60);
}

void TimeModule::SaveDataTime() {
    HonestTime::Of(engine()).Stamp(OfflineDataTimeKey);
}

void TimeModule::OnDestroy() {
    SaveDataTime();
}

// The flag is ignored: resuming stamps as well as pausing.
void TimeModule::OnApplicationPause(bool) {
    SaveDataTime();
}

void TimeModule::OnApplicationFocus(bool focused) {
    // A phone may kill a backgrounded app without a quit.
    if (!focused) SaveDataTime();
}

void TimeModule::OnApplicationQuit() {
    SaveDataTime();
}

// Splits by remainders: 3725 gives 1 hour, 2 min and 5 sec, with no day part. Without a current
// engine the keys themselves serve as the unit words.
std::string TimeModule::FormatTime(long time) {
    if (time <= 0) return {};
    const long days = time / 86400;
    long rest = time % 86400;
    const long hours = rest / 3600;
    rest %= 3600;
    const long minutes = rest / 60;
    const long seconds = rest % 60;
    engine::Engine* e = engine::Engine::TryCurrent();
    auto word = [e](const char* key) {
        return e ? e->Module<engine::Localization>().Get(key) : std::string(key);
    };
    std::string out;
    auto part = [&](long value, const char* key) {
        if (value != 0) out += std::to_string(value) + " " + word(key) + " ";
    };
    part(days, "day");
    part(hours, "hour");
    part(minutes, "min");
    part(seconds, "sec");
    return out;
}

void TimeModule::Serialize(engine::Archive& a) {
    a("_minimumOfflineTime", _minimumOfflineTime);
    // Loading takes only the authored minimum; the running values are written out but not read
    // back.
    if (a.Loading()) return;
    a("_tickValue", _tickValue);
    a("_timeInOffline", _timeInOffline);
}

}  // namespace game
