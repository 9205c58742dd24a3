#include "app/Driver.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Options.hpp"
#include "engine/Camera.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Prefab.hpp"
#include "engine/audio/AudioService.hpp"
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

engine::WallTime DriverClock::Now() const {
    return engine::SystemWallClock().Now() + offset_;
}

void DriverClock::Set(engine::WallTime t) {
    offset_ = t - engine::SystemWallClock().Now();
}

Json Driver::Ok() {
    return Json{{"ok", true}};
}
Json Driver::Error(const std::string& message) {
    return Json{{"ok", false}, {"error", message}};
}

namespace {

bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseInteger(const std::string& s, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

Json PrefJson(const engine::PrefEntry& e) {
    return Json{{"key", e.key}, {"kind", engine::PrefKindName(e.kind)}, {"value", e.value}};
}

void CollectMatches(engine::GameObject& g, const std::string& name, Json& out) {
    bool match = g.name() == name;
    for (auto& c : g.components())
        if (name == c->TypeName()) match = true;
    if (match && !g.destroyPending()) out.push_back(g.Path());
    for (auto& child : g.children()) CollectMatches(*child, name, out);
}

}  // namespace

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
    for (auto& d : describers_) d(g, out);
    Json comps = Json::object();
    for (auto& c : g.components()) {
        Json fields = engine::Prefab::SaveComponent(*c, nullptr);
        fields["enabled"] = c->enabled();
        comps[c->TypeName()] = std::move(fields);
    }
    out["components"] = std::move(comps);
    Json children = Json::array();
    for (auto& c : g.children()) children.push_back(c->name());
    out["children"] = std::move(children);
    return out;
}

