#include <cstdint>
#include <optional>
#include <sstream>

#include "Rampart.hpp"
#include "engine/Picture.hpp"

namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    struct Px {
        int r, g, b;
    };
    Px At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

std::optional<Frame> ReadFrame(const std::filesystem::path& file) {
    auto picture = engine::LoadPictureFile(file);
    if (!picture) return std::nullopt;
    return Frame{picture->width, picture->height, std::move(picture->rgb)};
}

// A kind of pixel that shows a thing: the blue of our warriors' shirts and the built barrack's
// roof, the grey of castle stone, the yellow of the gold counter, a label's white.
using Kind = bool (*)(Frame::Px);
bool Blue(Frame::Px p) {
    return p.b > 150 && p.b > p.r + 60 && p.b > p.g + 20;
}
bool Stone(Frame::Px p) {
    return std::abs(p.r - p.g) < 14 && std::abs(p.g - p.b) < 14 && p.r > 110 && p.r < 215;
}
bool Gold(Frame::Px p) {
    return p.r > 200 && p.g > 170 && p.b < 140;
}
bool White(Frame::Px p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}

struct Region {
    const char* what;
    int x0, y0, x1, y1;  // window pixels, origin top left
    Kind kind;
    int atLeast, atMost;
};

int Count(const Frame& f, const Region& r) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) n += r.kind(f.At(x, y)) ? 1 : 0;
    return n;
}

void ExpectRegions(const Frame& f, const char* frame, std::initializer_list<Region> regions) {
    for (const Region& r : regions) {
        const int n = Count(f, r);
        EXPECT_GE(n, r.atLeast) << frame << ": " << r.what;
        EXPECT_LE(n, r.atMost) << frame << ": " << r.what;
    }
}

// A frame that is blank, black or garbled has few colours or one colour nearly everywhere; a
// level covers the screen with its ground, the boot screen has a plain background.
void ExpectAPicture(const Frame& f, const char* frame, double mostShare = 0.8) {
    ASSERT_EQ(f.width, 540) << frame;
    ASSERT_EQ(f.height, 960) << frame;
    std::map<uint32_t, int> colours;
    for (int y = 0; y < f.height; y += 3)
        for (int x = 0; x < f.width; x += 3) {
            const auto p = f.At(x, y);
            ++colours[uint32_t(p.r / 16 << 8 | p.g / 16 << 4 | p.b / 16)];
        }
    int most = 0;
    for (const auto& [c, n] : colours) most = std::max(most, n);
    const int samples = (f.width / 3) * (f.height / 3);
    EXPECT_GT(colours.size(), 40u) << frame << ": too few colours";
    EXPECT_LT(most, samples * mostShare) << frame << ": one colour covers nearly all of it";
}

// Pixels that differ clearly between two frames of the same size.
double Changed(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.At(x, y), q = b.At(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
        }
    return double(n) / (double(a.width) * a.height);
}

// Boot, then the level: autoplay has the free first barrack built while the others are still
// sites, fights, the camera is dragged up to the castle, and two frames half a second apart are
// kept.
const char* kShotsScript = R"(advance 1
screenshot {dir}/boot.png
advance 11
autoplay on
advance 8
screenshot {dir}/base.png
advance 26
drag 540 1500 540 300 0.6
advance 2
screenshot {dir}/battle1.png
advance 0.5
screenshot {dir}/battle2.png
)";

class WindowShotsTest : public ScenarioTest {
  protected:
    // Runs the window build with no display (SDL's dummy video driver renders in memory).
    RunResult Shoot(const std::string& args = "", const std::string& store = "data") {
        std::string script = kShotsScript;
        for (size_t at; (at = script.find("{dir}")) != std::string::npos;)
            script.replace(at, 5, dir.string());
        const auto scriptFile = dir / "shots.txt";
        std::ofstream(scriptFile) << script;
        const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                std::string(RR_RAMPART_BIN) + "' --data-dir '" +
                                (dir / store).string() + "' --script '" + scriptFile.string() +
                                "' " + args + " >'" + (dir / "out.txt").string() + "' 2>'" +
                                (dir / "err.txt").string() + "'";
        RunResult r;
        const int status = std::system(cmd.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::stringstream out;
        out << std::ifstream(dir / "out.txt").rdbuf();
        r.out = out.str();
        return r;
    }
    Frame Load(const char* name) {
        auto f = ReadFrame(dir / name);
        if (!f) ADD_FAILURE() << "no picture " << name;
        return f ? *f : Frame{};
    }
};

TEST_F(WindowShotsTest, BootBaseAndBattleFramesShowTheirParts) {
    const RunResult r = Shoot();
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("\"ok\":false"), std::string::npos) << r.out;
    const Frame boot = Load("boot.png"), base = Load("base.png");
    const Frame battle1 = Load("battle1.png"), battle2 = Load("battle2.png");
    ExpectAPicture(boot, "boot", 0.97);
    for (const auto& [f, name] :
         {std::pair{&base, "base"}, {&battle1, "battle"}, {&battle2, "battle later"}})
        ExpectAPicture(*f, name);
    ExpectRegions(boot, "boot",
                  {{"the title", 60, 340, 480, 430, Gold, 400, 20000},
                   {"the loading label", 60, 735, 480, 790, White, 100, 20000}});
    ExpectRegions(base, "base",
                  {{"the gold counter", 0, 0, 270, 70, Gold, 40, 20000},
                   {"the built barrack's roof", 40, 620, 150, 720, Blue, 400, 20000},
                   {"the middle site, not built", 215, 620, 325, 720, Blue, 0, 40}});
    ExpectRegions(battle1, "battle",
                  {{"the castle", 190, 0, 350, 130, Stone, 1500, 30000},
                   {"our warriors", 20, 130, 520, 620, Blue, 800, 60000}});
    const double changed = Changed(battle1, battle2);
    EXPECT_GT(changed, 0.003) << "fighters move between the two frames";
    EXPECT_LT(changed, 0.3) << "the ground and the castle stay";
}

