/*
 * Draws small frames through the renderer onto a 200 by 200 picture in memory, then judges them by
 * the draw call and quad counts or by the pixels left behind. The fixture builds a new surface,
 * SDL renderer and atlas for each test, and skips the test when no atlas index exists. Every check
 * follows the same order: begin a frame, draw, end it, and only then read the counts or pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Atlas.hpp"
#include "frontend/Renderer.hpp"

namespace {

using frontend::PixelRect;
using frontend::Renderer;
using frontend::SpritePlacement;

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A software renderer over a picture in memory, with the atlas the build made.
class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto dir = std::filesystem::path(RR_RAMPART_BIN).parent_path() / "art";
        // A skip here returns from SetUp and the test body never runs, but TearDown still does,
        // with the SDL pointers null.
        if (!std::filesystem::exists(engine::Atlas::IndexFile(dir, 1)))
            GTEST_SKIP() << "no atlas was built at " << dir;
        atlas = engine::Atlas::Load(engine::Atlas::IndexFile(dir, 1));
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        renderer = std::make_unique<Renderer>(sdl);
        std::string error;
        ASSERT_TRUE(renderer->SetAtlas(atlas, error)) << error;
        renderer->SetFont(kFont);
        // Only page 0 is kept, so pictures from this list share one texture and can go out in one
        // call. The pointers come from the atlas member, which must not be reloaded while they are
        // in use.
        for (const std::string& name : atlas.Names())
            if (atlas.Find(name)->page == 0) pagePictures.push_back(atlas.Find(name));
        ASSERT_GE(pagePictures.size(), 10u);
    }
    // Goes in reverse order of creation: the renderer uses the SDL renderer, which in turn draws
    // into the surface. The null checks cover a SetUp that stopped early.
    void TearDown() override {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    // The pitch is in bytes, so dividing by 4 gives pixels a row: with a pitch of 800, Pixel(5, 2)
    // reads element 405. The mask drops alpha, so the opaque black background reads as 0.
    uint32_t Pixel(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xffffff;
    }
    void SpriteAt(const engine::AtlasRegion& region, float x, float y) {
        SpritePlacement p;
        p.position = {x, y};
        renderer->Sprite(region, p, {});
    }

    engine::Atlas atlas;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::vector<const engine::AtlasRegion*> pagePictures;
};

// Quads of one page go to SDL as one geometry call however many there are; only a change of
// texture (a text) or of the clip starts another.
TEST_F(RendererTest, QuadsOfOnePageAreOneGeometryCallUntilTheTextureOrClipChanges) {
    struct Case {
        const char* what;
        std::function<void()> draw;
        int calls, quads;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0, 0},
        {"500 pictures of one page",
         [&] {
             // Positions stay between 40 and 159 both ways, so no picture is dropped for lying off
             // the target: i = 499 lands at (59, 86).
             for (int i = 0; i < 500; ++i)
                 SpriteAt(*pagePictures[size_t(i) % pagePictures.size()], float(40 + i % 120),
                          float(40 + i / 3 % 120));
         },
         1, 500},
        {"pictures wholly off the target, on every side, and one across its edge",
         [&] {
             // Each position is 400 pixels beyond one edge, and none of the four may add a quad.
             for (const auto& [x, y] : {std::pair{-400.0f, 100.0f},
                                        {600.0f, 100.0f},
                                        {100.0f, -400.0f},
                                        {100.0f, 600.0f}})
                 SpriteAt(*pagePictures[0], x, y);
             // Spans x -50 to 10 and y 190 to 220, so a 10 by 10 corner shows and this is the one
             // quad counted.
             renderer->FillRect({-50, 190, 60, 30}, {1, 0, 0, 1});
         },
         1, 1},
        {"pictures, nine-slices and solid boxes mixed",
         [&] {
             for (int i = 0; i < 20; ++i) {
                 SpriteAt(*pagePictures[size_t(i)], 50, 50);
                 // One geometry call takes one texture, so a solid box has to draw with the page's
                 // own texture to stay in the batch.
                 renderer->FillRect({0, 0, 10, 10}, {1, 0, 0, 1});
                 renderer->NineSlice(*atlas.Find("ui/panel"), {10, 10, 120, 80}, 1, {});
             }
         },
         1, 20 * (1 + 1 + 9)},
        {"a clip in the middle",
         [&] {
             SpriteAt(*pagePictures[0], 50, 50);
             // Setting and lifting the clip splits the four pictures into runs of one, two and
             // one, hence three calls.
             renderer->SetClip(PixelRect{0, 0, 100, 100});
             SpriteAt(*pagePictures[1], 50, 50);
             SpriteAt(*pagePictures[2], 50, 50);
             renderer->SetClip(std::nullopt);
             SpriteAt(*pagePictures[3], 50, 50);
         },
         3, 4},
        {"a text between pictures",
         [&] {
             SpriteAt(*pagePictures[0], 50, 50);
             // The whole string counts as one quad with its own texture, so the pictures on either
             // side can't share a call.
             renderer->Text("Gold 12", 20, {0, 0, 200, 40}, {}, {1, 1, 1, 1});
             SpriteAt(*pagePictures[1], 50, 50);
         },
         3, 3},
        {"an invisible picture draws nothing",
         [&] {
             // A tint with zero alpha is dropped before it becomes a quad, so not even an empty
             // call is made.
             renderer->Sprite(*pagePictures[0], {}, {1, 1, 1, 0});
         },
         0, 0},
    };
    for (const Case& c : cases) {
        renderer->BeginFrame({0, 0, 0, 1});
        c.draw();
        renderer->EndFrame();
        // The counts must start again with each frame, or the 500 quads of an earlier case would
        // show up in the later ones.
        EXPECT_EQ(renderer->stats().drawCalls, c.calls) << c.what;
        EXPECT_EQ(renderer->stats().quads, c.quads) << c.what;
    }
}

// What the calls draw lands where they say: a picture around its pivot, mirrored by a negative
// scale, tinted, and cut by the clip.
TEST_F(RendererTest, PicturesLandAroundTheirPivotTintedAndClipped) {
    const engine::AtlasRegion& panel = *atlas.Find("ui/panel_dark");
    renderer->BeginFrame({0, 0, 0, 1});
    SpritePlacement p;
    p.position = {100, 100};
    p.pivot = engine::Vec2{0, 1};  // top left on the position
    p.scale = {2, 2};
    renderer->Sprite(panel, p, {});
    renderer->EndFrame();
    // Sizes as drawn, at twice the region's. The middle probes lie one region width and height
    // from (100, 100), so they stay on the target only while the region is under 100 pixels a
    // side.
    const int w = panel.width * 2, h = panel.height * 2;
    EXPECT_NE(Pixel(100 + w / 2, 100 + h / 2), 0u) << "inside the picture";
    EXPECT_EQ(Pixel(98, 100 + h / 2), 0u) << "left of its pivot";
    EXPECT_EQ(Pixel(100 + w / 2, 97), 0u) << "above its top";

    renderer->BeginFrame({0, 0, 0, 1});
    renderer->SetClip(PixelRect{0, 0, 100, 200});
    // The box spans x 50 to 150 and the clip ends at 100, so x = 75 is painted while x = 125 is in
    // the box but cut.
    renderer->FillRect({50, 50, 100, 100}, {1, 0, 0, 1});
    renderer->EndFrame();
    EXPECT_EQ(Pixel(75, 100), 0xff0000u) << "red inside the clip";
    EXPECT_EQ(Pixel(125, 100), 0u) << "nothing past the clip";

    renderer->BeginFrame({0, 0, 0, 1});
    p.scale = {-2, 2};  // mirrored: the picture now lies left of its pivot
    // The tint multiplies the picture's colours, so red and blue must come out as exactly 0.
    renderer->Sprite(panel, p, {0, 1, 0, 1});
    renderer->EndFrame();
    const uint32_t mirrored = Pixel(100 - w / 2, 100 + h / 2);
    EXPECT_NE(mirrored, 0u);
    EXPECT_EQ(mirrored & 0xff00ffu, 0u) << "a green tint leaves only green";
    EXPECT_EQ(Pixel(100 + w / 2, 100 + h / 2), 0u);
}

// Stretched boxes placed between pixels (interface layout gives fractions) leave no seam
// between their pieces.
TEST_F(RendererTest, NineSliceBetweenPixelsHasNoSeams) {
    const engine::AtlasRegion& pill = *atlas.Find("ui/currency_bar");
    for (float y : {12.0f, 12.5f, 12.3f, 12.7f}) {
        renderer->BeginFrame({0, 0, 0, 1});
        renderer->NineSlice(pill, {30.4f, y, 150, 45.2f}, 0.75f, {});
        renderer->EndFrame();
        // Walks down column 100, inside the box, across the joins between the top, middle and
        // bottom pieces; a gap there would show the black background. For all four offsets the
        // rows are 16 to 52, which leaves out the box's own top and bottom edges.
        for (int row = int(y) + 4; row < int(y + 45) - 4; ++row)
            ASSERT_NE(Pixel(100, row), 0u) << "a seam at row " << row << " for a box at " << y;
    }
}

// Text in two scripts: Cyrillic has glyphs in the font, so it covers pixels like Latin does.
TEST_F(RendererTest, TextDrawsLatinAndCyrillicInsideItsBox) {
    // Returns the number of non-black pixels inside the upper left 150 by 40 area, then the number
    // elsewhere. BeginFrame has to clear the target, or the second text would be credited with the
    // first one's pixels.
    auto covered = [&](const char* text) {
        renderer->BeginFrame({0, 0, 0, 1});
        renderer->Text(text, 24, {0, 0, 200, 200}, {0, 0}, {1, 1, 1, 1});
        renderer->EndFrame();
        int inside = 0, outside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (Pixel(x, y)) ++(y < 40 && x < 150 ? inside : outside);
        return std::pair{inside, outside};
    };
    const auto latin = covered("Victory");
    const auto cyrillic = covered("Победа");
    EXPECT_GT(latin.first, 100);
    EXPECT_GT(cyrillic.first, 100);
    EXPECT_EQ(latin.second, 0) << "the upper left box only";
    EXPECT_EQ(cyrillic.second, 0);
}

}  // namespace
