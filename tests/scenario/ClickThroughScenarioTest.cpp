// A person plays the first level in the real window on an X display, with the mouse only: the
// test sees the window through X screenshots and clicks at screen points, never through the
// driver.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <thread>

#include "Rampart.hpp"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::filesystem::path& file) {
    std::stringstream s;
    s << std::ifstream(file).rdbuf();
    return s.str();
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
}

struct Px {
    int r, g, b;
};

// An X window dump (xwd's format: a big-endian header, a colour map, then rows of pixels).
struct Shot {
    int width = 0, height = 0;
    std::vector<Px> pixels;
    Px At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    static std::optional<Shot> FromXwd(const std::string& d) {
        auto word = [&](size_t i) -> uint32_t {
            const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + i * 4;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        if (d.size() < 100) return std::nullopt;
        const uint32_t headerSize = word(0), width = word(4), height = word(5),
                       lsbFirst = word(7) == 0, bitsPerPixel = word(11), bytesPerLine = word(12),
                       redMask = word(14), greenMask = word(15), blueMask = word(16),
                       colours = word(19);
        const size_t start = size_t(headerSize) + size_t(colours) * 12;
        if (bitsPerPixel != 32 || width == 0 || height == 0 ||
            d.size() < start + size_t(bytesPerLine) * height)
            return std::nullopt;
        auto channel = [](uint32_t v, uint32_t mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return int((v >> shift) & mask & 0xff);
        };
        Shot s;
        s.width = int(width);
        s.height = int(height);
        s.pixels.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + start +
                                size_t(y) * bytesPerLine + size_t(x) * 4;
                const uint32_t v =
                    lsbFirst
                        ? uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                        : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
                s.pixels[size_t(y) * width + x] = {channel(v, redMask), channel(v, greenMask),
                                                   channel(v, blueMask)};
            }
        return s;
    }
};

// Kinds of pixel a person tells apart: the field's sand, the green of a buy button, the blue of
// our warriors' shirts and of the win's chest frame, the gold of the victory title, a label's
// white, the pointing hand's skin (brighter than the sand).
bool Sand(Px p) {
    return p.r >= 205 && p.r <= 235 && p.g >= 175 && p.g <= 205 && p.b >= 115 && p.b <= 150;
}
bool Green(Px p) {
    return p.g > 170 && p.r < 150 && p.b < 130 && p.g - p.r > 60;
}
bool Blue(Px p) {
    return p.b > 150 && p.b > p.r + 60 && p.b > p.g + 20;
}
bool Gold(Px p) {
    return p.r > 200 && p.g > 170 && p.b < 140;
}
bool White(Px p) {
    return p.r > 215 && p.g > 215 && p.b > 215;
}
// A label's white, dimmed a little by a screen over it.
bool Light(Px p) {
    return p.r > 195 && p.g > 195 && p.b > 195;
}
bool Red(Px p) {
    return p.r > 180 && p.g < 90 && p.b < 90;
}
bool Hand(Px p) {
    return p.r >= 236 && p.g >= 165 && p.g <= 228 && p.b >= 125 && p.b <= 200 && p.r - p.g >= 28 &&
           p.g - p.b >= 25 && p.g - p.b <= 48;
}

struct Box {
    int x0, y0, x1, y1;
};

struct Blob {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long sx = 0, sy = 0;
    int cx() const { return count ? int(sx / count) : 0; }
    int cy() const { return count ? int(sy / count) : 0; }
};