// Russian texts come out in Cyrillic: the boot label is drawn, and not as the English one.
TEST_F(WindowShotsTest, RussianLabelsDrawCyrillicGlyphs) {
    ASSERT_EQ(Shoot().exitCode, 0);
    const Frame english = Load("boot.png");
    ASSERT_EQ(Shoot("--lang ru", "ru").exitCode, 0);
    const Frame russian = Load("boot.png");
    ExpectAPicture(russian, "Russian boot", 0.97);
    const Region label{"the loading label", 60, 735, 480, 790, White, 100, 20000};
    ExpectRegions(russian, "Russian boot", {label});
    int differ = 0;
    for (int y = label.y0; y < label.y1; ++y)
        for (int x = label.x0; x < label.x1; ++x)
            differ += White(english.At(x, y)) != White(russian.At(x, y)) ? 1 : 0;
    EXPECT_GT(differ, 100) << "the label is another text";
}

// A real window on an X display, driven by a script and drawing every frame it runs.
TEST_F(ScenarioTest, WindowOpensUnderXvfbAndDrawsTheLevel) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const auto shot = dir / "shot.png";
    // The new-equipment panel of a first start would cover the field.
    MarkNewEquipmentSeen();
    std::ofstream(dir / "script.txt") << "advance 12\nautoplay on\nadvance 8\n";
    // Leak checks off for this one process only: the system's X, D-Bus and GL libraries behind the
    // window keep allocations past exit (some from modules already unloaded, so they cannot be
    // suppressed by name). Memory errors are still caught, and our own code's leaks are checked by
    // every headless scenario.
    const std::string cmd =
        std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ") +
        "timeout 120 xvfb-run -a -s '-screen 0 800x1000x24' '" + RR_RAMPART_BIN + "' --data-dir '" +
        data().string() + "' --script '" + (dir / "script.txt").string() + "' --screenshot '" +
        shot.string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto frame = ReadFrame(shot);
    ASSERT_TRUE(frame);
    ExpectAPicture(*frame, "window");
    ExpectRegions(*frame, "window",
                  {{"the gold counter", 0, 0, 270, 70, Gold, 40, 20000},
                   {"the built barrack's roof", 40, 620, 150, 720, Blue, 400, 20000}});
}

}  // namespace

namespace {

// Content that asks for a picture the atlas does not hold stops the window's start with one line
// naming the picture and who asks for it, before a frame is drawn.
TEST_F(ScenarioTest, AWindowStartWithAPictureNoAtlasHoldsFailsNamingIt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const auto content = CopyContent();
    const auto file = content / "templates/Arrow.json";
    nlohmann::json arrow = nlohmann::json::parse(std::ifstream(file));
    std::function<void(nlohmann::json&)> rename = [&](nlohmann::json& node) {
        if (node.is_object()) {
            if (node.contains("sprite") && node["sprite"] == "arrow")
                node["sprite"] = "no_such_arrow";
            for (auto& [k, v] : node.items()) rename(v);
        } else if (node.is_array()) {
            for (auto& v : node) rename(v);
        }
    };
    rename(arrow);
    std::ofstream(file) << arrow.dump(1);
    const auto out = dir / "out.txt";
    const std::string cmd =
        std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ") +
        "timeout 120 xvfb-run -a -s '-screen 0 800x1000x24' '" + RR_RAMPART_BIN + "' --data-dir '" +
        data().string() + "' --content-dir '" + content.string() + "' --exit-after 5 >'" +
        out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_NE(status, 0);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    const std::string said = text.str();
    // One error, listing each missing picture under it with the file and field that ask for it.
    const auto at = said.find("the pictures cannot be used");
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("the pictures cannot be used", at + 1), std::string::npos) << said;
    EXPECT_NE(said.find("no_such_arrow (templates/Arrow.json: sprite)", at), std::string::npos)
        << said;
}

}  // namespace
