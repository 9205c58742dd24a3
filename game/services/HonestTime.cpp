/*
 * Gives out a time that does not step back, by comparing the wall clock with a stored mark. Now
 * does the work: it loads the mark on first use, moves it by whichever clock applies and stores it
 * once enough progress has gathered. Stamp and SecondsSince take the time only from Now, so the
 * moments written and the ages measured rest on the same mark.
 */
#include "services/HonestTime.hpp"

#include <cmath>
#include <memory>

#include "engine/Engine.hpp"
#include "engine/PlayerPrefs.hpp"
#include "foundation/Saves.hpp"

namespace game {

namespace {

struct HonestTimeHolder {
    std::unique_ptr<HonestTime> time;
};

// Progress not yet stored is written at least this often.
constexpr std::chrono::seconds kPersistEvery{60};

}  // namespace

HonestTime::HonestTime(WallSource wall, MonotonicSource monotonic, engine::PlayerPrefs& prefs)
    : _wall(std::move(wall)), _monotonic(std::move(monotonic)), _prefs(prefs) {}

HonestTime& HonestTime::Of(engine::Engine& e) {
    auto& holder = e.LazyInstance<HonestTimeHolder>();
    if (!holder.time) {
        engine::Engine* engine = &e;
        holder.time = std::make_unique<HonestTime>(
            [engine] { return engine->wallClock().Now(); },
            [engine] { return engine->time.realtimeSinceStartup; }, e.prefs());
    }
    return *holder.time;
}

std::optional<engine::WallTime> HonestTime::Read(engine::PlayerPrefs& prefs, std::string_view key) {
    const std::string text = Saves(prefs).GetString(key);
    if (text.empty()) return std::nullopt;
    return engine::ParseIso8601(text);
}

// The monotonic reading is taken afresh, because one from an earlier run means nothing in this
// one.
void HonestTime::Load(double monotonic) {
    _loaded = true;
    _mark = Read(_prefs, MarkKey);
    _stored = _mark;
    _monotonicAtMark = monotonic;
}

engine::WallTime HonestTime::Now() {
    const engine::WallTime wall = _wall();
    const double monotonic = _monotonic();
    if (!_loaded) Load(monotonic);
    if (!_mark || wall >= *_mark) {
        _behind = false;
        _mark = wall;
        _monotonicAtMark = monotonic;
    } else {
        _behind = true;
        // Whole seconds only; the fraction stays counted from the old reading.
        const double elapsed = std::floor(std::max(0.0, monotonic - _monotonicAtMark));
        const auto moved = engine::MoveWithinIsoRange(*_mark, (long long)elapsed);
        if (moved) _mark = *moved;
        // With the mark 12:00:00 at reading 100.0 and a reading of 102.7 now, the mark becomes
        // 12:00:02 and the reading 102.0, so the 0.7 s counts next time.
        _monotonicAtMark += elapsed;
    }
    if (!_stored || *_mark - *_stored >= kPersistEvery) Persist();
    return *_mark;
}

void HonestTime::Persist() {
    // Before the first reading there is no mark in memory, and returning here leaves the stored
    // one intact.
    if (!_mark) return;
    Saves(_prefs).AddString(MarkKey, engine::FormatIso8601(*_mark));
    _stored = _mark;
}

void HonestTime::Stamp(std::string_view key) {
    const engine::WallTime now = Now();
    Saves saves(_prefs);
    // One batch keeps the stamp from being stored without a mark that is at least as late.
    auto batch = saves.Batch();
    saves.AddString(key, engine::FormatIso8601(now));
    Persist();
}

std::optional<double> HonestTime::SecondsSince(std::string_view key) {
    const auto then = Read(_prefs, key);
    if (!then) return std::nullopt;
    const auto seconds = (Now() - *then).count();
    return double(std::max<int64_t>(0, seconds));
}

}  // namespace game