Blob Find(const Shot& s, Box b, bool (*kind)(Px)) {
    Blob out;
    for (int y = std::max(0, b.y0); y < std::min(s.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(s.width, b.x1); ++x)
            if (kind(s.At(x, y))) {
                ++out.count;
                out.sx += x;
                out.sy += y;
                out.x0 = std::min(out.x0, x);
                out.x1 = std::max(out.x1, x);
                out.y0 = std::min(out.y0, y);
                out.y1 = std::max(out.y1, y);
            }
    return out;
}

// The pixels of `kind` around the densest `cell`-sized square of them in `b`: one thing of that
// colour where others of it are scattered about.
Blob Densest(const Shot& s, Box b, bool (*kind)(Px), int cell) {
    int best = 0, bx = 0, by = 0;
    for (int y = b.y0; y + cell <= b.y1; y += cell / 2)
        for (int x = b.x0; x + cell <= b.x1; x += cell / 2)
            if (const int n = Find(s, {x, y, x + cell, y + cell}, kind).count; n > best) {
                best = n;
                bx = x + cell / 2;
                by = y + cell / 2;
            }
    if (best == 0) return {};
    return Find(s, {bx - cell * 7 / 4, by - cell * 2, bx + cell * 7 / 4, by + cell * 2}, kind);
}

// A wide button of `kind`: rows where many of its pixels stand side by side (an arrow or an icon
// of the same colour beside it is too narrow to count); its middle, or nothing.
std::optional<std::pair<int, int>> FindButton(const Shot& s, Box b, bool (*kind)(Px),
                                              int wide = 120) {
    long sx = 0, sy = 0, n = 0;
    int rows = 0;
    for (int y = std::max(0, b.y0); y < std::min(s.height, b.y1); ++y) {
        int run = 0, best = 0, bestEnd = 0;
        for (int x = std::max(0, b.x0); x < std::min(s.width, b.x1); ++x) {
            run = kind(s.At(x, y)) ? run + 1 : 0;
            if (run > best) {
                best = run;
                bestEnd = x;
            }
        }
        if (best < wide) continue;
        ++rows;
        sx += bestEnd - best / 2;
        sy += y;
        ++n;
    }
    if (rows < 20) return std::nullopt;
    return std::pair{int(sx / n), int(sy / n)};
}

double Changed(const Shot& a, const Shot& b, Box r) {
    int n = 0, all = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x, ++all) {
            const Px p = a.At(x, y), q = b.At(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
        }
    return all ? double(n) / all : 0;
}

// Window points of the first level's layout at 540x960, as a person finds them on the screen.
constexpr int kSites[][2] = {{95, 690}, {270, 690}, {445, 690}, {130, 480}, {408, 480}};
constexpr Box kField{20, 300, 520, 620};
constexpr Box kPanels{40, 200, 500, 860};

class ClickThroughTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        if (kSanitized) GTEST_SKIP() << "a long real-time run: the release suite plays it";
        for (const char* tool : {"xvfb-run", "xdotool", "xwd"})
            if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
                GTEST_SKIP() << "no " << tool << " (scripts/deps installs it)";
        // A display of the window's size; its address and key are written for the clicks.
        const auto ready = dir / "display.txt";
        const std::string cmd = "xvfb-run -a -s '-screen 0 540x960x24' sh -c 'echo $$ > \"" +
                                (dir / "xpid.txt").string() +
                                "\"; echo \"DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY\" > \"" +
                                ready.string() + "\"; exec sleep 900' >/dev/null 2>&1 &";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        for (int i = 0; i < 100 && ReadAll(ready).find("XAUTHORITY=/") == std::string::npos; ++i)
            Sleep(0.1);
        env_ = ReadAll(ready);
        while (!env_.empty() && (env_.back() == '\n' || env_.back() == ' ')) env_.pop_back();
        ASSERT_NE(env_.find("DISPLAY=:"), std::string::npos) << "no display started";
    }
    void TearDown() override {
        Stop(dir / "gamepid.txt");
        Stop(dir / "xpid.txt");
        ScenarioTest::TearDown();
    }
    // Ends a process this test started, by its id.
    static void Stop(const std::filesystem::path& pidFile) {
        const std::string pid = ReadAll(pidFile);
        if (pid.empty()) return;
        std::system(("kill " + pid + " 2>/dev/null").c_str());
    }
    int X(const std::string& command, const std::string& out = "/dev/null") {
        return std::system((env_ + " " + command + " >'" + out + "' 2>&1").c_str());
    }

    // Starts the window build on `data` and waits for its window.
    void Start(const std::filesystem::path& data, const std::string& lang,
               const std::filesystem::path& content) {
        const std::string cmd = env_ + " SDL_AUDIODRIVER=dummy '" + RR_RAMPART_BIN +
                                "' --data-dir '" + data.string() + "' --content-dir '" +
                                content.string() + "' --lang " + lang + " >'" +
                                (dir / "game.txt").string() + "' 2>&1 & echo $! > '" +
                                (dir / "gamepid.txt").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const auto id = dir / "window.txt";
        ASSERT_EQ(X("timeout 30 xdotool search --sync --name 'Rampart Riot'", id.string()), 0)
            << ReadAll(dir / "game.txt");
        std::istringstream(ReadAll(id)) >> window_;
        ASSERT_FALSE(window_.empty());
    }
    // The shipped content with a first level that falls in a minute of play: a weak castle that
    // summons seldom and weak posts, so the run reaches the win and the chest.
    std::filesystem::path ShortLevel() {
        const auto content = dir / "content";
        if (std::filesystem::exists(content)) return content;
        CopyContent();
        const auto map = content / "levels" / "Level_0.tmj";
        nlohmann::json m = nlohmann::json::parse(ReadAll(map));
        int changed = 0;
        for (auto& layer : m["layers"]) {
            if (!layer.contains("objects")) continue;
            for (auto& o : layer["objects"]) {
                if (!o.contains("properties")) continue;
                const std::string type = o.value("type", "");
                for (auto& p : o["properties"]) {
                    const std::string name = p.value("name", "");
                    const double value = type == "CellEnemy" && name == "Health"        ? 15
                                         : type == "EnemyCastle" && name == "_maxHeath" ? 150
                                         : type == "EnemyCastle" && name == "_delay"    ? 8
                                                                                        : 0;
                    if (value == 0) continue;
                    p["value"] = value;
                    ++changed;
                }
            }
        }
        EXPECT_GE(changed, 3) << "the first level's castle and posts were not found";
        std::ofstream(map) << m.dump(1);
        return content;
    }
    Shot Look() {
        const auto file = dir / "shot.xwd";
        if (X("xwd -silent -id " + window_, file.string()) != 0) return {};
        // RR_CLICK_SHOTS=DIR keeps every look as DIR/N.xwd, to see where a run went astray.
        if (const char* keep = std::getenv("RR_CLICK_SHOTS"))
            std::filesystem::copy_file(file,
                                       std::string(keep) + "/" + std::to_string(shots_++) + ".xwd",
                                       std::filesystem::copy_options::overwrite_existing);
        auto s = Shot::FromXwd(ReadAll(file));
        return s ? *s : Shot{};
    }
    void Click(int x, int y) {
        X("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
          std::to_string(y) + " mousedown 1 sleep 0.06 mouseup 1");
        Sleep(0.15);
    }
    // The guided steps point with a hand at the one control they leave open; a person follows
    // it. Its fingertip is the top of the hand, a little left of its middle.
    bool FollowHand(const Shot& s) {
        const Blob hand = Densest(s, {0, 0, s.width, s.height}, Hand, 40);
        if (hand.count < 500) return false;
        Click(hand.x0 + (hand.x1 - hand.x0) * 2 / 5, hand.y0 + 4);
        return true;
    }
    // Waits until `seen` holds for a look, up to `seconds`; the last look.
    template <class F>
    std::optional<Shot> WaitFor(double seconds, F&& seen) {
        const auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (Clock::now() < until) {
            Shot s = Look();
            if (s.width == 540 && s.height == 960 && seen(s)) return s;
            Sleep(0.3);
        }
        return std::nullopt;
    }
    static bool FieldShows(const Shot& s) {
        const Box b = kField;
        return Find(s, b, Sand).count > (b.x1 - b.x0) * (b.y1 - b.y0) / 3;
    }
    // Its red title banner over the middle of the screen.
    static bool NewEquipmentShown(const Shot& s) {
        return Find(s, {60, 275, 480, 320}, Red).count > 5000;
    }
    // The win panel's blue frame around its two chests.
    static bool WinShown(const Shot& s) { return Find(s, {40, 500, 500, 750}, Blue).count > 20000; }
    // The chest screen dims everything and asks, in a white label under the chest, for a tap.
    static bool ChestShown(const Shot& s) {
        long light = 0;
        for (int y = 100; y < 250; y += 2)
            for (int x = 0; x < 540; x += 2) {
                const Px p = s.At(x, y);
                light += p.r + p.g + p.b;
            }
        return light / (75 * 270) < 200 && Find(s, {150, 855, 390, 905}, Light).count > 150;
    }
    // A screen with its red close button at the top right (settings, the global upgrades, the
    // daily calendar); that button's middle.
    static std::optional<std::pair<int, int>> WindowOpen(const Shot& s) {
        // A window's light body fills the middle (the calendar's button, red on top, shares the
        // corner with the close buttons, and a building panel is only half as wide).
        int light = 0;
        for (int y = 220; y < 800; y += 4)
            for (int x = 40; x < 500; x += 4) {
                const Px p = s.At(x, y);
                light += p.r > 230 && p.g > 215 && p.b > 170 ? 1 : 0;
            }
        if (light < 5000) return std::nullopt;
        const Blob close = Densest(s, {430, 90, 530, 215}, Red, 24);
        if (close.count < 400) return std::nullopt;
        return std::pair{close.cx(), close.cy()};
    }

    // One language's run: the field, the first barrack built, two frames of the battle.
    struct Run {
        Shot base, built, battle1, battle2, won, chest;
    };
    Run Play(const std::string& lang) {
        Run run;
        const auto data = dir / ("data_" + lang);
        std::filesystem::create_directories(data);
        Start(data, lang, ShortLevel());
        if (HasFatalFailure()) return run;
        const auto started = Clock::now();
        auto seconds = [&] {
            return std::chrono::duration<double>(Clock::now() - started).count();
        };

        // The curtain lifts off the field; a new player's first window comes over it soon
        // after, and a person closes it.
        std::optional<Shot> field = WaitFor(30, FieldShows);
        EXPECT_TRUE(field) << lang << ": the curtain never lifted off the field";
        if (!field) return run;
        if (WaitFor(6, NewEquipmentShown))
            for (int i = 0; i < 3 && NewEquipmentShown(Look()); ++i) {
                Click(270, 662);
                Sleep(1);
            }
        field = WaitFor(5, FieldShows);
        EXPECT_TRUE(field) << lang << ": the new player's window stays over the field";
        if (!field) return run;
        run.base = *field;

        // Buys what the gold allows, as the sites and their panels show it, while the battle
        // goes on.
        bool fast = false;
        int built = 0;
        double builtAt = 0;
        while (run.won.width == 0 && seconds() < 180) {
            for (const auto& site : kSites) {
                Shot s = Look();
                if (s.width != 540) break;
                if (WinShown(s)) {
                    run.won = s;
                    break;
                }
                // The commander has walked to the first site and built it: its blue roof.
                if (run.built.width == 0 && Find(s, {40, 620, 150, 720}, Blue).count > 400) {
                    run.built = s;
                    builtAt = seconds();
                }
                if (FollowHand(s)) continue;
                if (const auto close = WindowOpen(s)) {
                    // A screen over the field (the global upgrades a guided step opened): buys
                    // what its green buttons offer, then closes it.
                    for (int k = 0; k < 4; ++k) {
                        const auto buy = FindButton(s, {340, 200, 500, 520}, Green, 90);
                        if (!buy) break;
                        Click(buy->first, buy->second);
                        s = Look();
                        if (s.width != 540 || FollowHand(s)) break;
                    }
                    Click(close->first, close->second);
                    Sleep(0.5);
                    continue;
                }
                if (!fast && run.built.width != 0 && built >= 1) {
                    // Twice the battle speed, in the settings screen, once no step leads.
                    Click(495, 112);
                    Sleep(1);
                    if (WindowOpen(Look())) {
                        Click(395, 480);
                        Sleep(0.5);
                        fast = true;
                    }
                    if (const auto close = WindowOpen(Look())) Click(close->first, close->second);
                    Sleep(0.5);
                    continue;
                }
                Click(site[0], site[1]);
                s = Look();
                if (s.width != 540) break;
                if (FollowHand(s)) continue;
                // Pays as long as the button stays green (grey once the gold runs short).
                for (int k = 0; k < 8; ++k) {
                    const auto button = FindButton(s, kPanels, Green);
                    if (!button) break;
                    Click(button->first, button->second);
                    ++built;
                    s = Look();
                    if (s.width != 540) break;
                }
                Click(480, 800);  // empty ground below the sites closes a panel
            }
            // Warriors have come out of it and march on the castle.
            if (run.battle1.width == 0 && run.won.width == 0 && run.built.width != 0 &&
                seconds() > builtAt + 20) {
                run.battle1 = Look();
                Sleep(0.5);
                run.battle2 = Look();
            }
        }
        EXPECT_GT(run.battle1.width, 0) << lang << ": no battle in " << seconds() << " s";
        EXPECT_GT(run.won.width, 0) << lang << ": the castle stood after " << seconds() << " s";
        if (run.won.width != 0) {
            // The win panel grows in and settles with its chests' labels; a person takes the
            // free chest and taps it open.
            const auto settled = WaitFor(8, [](const Shot& s) {
                return WinShown(s) && Find(s, {80, 688, 240, 716}, Light).count > 100;
            });
            EXPECT_TRUE(settled) << lang << ": the win panel never showed the free chest's label";
            if (settled) run.won = *settled;
            std::optional<Shot> chest;
            for (int i = 0; i < 4 && !chest; ++i) {
                Click(158, 600);
                chest = WaitFor(3, ChestShown);
            }
            if (chest) run.chest = *chest;
        }
        if (const char* keep = std::getenv("RR_CLICK_SHOTS"))
            std::filesystem::copy_file(dir / "game.txt",
                                       std::string(keep) + "/game_" + lang + ".txt",
                                       std::filesystem::copy_options::overwrite_existing);
        Stop(dir / "gamepid.txt");
        // Its window gone, the next run's window is the only one of the name.
        for (int i = 0; i < 50 && X("xdotool search --name 'Rampart Riot'") == 0; ++i) Sleep(0.2);
        return run;
    }

    std::string env_, window_;
    int shots_ = 0;
};

