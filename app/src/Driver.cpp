/*
 * Drives a running game by text commands, answering each with a JSON object. AnswerLine drops
 * blank and comment lines and hands the rest to Execute, which finds the first word in the command
 * table and runs its handler inside the engine's scope. The constructor fills that table, and
 * SetCommand lets other code extend it. Handlers that need game time to pass go through RunFrames,
 * which stops early on a quit, a failed level load or a frame that throws. The caller must check
 * the finished and frame-failed flags between lines, because an answer alone does not end the
 * session.
 */
#include "app/Driver.hpp"

#include <cfloat>
#include <climits>

#include "app/Options.hpp"
#include "app/StateHash.hpp"
#include "engine/Camera.hpp"
#include "engine/JsonText.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Prefab.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "kit/SdkHost.hpp"
#include "kit/analytics/AnalyticsService.hpp"
#include "services/AdsManager.hpp"

namespace app {

using engine::Json;

// Wall time is the system time plus an offset, so a clock that was moved keeps running at normal
// speed.
engine::WallTime DriverClock::Now() const {
    // The system clock goes on after a move to the very end of the range.
    return std::clamp(engine::SystemWallClock().Now() + offset_, engine::kEarliestWallTime,
                      engine::kLatestWallTime);
}

// Both ends of the range are allowed. A time outside it leaves the offset, and so the clock, as it
// was.
bool DriverClock::Set(engine::WallTime t) {
    if (t < engine::kEarliestWallTime || t > engine::kLatestWallTime) return false;
    offset_ = t - engine::SystemWallClock().Now();
    return true;
}

// Starts from the clamped Now(), so a step back from the end of the range counts from the limit
// and not from where the system clock has drifted past it. A refused step changes nothing.
bool DriverClock::Advance(long long seconds) {
    const auto to = engine::MoveWithinIsoRange(Now(), seconds);
    return to && Set(*to);
}

// The arguments without the command name: words[0] is the first argument, and rest is the line
// from that argument on. Commands that take a path or a name use rest, so one with spaces stays
// whole.
Driver::Args::Args(const Words& line) : rest(line.From(1)), line_(line) {
    for (size_t i = 1; i < line.size(); ++i) words.push_back(line[i]);
}

Json Driver::Ok() {
    return Json{{"ok", true}};
}
Json Driver::Error(const std::string& message) {
    return Json{{"ok", false}, {"error", message}};
}

namespace {

Json PrefJson(const engine::PrefEntry& e) {
    return Json{{"key", e.key}, {"kind", engine::PrefKindName(e.kind)}, {"value", e.value}};
}

// Searches depth first, a parent ahead of its children, and matches either the object's name or
// the type name of one of its components. An object that matches both ways is listed once. One
// waiting to be destroyed is left out, but its children are still searched. Inactive objects are
// listed too.
void CollectMatches(engine::GameObject& g, const std::string& name, Json& out) {
    bool match = g.name() == name;
    for (auto& c : g.components())
        if (name == c->TypeName()) match = true;
    if (match && !g.destroyPending()) out.push_back(g.Path());
    for (auto& child : g.children()) CollectMatches(*child, name, out);
}

}  // namespace

// Builds the answer to `get`. The keys text and value appear only when the object has a matching
// component, and a slider wins over a toggle for value.
Json Driver::Describe(engine::GameObject& g) const {
    Json out = Ok();
    out["path"] = g.Path();
    out["active"] = g.activeInHierarchy();
    out["activeSelf"] = g.activeSelf();
    const auto p = g.transform.Position();
    out["position"] = Json::array(
        {engine::ShortestDouble(p.x), engine::ShortestDouble(p.y), engine::ShortestDouble(p.z)});
    if (auto* t = g.GetComponent<engine::Text>()) out["text"] = t->text;
    if (auto* sl = g.GetComponent<engine::Slider>())
        out["value"] = engine::ShortestDouble(sl->value());
    else if (auto* tg = g.GetComponent<engine::Toggle>())
        out["value"] = tg->isOn();
    // Describers write into the same object. They may replace the keys set so far, but components
    // and children are assigned after them and would overwrite theirs.
    for (auto& d : describers_) d(g, out);
    Json comps = Json::object();
    for (auto& c : g.components()) {
        Json fields = engine::Prefab::SaveComponent(*c, nullptr);
        fields["enabled"] = c->enabled();
        // Keyed by type name, so of two components of one type the later one is shown.
        comps[c->TypeName()] = std::move(fields);
    }
    out["components"] = std::move(comps);
    Json children = Json::array();
    for (auto& c : g.children()) children.push_back(c->name());
    out["children"] = std::move(children);
    return out;
}

// The handlers capture this driver and the engine by reference. The driver must therefore stay
// where it was built, and the game must outlive it.
Driver::Driver(game::Game& game, std::shared_ptr<DriverClock> clock)
    : game_(game), clock_(std::move(clock)) {
    engine::Engine& e = game_.engine();
    SetCommand("advance", [this](const Args& a) {
        const auto s = a.words.size() == 1 ? ParseReal(a.words[0], 0, 1e6) : std::nullopt;
        if (!s) return Error("advance takes a number of seconds, 0 to 1000000");
        // Seconds become frames at 60 a second, rounded to the nearest: 0.02 s is 1.2 frames and
        // runs 1, while 0.005 s is 0.3 and runs none. The limit of 1000000 s gives 60000000
        // frames, the same limit that `frames` has.
        return Advance(int64_t(*s * 60 + 0.5));
    });
    SetCommand("frames", [this](const Args& a) {
        const auto n = a.words.size() == 1 ? ParseWhole(a.words[0], 0, 60'000'000) : std::nullopt;
        if (!n) return Error("frames takes a whole number of frames, 0 to 60000000");
        return Advance(*n);
    });
    SetCommand("scene", [&e](const Args&) {
        auto* s = e.scenes.activeScene();
        // With no active scene the answer is still ok, with an empty name.
        return Json{{"ok", true}, {"scene", s ? s->name() : ""}};
    });
    SetCommand("hash", [&e](const Args&) {
        return Json{{"ok", true}, {"hash", HashText(BattleStateHash(e))}};
    });
    SetCommand("get", [this, &e](const Args& a) {
        if (a.rest.empty()) return Error("get needs a path");
        engine::GameObject* g = e.Find(a.rest);
        if (!g) return Error("no object at \"" + a.rest + "\"");
        return Describe(*g);
    });
    SetCommand("find", [&e](const Args& a) {
        if (a.rest.empty()) return Error("find needs a name");
        // No match is not an error: the answer is ok with an empty list.
        Json paths = Json::array();
        for (auto* s : e.scenes.loadedScenes())
            for (auto& root : s->roots()) CollectMatches(*root, a.rest, paths);
        return Json{{"ok", true}, {"paths", paths}};
    });
    SetCommand("prefs", [&e](const Args&) {
        Json list = Json::array();
        for (const auto& entry : e.prefs().Keys()) list.push_back(PrefJson(entry));
        Json out{{"ok", true}, {"prefs", list}};
        // A store that could not open its file keeps this session's writes in memory only.
        if (!e.prefs().Persistent()) out["persistent"] = false;
        return out;
    });
    SetCommand("pref", [&e](const Args& a) {
        if (a.rest.empty()) return Error("pref needs a key");
        auto entry = e.prefs().Entry(a.rest);
        // A missing key is a valid answer, told apart by exists, so a script can test for a key
        // without handling an error.
        if (!entry) return Json{{"ok", true}, {"key", a.rest}, {"exists", false}};
        Json out = PrefJson(*entry);
        out["ok"] = true;
        out["exists"] = true;
        return out;
    });
    SetCommand("setpref", [&e](const Args& a) {
        if (a.words.size() < 3) return Error("setpref takes KEY int|float|string VALUE");
        const std::string& key = a.words[0];
        const std::string& kind = a.words[1];
        // The value is the rest of the line after the kind, spaces inside included.
        const std::string value = a.From(2);
        engine::PlayerPrefs& prefs = e.prefs();
        bool saved = false;
        if (kind == "int") {
            // The range is checked on the wide value first, so the cast to int below cannot change
            // it: 2147483648 is refused and does not wrap.
            const auto v = ParseWhole(value, INT32_MIN, INT32_MAX);
            if (!v) return Error("not a 32-bit integer: \"" + value + "\"");
            saved = prefs.SetInt(key, int(*v));
        } else if (kind == "float") {
            // Parsed as a double and held to the float range before the cast, because converting a
            // double beyond that range is undefined. 1e39 is refused here.
            const auto v = ParseReal(value, -FLT_MAX, FLT_MAX);
            if (!v) return Error("not a finite 32-bit float: \"" + value + "\"");
            saved = prefs.SetFloat(key, float(*v));
        } else if (kind == "string") {
            saved = prefs.SetString(key, value);
        } else {
            return Error("kind must be int, float or string");
        }
        // The three kinds share this check, so a write that the store turned down is never
        // answered with a plain ok.
        if (!saved) return Error("not saved: " + prefs.LastError());
        return Ok();
    });
    SetCommand("traffic", [&e](const Args&) {
        // Sends held back behind a burst would otherwise show up only a few frames later.
        if (morvask::AnalyticsService* analytics = morvask::AnalyticsService::Instance())
            analytics->Flush();
        Json lines = Json::array();
        std::size_t dropped = 0;
        for (const auto& line : morvask::SdkHost::Of(e).Traffic().Take(&dropped)) {
            // A line that is JSON is nested as JSON, and one that is not is passed on as a string,
            // so a single odd line does not fail the whole answer.
            try {
                lines.push_back(Json::parse(line));
            } catch (const Json::parse_error&) {
                lines.push_back(line);
            }
        }
        Json out{{"ok", true}, {"traffic", lines}};
        // The count appears only when lines were lost, so a missing key means none were.
        if (dropped) out["dropped"] = dropped;
        return out;
    });
    // Asks the ad facade as the debug panel does and waits, in game time, for its one answer.
    // `ad debug on|off` switches the facade's debug mode, as a tester's control bound to it does.
    SetCommand("ad", [this, &e](const Args& a) {
        const bool debug = a.words.size() == 2 && a.words[0] == "debug" &&
                           (a.words[1] == "on" || a.words[1] == "off");
        // Both forms take exactly two words, so the indexing below needs no further checks.
        if (!debug &&
            (a.words.size() != 2 || (a.words[0] != "rewarded" && a.words[0] != "interstitial")))
            return Error("ad rewarded|interstitial PLACEMENT, or ad debug on|off");
        auto* ads = game::AdsManager::Get();
        if (!ads) return Error("no ad manager in the loaded scenes");
        if (debug) {
            ads->SetIsDebug(a.words[1] == "on");
            return Json{{"ok", true}, {"debug", ads->IsDebug()}};
        }
        // The callbacks share ownership of this slot. An ad that answers after the wait has given
        // up then writes to memory that is still alive, not to a local that has gone.
        auto answer = std::make_shared<std::optional<Json>>();
        if (a.words[0] == "rewarded")
            ads->RequestRewarded(a.words[1], [answer](bool result) {
                *answer = Json{{"ok", true}, {"result", result}};
            });
        else
            ads->RequestInterstitial(a.words[1], [answer] {
                *answer = Json{{"ok", true}, {"result", true}};
            });
        // Runs single frames so that the wait ends on the very frame that brings the answer. An
        // answer given during the request itself runs no frame at all. The limit is 60 * 600 =
        // 36000 frames, and a quit ends the wait sooner.
        for (int64_t i = 0; i < 60 * 600 && !*answer && !e.quitRequested(); ++i) RunFrames(1);
        if (!*answer) return Error("the ad did not answer within 600 s of game time");
        (**answer)["time"] = engine::ShortestDouble(e.time.time);
        return **answer;
    });
    SetCommand("sdk", [&e](const Args& a) {
        auto& sdks = morvask::SdkHost::Of(e).Sdks();
        // A wrong number of words doubles as help: the error also lists the names that can be set.
        if (a.words.size() != 3) {
            Json names = Json::array();
            for (const auto& n : sdks.Names()) names.push_back(n);
            return Json{{"ok", false}, {"error", "sdk NAME SETTING VALUE"}, {"sdks", names}};
        }
        std::string error;
        if (!sdks.Set(a.words[0], a.words[1], a.words[2], error)) return Error(error);
        return Ok();
    });
    SetCommand("clock", [this](const Args& a) {
        // A bare `clock` changes nothing and falls through to the shared answer below, which the
        // two changing forms reach as well, so each of them reports the resulting time.
        if (a.words.empty()) {
        } else if (a.words[0] == "set" && a.words.size() == 2) {
            auto t = engine::ParseIso8601(a.words[1]);
            if (!t || !clock_->Set(*t))
                return Error("clock set takes a UTC time like 2026-12-23T09:36:45Z");
        } else if (a.words[0] == "advance" && a.words.size() == 2) {
            // The whole 64-bit range is let through here, because the clock's own Advance decides
            // whether the result stays within the years it can hold.
            const auto s = ParseWhole(a.words[1], LLONG_MIN, LLONG_MAX);
            if (!s) return Error("clock advance takes whole seconds");
            if (!clock_->Advance(*s))
                return Error(
                    "clock advance would leave the years 0000 to 9999, which the store "
                    "cannot read back; the clock stays at " +
                    engine::FormatIso8601(clock_->Now()));
        } else {
            return Error("clock, clock set ISO or clock advance SECONDS");
        }
        return Json{{"ok", true}, {"now", engine::FormatIso8601(clock_->Now())}};
    });
    SetCommand("pause", [&e](const Args&) {
        e.SetPause(true);
        return Ok();
    });
    SetCommand("resume", [&e](const Args&) {
        e.SetPause(false);
        return Ok();
    });
    SetCommand("focus", [&e](const Args& a) {
        if (a.words.size() != 1 || (a.words[0] != "on" && a.words[0] != "off"))
            return Error("focus on|off");
        e.SetFocus(a.words[0] == "on");
        return Ok();
    });
    SetCommand("mixer", [&e](const Args&) {
        Json params = Json::object();
        for (const auto& [name, db] : e.Module<engine::AudioModule>().mixer().Parameters())
            params[name] = engine::ShortestDouble(db);
        return Json{{"ok", true}, {"mixer", params}};
    });
    // Widgets are pressed through the interface's own routing, so a covered one is not hit;
    // world objects at their screen point.
    auto screenPointOf = [](engine::GameObject& g) -> std::optional<engine::Vec2> {
        // An empty result tells the callers that this is a widget, to be pressed as an object. A
        // world object with no main camera gets the point 0, 0.
        if (g.GetComponent<engine::RectTransform>()) return std::nullopt;
        engine::Camera* cam = engine::Camera::main();
        if (!cam) return engine::Vec2{};
        const auto p = cam->WorldToScreenPoint(g.transform.Position());
        return engine::Vec2{p.x, p.y};
    };
    // A widget that cannot be tapped is an error. A tap at a world object's point has no such
    // check, so the caller must read reached to learn what it hit, null being nothing.
    SetCommand("tap", [&e, screenPointOf](const Args& a) {
        engine::GameObject* g = a.rest.empty() ? nullptr : e.Find(a.rest);
        if (!g) return Error("no object at \"" + a.rest + "\"");
        auto& ui = e.Module<engine::EventSystem>();
        if (auto screen = screenPointOf(*g)) {
            ui.Tap(*screen);
        } else if (!ui.TapObject(*g)) {
            return Error("\"" + a.rest + "\" cannot be tapped (hidden or covered)");
        }
        // What the tap reached, as a person would see it: the widget or the site, or nothing.
        Json out = Ok();
        const engine::GameObject* reached = ui.lastPressReached();
        out["reached"] = reached ? Json(reached->Path()) : Json(nullptr);
        return out;
    });
    // Puts the pointer down and leaves it there. Frames can be run before `release`, which makes a
    // long press possible.
    SetCommand("press", [&e, screenPointOf](const Args& a) {
        engine::GameObject* g = a.rest.empty() ? nullptr : e.Find(a.rest);
        if (!g) return Error("no object at \"" + a.rest + "\"");
        auto& ui = e.Module<engine::EventSystem>();
        if (auto screen = screenPointOf(*g)) {
            ui.PointerDown(*screen);
            return Ok();
        }
        if (!ui.Press(*g)) return Error("\"" + a.rest + "\" cannot be pressed (hidden or covered)");
        return Ok();
    });
    SetCommand("release", [&e](const Args&) {
        e.Module<engine::EventSystem>().Release();
        return Ok();
    });
    SetCommand("drag", [&e](const Args& a) {
        double v[5];
        if (a.words.size() != 5) return Error("drag X0 Y0 X1 Y1 SECONDS");
        // All five words are parsed before the drag starts, so a bad one moves nothing. The float
        // bounds on the points make the casts below well defined.
        for (int i = 0; i < 5; ++i) {
            // Screen points as floats; the time as seconds.
            const auto n = i < 4 ? ParseReal(a.words[size_t(i)], -FLT_MAX, FLT_MAX)
                                 : ParseReal(a.words[size_t(i)], -DBL_MAX, DBL_MAX);
            if (!n) return Error("drag takes five numbers");
            v[i] = *n;
        }
        // Checked apart from parsing, so a time of 90 gets the message about the length and not
        // the one about numbers.
        if (v[4] < 0 || v[4] > 60) return Error("a drag lasts 0 to 60 seconds");
        e.Module<engine::EventSystem>().Drag({float(v[0]), float(v[1])}, {float(v[2]), float(v[3])},
                                             float(v[4]));
        return Ok();
    });
    SetCommand("quit", [this, &e](const Args&) {
        e.Quit();
        // The session loop reads this flag to stop taking lines, and to know that the engine has
        // already been told to quit.
        finished_ = true;
        return Ok();
    });
}

// Setting a name again replaces its earlier handler.
void Driver::SetCommand(const std::string& name, Handler handler) {
    commands_[name] = std::move(handler);
}

// Returns how many frames ran, which is fewer than asked after a quit or a failed load. The quit
// is checked ahead of each frame, so the frame that asks for it still counts and still reaches the
// hook.
int64_t Driver::RunFrames(int64_t frames) {
    int64_t ran = 0;
    for (; ran < frames && !game_.engine().quitRequested(); ++ran) {
        try {
            game_.Frame();
        } catch (...) {
            frameFailed_ = true;  // the command answers with the error; the session must end
            throw;
        }
        // The frame on which the load failed is counted, but the hook is not called for it.
        if (game_.loadFailed()) return ran + 1;
        if (frameHook_) frameHook_();
    }
    return ran;
}

Json Driver::Advance(int64_t frames) {
    engine::Engine& e = game_.engine();
    // Kept from before the run, as comparing it with the time afterwards is how a frozen game is
    // noticed.
    const float before = e.time.time;
    const int64_t ran = RunFrames(frames);
    Json out{
        {"ok", true}, {"time", engine::ShortestDouble(e.time.time)}, {"frame", e.time.frameCount}};
    // Asked for time that did not come: say why rather than answer a plain ok.
    const bool frozen = frames > 0 && e.time.time == before;
    out["frozen"] = frozen;
    // A run cut short is explained first. The reasons for frozen time are given only when every
    // frame asked for did run.
    if (ran < frames)
        out["why"] = game_.loadFailed() ? "the level failed to load" : "the game has quit";
    else if (frozen)
        out["why"] = e.time.timeScale == 0 ? "the time scale is 0" : "game time did not move";
    return out;
}

// Nothing is returned for an empty line, for one of spaces and tabs, or for one whose first other
// character is #, so scripts can hold comments without shifting the answers.
std::optional<std::string> Driver::AnswerLine(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return std::nullopt;
    return engine::DumpJson(Execute(line));
}

Json Driver::Execute(const std::string& rawLine) {
    // Every answer may echo the line, and an answer must be UTF-8 text.
    if (!engine::IsUtf8(rawLine)) return Error("the line is not UTF-8 text");
    const Words line(rawLine);
    const std::string command = line.empty() ? std::string() : line[0];
    auto it = commands_.find(command);
    if (it == commands_.end()) return Error("unknown command \"" + command + "\"");
    const Args args(line);
    // Set up before the handler runs, so that everything the handler calls works on this driver's
    // engine.
    engine::Engine::Scope scope(game_.engine());
    try {
        return it->second(args);
    } catch (const std::exception& ex) {
        return Error(std::string("command failed: ") + ex.what());
    }
}

}  // namespace app
