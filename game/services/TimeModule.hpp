#pragma once

#include <cstdint>
#include <string>

#include "engine/Engine.hpp"

namespace game {

// The one-second ticker of the whole run (it survives scene loads), the duration format and the
// stamp of the moment the game was last left. Ticks count game time: they stop while the time
// scale is 0.
class TimeModule : public engine::Component {
  public:
    RR_COMPONENT(TimeModule)
    static constexpr const char* OfflineDataTimeKey = "offline_data_time";

    // Raised every second of game time with the running count; the first raise carries 1.
    engine::Event<int> Ticked;

    // The registered instance, or null.
    static TimeModule* Get();

    int GetTickTime() const { return _tickValue; }
    // Time between the last stamp and this start, in ticks of 100 ns.
    int64_t GetOfflineTime() const { return _offlineTime; }
    double TimeInOffline() const { return _timeInOffline; }
    void SetTimeInOffline(double seconds) { _timeInOffline = seconds; }

    // "1 day 1 hour 1 min 1 sec " with the localized unit words; zero units are left out, so 0
    // seconds give the empty text.
    static std::string FormatTime(long time);

    // Stamps the current honest moment (HonestTime) under "offline_data_time", as ISO-8601 UTC
    // text; also at focus loss.
    void SaveDataTime();
    // A missing or unreadable stamp measures nothing.
    void LoadDataTime();

    void Serialize(engine::Archive& a) override;

    // Authored: least minutes away that count as offline.
    int _minimumOfflineTime = 0;

  protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

  private:
    engine::Routine Ticker();

    int _tickValue = 0;
    int64_t _offlineTime = 0;
    double _timeInOffline = 0;
    bool _started = false;
};

}  // namespace game