// The first level played by mouse clicks in English, then in Russian on a fresh data folder,
// following the guided steps' hand, from the curtain through the castle's fall to the chest:
// each moment's picture shows its parts by the colours of the regions where they stand.
TEST_F(ClickThroughTest, APersonPlaysTheFirstLevelByMouseToTheChestInEnglishAndRussian) {
    Run runs[2];
    const char* langs[] = {"en", "ru"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(langs[i]);
        runs[i] = Play(langs[i]);
        if (HasFatalFailure()) return;
        const Run& r = runs[i];
        ASSERT_EQ(r.base.width, 540) << "no field";
        EXPECT_GT(Find(r.base, {0, 0, 270, 70}, Gold).count, 40) << "the gold counter";
        EXPECT_LT(Find(r.base, {40, 620, 150, 720}, Blue).count, 40) << "nothing built yet";
        ASSERT_EQ(r.built.width, 540) << "the first barrack was never built";
        EXPECT_GT(Find(r.built, {40, 620, 150, 720}, Blue).count, 400) << "the barrack's roof";
        ASSERT_EQ(r.battle1.width, 540) << "no battle frames";
        EXPECT_GT(Find(r.battle1, {20, 0, 520, 620}, Blue).count, 300) << "our warriors";
        const double moved = Changed(r.battle1, r.battle2, {0, 80, 540, 860});
        EXPECT_GT(moved, 0.002) << "fighters move between two frames";
        EXPECT_LT(moved, 0.4) << "the ground stays";
        ASSERT_EQ(r.won.width, 540) << "the castle never fell";
        EXPECT_GT(Find(r.won, {40, 500, 500, 750}, Blue).count, 20000) << "the win panel's frame";
        ASSERT_EQ(r.chest.width, 540) << "the chest screen never showed";
        EXPECT_GT(Find(r.chest, {150, 855, 390, 905}, Light).count, 150) << "its label";
        EXPECT_GT(Find(r.chest, {210, 305, 330, 425}, Light).count, 1000)
            << "the item the chest gave, on its light tile";
    }
    // The Russian labels are drawn glyphs, and other ones than the English: the bottom bar's.
    const Box labels{200, 928, 440, 958};
    const int english = Find(runs[0].base, labels, White).count;
    const int russian = Find(runs[1].base, labels, White).count;
    EXPECT_GT(english, 100);
    EXPECT_GT(russian, 100) << "the Russian tab labels are drawn";
    int differ = 0;
    for (int y = labels.y0; y < labels.y1; ++y)
        for (int x = labels.x0; x < labels.x1; ++x)
            differ += White(runs[0].base.At(x, y)) != White(runs[1].base.At(x, y)) ? 1 : 0;
    EXPECT_GT(differ, 80) << "the tab labels are other texts in Russian";
}

}  // namespace