Driver::Driver(game::Game& game, std::shared_ptr<DriverClock> clock)
    : game_(game), clock_(std::move(clock)) {
    engine::Engine& e = game_.engine();
    auto frameTime = [&e] {
        return Json{{"ok", true},
                    {"time", engine::ShortestDouble(e.time.time)},
                    {"frame", e.time.frameCount}};
    };
    SetCommand("advance", [this, frameTime](const Args& a) {
        double s = 0;
        if (a.words.size() != 1 || !ParseNumber(a.words[0], s) || s < 0 || s > 1e6)
            return Error("advance takes a number of seconds, 0 to 1000000");
        RunFrames(int64_t(s * 60 + 0.5));
        return frameTime();
    });
    SetCommand("frames", [this, frameTime](const Args& a) {
        long long n = 0;
        if (a.words.size() != 1 || !ParseInteger(a.words[0], n) || n < 0 || n > 60'000'000)
            return Error("frames takes a whole number of frames");
        RunFrames(n);
        return frameTime();
    });
    SetCommand("scene", [&e](const Args&) {
        auto* s = e.scenes.activeScene();
        return Json{{"ok", true}, {"scene", s ? s->name() : ""}};
    });
    SetCommand("get", [this, &e](const Args& a) {
        if (a.rest.empty()) return Error("get needs a path");
        engine::GameObject* g = e.Find(a.rest);
        if (!g) return Error("no object at \"" + a.rest + "\"");
        return Describe(*g);
    });
    SetCommand("find", [&e](const Args& a) {
        if (a.rest.empty()) return Error("find needs a name");
        Json paths = Json::array();
        for (auto* s : e.scenes.loadedScenes())
            for (auto& root : s->roots()) CollectMatches(*root, a.rest, paths);
        return Json{{"ok", true}, {"paths", paths}};
    });
    SetCommand("prefs", [&e](const Args&) {
        Json list = Json::array();
        for (const auto& entry : e.prefs().Keys()) list.push_back(PrefJson(entry));
        return Json{{"ok", true}, {"prefs", list}};
    });
    SetCommand("pref", [&e](const Args& a) {
        if (a.rest.empty()) return Error("pref needs a key");
        auto entry = e.prefs().Entry(a.rest);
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
        // The value is the rest of the line after the kind, spaces included.
        const size_t at = a.rest.find(kind, key.size()) + kind.size() + 1;
        const std::string value = at <= a.rest.size() ? a.rest.substr(at) : "";
        if (kind == "int") {
            long long v = 0;
            if (!ParseInteger(value, v) || v < INT32_MIN || v > INT32_MAX)
                return Error("not a 32-bit integer: \"" + value + "\"");
            e.prefs().SetInt(key, int(v));
        } else if (kind == "float") {
            double v = 0;
            if (!ParseNumber(value, v)) return Error("not a number: \"" + value + "\"");
            e.prefs().SetFloat(key, float(v));
        } else if (kind == "string") {
            e.prefs().SetString(key, value);
        } else {
            return Error("kind must be int, float or string");
        }
        return Ok();
    });
    SetCommand("traffic", [&e](const Args&) {
        // Sends held back behind a burst would otherwise show up only a few frames later.
        if (morvask::AnalyticsService* analytics = morvask::AnalyticsService::Instance())
            analytics->Flush();
        Json lines = Json::array();
        std::size_t dropped = 0;
        for (const auto& line : morvask::SdkHost::Of(e).Traffic().Take(&dropped)) {
            try {
                lines.push_back(Json::parse(line));
            } catch (const Json::parse_error&) {
                lines.push_back(line);
            }
        }
        Json out{{"ok", true}, {"traffic", lines}};
        if (dropped) out["dropped"] = dropped;
        return out;
    });
    // Asks the ad facade as the debug panel does and waits, in game time, for its one answer.
    // `ad debug on|off` switches the facade's debug mode, as a tester's control bound to it does.
    SetCommand("ad", [this, &e](const Args& a) {
        const bool debug = a.words.size() == 2 && a.words[0] == "debug" &&
                           (a.words[1] == "on" || a.words[1] == "off");
        if (!debug &&
            (a.words.size() != 2 || (a.words[0] != "rewarded" && a.words[0] != "interstitial")))
            return Error("ad rewarded|interstitial PLACEMENT, or ad debug on|off");
        auto* ads = game::AdsManager::Get();
        if (!ads) return Error("no ad manager in the loaded scenes");
        if (debug) {
            ads->SetIsDebug(a.words[1] == "on");
            return Json{{"ok", true}, {"debug", ads->IsDebug()}};
        }
        auto answer = std::make_shared<std::optional<Json>>();
        if (a.words[0] == "rewarded")
            ads->RequestRewarded(a.words[1], [answer](bool result) {
                *answer = Json{{"ok", true}, {"result", result}};
            });
        else
            ads->RequestInterstitial(a.words[1], [answer] {
                *answer = Json{{"ok", true}, {"result", true}};
            });
        for (int64_t i = 0; i < 60 * 600 && !*answer && !e.quitRequested(); ++i) RunFrames(1);
        if (!*answer) return Error("the ad did not answer within 600 s of game time");
        (**answer)["time"] = engine::ShortestDouble(e.time.time);
        return **answer;
    });
    SetCommand("sdk", [&e](const Args& a) {
        auto& sdks = morvask::SdkHost::Of(e).Sdks();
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
        if (a.words.empty()) {
        } else if (a.words[0] == "set" && a.words.size() == 2) {
            auto t = engine::ParseIso8601(a.words[1]);
            if (!t) return Error("clock set takes a UTC time like 2026-12-23T09:36:45Z");
            clock_->Set(*t);
        } else if (a.words[0] == "advance" && a.words.size() == 2) {
            long long s = 0;
            if (!ParseInteger(a.words[1], s)) return Error("clock advance takes whole seconds");
            clock_->Advance(std::chrono::seconds(s));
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
        for (const auto& [name, db] : e.GetService<engine::AudioService>().mixer().Parameters())
            params[name] = engine::ShortestDouble(db);
        return Json{{"ok", true}, {"mixer", params}};
    });
    // Widgets are pressed through the interface's own routing, so a covered one is not hit;
    // world objects at their screen point.
    auto screenPointOf = [&e](engine::GameObject& g) -> std::optional<engine::Vec2> {
        if (g.GetComponent<engine::RectTransform>()) return std::nullopt;
        engine::Camera* cam = engine::Camera::main();
        if (!cam) return engine::Vec2{};
        const auto p = cam->WorldToScreenPoint(g.transform.Position());
        return engine::Vec2{p.x, p.y};
    };
    SetCommand("tap", [this, &e, screenPointOf](const Args& a) {
        engine::GameObject* g = a.rest.empty() ? nullptr : e.Find(a.rest);
        if (!g) return Error("no object at \"" + a.rest + "\"");
        auto& ui = e.GetService<engine::EventSystem>();
        if (auto screen = screenPointOf(*g)) {
            ui.Tap(*screen);
            return Ok();
        }
        if (!ui.TapObject(*g))
            return Error("\"" + a.rest + "\" cannot be tapped (hidden or covered)");
        return Ok();
    });
    SetCommand("press", [&e, screenPointOf](const Args& a) {
        engine::GameObject* g = a.rest.empty() ? nullptr : e.Find(a.rest);
        if (!g) return Error("no object at \"" + a.rest + "\"");
        auto& ui = e.GetService<engine::EventSystem>();
        if (auto screen = screenPointOf(*g)) {
            ui.PointerDown(*screen);
            return Ok();
        }
        if (!ui.Press(*g)) return Error("\"" + a.rest + "\" cannot be pressed (hidden or covered)");
        return Ok();
    });
    SetCommand("release", [&e](const Args&) {
        e.GetService<engine::EventSystem>().Release();
        return Ok();
    });
    SetCommand("drag", [&e](const Args& a) {
        double v[5];
        if (a.words.size() != 5) return Error("drag X0 Y0 X1 Y1 SECONDS");
        for (int i = 0; i < 5; ++i)
            if (!ParseNumber(a.words[size_t(i)], v[i])) return Error("drag takes five numbers");
        if (v[4] < 0 || v[4] > 60) return Error("a drag lasts 0 to 60 seconds");
        e.GetService<engine::EventSystem>().Drag({float(v[0]), float(v[1])},
                                                 {float(v[2]), float(v[3])}, float(v[4]));
        return Ok();
    });
    SetCommand("quit", [this, &e](const Args&) {
        e.Quit();
        finished_ = true;
        return Ok();
    });
}

void Driver::SetCommand(const std::string& name, Handler handler) {
    commands_[name] = std::move(handler);
}

void Driver::RunFrames(int64_t frames) {
    for (int64_t i = 0; i < frames && !game_.engine().quitRequested(); ++i) {
        try {
            game_.Frame();
        } catch (...) {
            frameFailed_ = true;  // the command answers with the error; the session must end
            throw;
        }
        if (game_.loadFailed()) break;
    }
}

Json Driver::Execute(const std::string& rawLine) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    std::istringstream ss(line);
    std::string command;
    ss >> command;
    Args args;
    for (std::string w; ss >> w;) args.words.push_back(w);
    const size_t start = line.find(command) + command.size();
    args.rest = start < line.size() ? line.substr(start) : "";
    args.rest.erase(0, args.rest.find_first_not_of(' '));
    auto it = commands_.find(command);
    if (it == commands_.end()) return Error("unknown command \"" + command + "\"");
    engine::Engine::Scope scope(game_.engine());
    try {
        return it->second(args);
    } catch (const std::exception& ex) {
        return Error(std::string("command failed: ") + ex.what());
    }
}

}  // namespace app
