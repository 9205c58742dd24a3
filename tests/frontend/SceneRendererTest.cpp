#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/Camera.hpp"
#include "engine/Engine.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/anim/SkeletonAnimation.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "frontend/Renderer.hpp"
#include "frontend/SceneRenderer.hpp"

using namespace engine;

namespace {

// Plain colours only, so every expected pixel is exact: a 180x320 target under a camera that
// shows 10 world units top to bottom, 32 pixels a unit, the world's origin in the middle.
class SceneRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.scenes.CreateScene("Test");
        auto& cam = engine.CreateObject("Camera");
        cam.transform.localPosition = {0, 0, -10};
        cam.AddComponent<Camera>()->orthographicSize = 5;
        surface = SDL_CreateRGBSurfaceWithFormat(0, 180, 320, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        renderer = std::make_unique<frontend::Renderer>(sdl);
        scene = std::make_unique<frontend::SceneRenderer>(*renderer);
    }
    void TearDown() override {
        scene.reset();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void Draw() {
        renderer->BeginFrame({0, 0, 0, 1});
        scene->Draw(engine);
        renderer->EndFrame();
    }
    uint32_t Pixel(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xffffff;
    }
    GameObject& Box(const char* name, Vec3 at, Color color, int order,
                    GameObject* parent = nullptr) {
        auto& g = engine.CreateObject(name, parent);
        g.transform.localPosition = at;
        auto* sr = g.AddComponent<SpriteRenderer>();
        sr->color = color;
        sr->sortingOrder = order;
        return g;
    }

    Engine engine;
    Engine::Scope scope{engine};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<frontend::Renderer> renderer;
    std::unique_ptr<frontend::SceneRenderer> scene;
};

constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kWhite = 0xffffff;

// World boxes by sorting order, then farther (higher) first; a world-space bar whose slider fill
// follows its value, over every world picture; the interface over all of it.
TEST_F(SceneRendererTest, DrawsWorldBySortingOrderAndDepthThenBarsThenTheInterface) {
    // Upper left: blue is drawn first whatever the objects' order, the red of a higher order on
    // top. Lower left: the nearer (lower) green covers the farther red.
    Box("OnTop", {-2, 2, 0}, {1, 0, 0, 1}, 1);
    Box("Under", {-2, 2, 0}, {0, 0, 1, 1}, 0).transform.localScale = {2, 2, 1};
    Box("Near", {-2, -2.5f, 0}, {0, 1, 0, 1}, 0);
    Box("Far", {-2, -2, 0}, {1, 0, 0, 1}, 0);

    // A health bar 2 x 0.5 units at (1, 0), a quarter full, over a box of a high order.
    Box("Body", {1, 0, 0}, {0, 0, 1, 1}, 50);
    // Placed by a plain parent: a rectangle's own position is its anchored one.
    auto& holder = engine.CreateObject("HealthBar");
    holder.transform.localPosition = {1, 0, 0};
    auto& bar = engine.CreateObject("Bar", &holder);
    bar.AddComponent<RectTransform>()->sizeDelta = {2, 0.5f};
    bar.AddComponent<Image>()->color = {1, 0, 0, 1};
    auto& fill = engine.CreateObject("Fill", &bar);
    auto* fillRect = fill.AddComponent<RectTransform>();
    fillRect->sizeDelta = {0, 0};
    fill.AddComponent<Image>()->color = {0, 1, 0, 1};
    auto* slider = bar.AddComponent<Slider>();
    slider->fillRect = fillRect;
    slider->SetValue(0.25f);

    // A white strip across the top of the screen.
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    auto& strip = engine.CreateObject("Strip", &canvas);
    auto* rt = strip.AddComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 120};  // of 1920: 20 pixels of 320
    strip.AddComponent<Image>()->color = {1, 1, 1, 1};
    auto& covered = Box("UnderTheStrip", {0, 4.9f, 0}, {0, 0, 1, 1}, 100);

    Draw();
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    // World (x, y) is pixel (90 + 32 x, 160 - 32 y).
    for (const Probe& p : {
             Probe{"the higher order on top", 26, 96, kRed},
             Probe{"the lower order around it", 26 - 24, 96, kBlue},
             Probe{"the nearer one covers the farther", 26, 160 + 72, kGreen},
             Probe{"the farther one above it", 26, 160 + 56, kRed},
             Probe{"the bar's fill, a quarter of it", 90 + 32 - 30, 160, kGreen},
             Probe{"the bar past its value", 90 + 32 + 10, 160, kRed},
             Probe{"the bar over a higher sprite", 90 + 32, 160 + 6, kRed},
             Probe{"the sprite below the bar", 90 + 32, 160 + 12, kBlue},
             Probe{"past the bar", 90 + 32 + 40, 160, 0},
             Probe{"the interface over the world", 90, 5, kWhite},
         })
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.what;

    // An inactive object draws nothing; a moved value moves the fill.
    covered.SetActive(false);
    bar.SetActive(false);
    Draw();
    EXPECT_EQ(Pixel(90 + 32 + 10, 160), kBlue) << "a hidden bar shows what is below it";
    bar.SetActive(true);
    slider->SetValue(1);
    Draw();
    EXPECT_EQ(Pixel(90 + 32 + 25, 160), kGreen) << "a full bar";
}

// A skeletal figure inside the interface (the bag screen's portrait) is drawn with the atlas's
// pictures of what its skin wears, inside its rectangle, after the graphics before it in the
// tree and under those after it.
TEST_F(SceneRendererTest, AFigureInTheInterfaceIsDrawnInItsPlaceWithItsSkin) {
    const auto dir = std::filesystem::path(RR_RAMPART_BIN).parent_path() / "art";
    if (!std::filesystem::exists(Atlas::IndexFile(dir, 1)))
        GTEST_SKIP() << "no atlas was built at " << dir;
    const Atlas atlas = Atlas::Load(Atlas::IndexFile(dir, 1));
    std::string error;
    ASSERT_TRUE(renderer->SetAtlas(atlas, error)) << error;
    const auto data = SkeletonData::FromJson(Json::parse(R"({
        "slots": [{"name": "body", "attachment": "body"}, {"name": "hat", "attachment": "hat"}],
        "skins": {"default": {"body": "commander_shirt", "hat": "commander_hair"},
                  "hat_crown": {"hat": "hat_crown"}}})"),
                                             "Commander.json");  // the atlas's Commander/*

    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    auto panel = [&](const char* name, Vec2 at, Vec2 size, Color color) -> GameObject& {
        auto& g = engine.CreateObject(name, &canvas);
        auto* rt = g.AddComponent<RectTransform>();
        rt->SetAnchoredPosition(at);
        rt->sizeDelta = size;
        if (color.a > 0) g.AddComponent<Image>()->color = color;
        return g;
    };
    // Screen units are 6 to a pixel (1080 x 1920 on 180 x 320); the canvas's origin is the
    // middle. The figure's box: pixels 40..140 across, 100..220 down, the figure in its middle;
    // the cover takes the box's right half.
    panel("Backdrop", {}, {1080, 1920}, {0, 0, 1, 1});
    auto& portrait = panel("Portrait", {0, 0}, {600, 720}, {0, 0, 0, 0});
    auto* figure = portrait.AddComponent<SkeletonAnimation>();
    figure->SetSkeletonData(data);
    panel("Cover", {150, 0}, {300, 720}, {1, 0, 0, 1});

    struct Count {
        int figure = 0, red = 0, gold = 0;
    };
    auto count = [&](int x0, int y0, int x1, int y1) {
        Count c;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = Pixel(x, y);
                const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
                c.red += p == kRed;
                c.figure += p != kBlue && p != kRed;
                c.gold += r > 200 && g > 150 && b < 70;
            }
        return c;
    };
    Draw();
    const Count box = count(40, 100, 90, 220), cover = count(90, 100, 140, 220);
    EXPECT_GT(box.figure, 800) << "the figure stands in its box";
    EXPECT_LT(box.gold, 5) << "no crown before it is worn";
    EXPECT_EQ(cover.red, 50 * 120) << "a later sibling covers the figure";
    EXPECT_EQ(count(0, 0, 180, 98).figure + count(0, 222, 180, 320).figure, 0)
        << "nothing of it above or below its box";

    figure->skeleton.SetSkin(data->FindSkin("hat_crown"));
    Draw();
    EXPECT_GT(count(40, 100, 90, 220).gold, 20) << "the worn crown shows";
    EXPECT_EQ(count(90, 100, 140, 220).red, 50 * 120);

    portrait.SetActive(false);
    Draw();
    EXPECT_EQ(count(40, 100, 90, 220).figure, 0) << "a hidden portrait draws nothing";
}

}  // namespace
