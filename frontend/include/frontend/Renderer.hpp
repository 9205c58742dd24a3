#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Atlas.hpp"
#include "engine/Math.hpp"

namespace frontend {

// A rectangle in target pixels, origin top left, y down.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Where a picture goes: its pivot lands on `position`; `scale` is target pixels per atlas pixel
// (negative mirrors); `rotation` turns it counter-clockwise as seen, in degrees.
struct SpritePlacement {
    engine::Vec2 position{};
    engine::Vec2 scale{1, 1};
    float rotation = 0;
    std::optional<engine::Vec2> pivot;  // fraction, x from the left, y from the bottom
};

struct FrameStats {
    int drawCalls = 0;  // geometry submissions to the SDL renderer
    int quads = 0;
    int texts = 0;
};

// Horizontal and vertical placement of a text inside its box: 0 start, 1 centre, 2 end.
struct TextAlign {
    int horizontal = 1, vertical = 1;
};

// The drawing interface every front end shares (desktop window, browser build over WebGL): atlas
// pictures with transform, tint and alpha, nine-slice boxes, solid rectangles, text, a clip
// rectangle; things are drawn in the order they are given. Quads that use the same texture and
// clip in a row go to the SDL renderer as one geometry call, so a frame of one atlas page costs
// a call per clip change or text, not one per picture.
//
// Only SDL's renderer API is used, so any SDL backend works (software, OpenGL, WebGL).
class Renderer {
  public:
    // `renderer` must outlive this; nothing here owns it.
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Uploads the atlas's pages. False, with `error`, when a texture cannot be made; the old
    // atlas is dropped either way.
    bool SetAtlas(const engine::Atlas& atlas, std::string& error);
    const engine::Atlas* atlas() const { return atlas_; }
    // Null for a picture the atlas does not hold (or with no atlas).
    const engine::AtlasRegion* Find(std::string_view name) const;
    // On a renderer whose scaling is slow (software), pictures drawn upright at this scale
    // (target pixels per atlas pixel) come from copies of the pages resampled once to it, so
    // they are copied unscaled. Elsewhere, or for 0 or 1, nothing changes.
    void SetPictureScale(float scale);
    // The DejaVu file texts use; false when it cannot be opened (texts are then skipped).
    bool SetFont(const std::string& path);

    // Starts a frame on the current target: clears it, resets the clip and the counters.
    void BeginFrame(engine::Color clear);
    // Sends what is still batched. Call before reading pixels or presenting.
    void EndFrame();
    const FrameStats& stats() const { return stats_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Sprite(const engine::AtlasRegion& region, const SpritePlacement& at, engine::Color tint);
    // The part `part` of the picture (fractions of it, origin top left) stretched over `dst`.
    void SpriteIn(const engine::AtlasRegion& region, const PixelRect& dst, engine::Color tint,
                  const PixelRect& part = {0, 0, 1, 1});
    // The picture's slice borders stay `borderScale` target pixels per atlas pixel, the middle
    // stretches; a picture without borders is stretched whole.
    void NineSlice(const engine::AtlasRegion& region, const PixelRect& dst, float borderScale,
                   engine::Color tint);
    // A convex polygon of the picture: corners in target pixels with their picture fractions.
    void SpriteFan(const engine::AtlasRegion& region, const std::vector<engine::Vec2>& corners,
                   const std::vector<engine::Vec2>& parts, engine::Color tint);
    void FillRect(const PixelRect& dst, engine::Color color);
    // UTF-8 text of `pixelSize` target pixels in `box`; lines break at '\n'. A `shadow` above
    // 0 puts a dark copy that many pixels down and right, for text over busy pictures.
    void Text(std::string_view utf8, float pixelSize, const PixelRect& box, TextAlign align,
              engine::Color color, float shadow = 0);

    // Later drawing is clipped to `clip` (target pixels); nothing to lift the clip.
    void SetClip(const std::optional<PixelRect>& clip);

    // A layer over the whole target that `draw` paints once and that is shown again, copied
    // whole and opaque, while `key` stays the same (the ground under a camera that keeps still).
    // Without render targets `draw` simply runs every time.
    void CachedLayer(uint64_t key, const std::function<void()>& draw);

  private:
    struct PageTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // the page plus the solid rows below it
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
    };
    struct ClipState {
        bool on = false;
        SDL_Rect rect{};
        bool operator==(const ClipState& o) const {
            return on == o.on && (!on || (rect.x == o.rect.x && rect.y == o.rect.y &&
                                          rect.w == o.rect.w && rect.h == o.rect.h));
        }
    };

    void Use(SDL_Texture* texture);
    void Flush();
    void Quad(const engine::Vec2 (&corners)[4], const engine::Vec2 (&uv)[4], engine::Color tint);
    void ReleaseTextures();
    void DropStaleTexts();
    TTF_Font* Font(int pixelSize);
    CachedText* TextTexture(std::string_view utf8, int pixelSize);

    SDL_Renderer* renderer_;
    // Texels added to a picture's texture coordinates. SDL's software renderer turns an upright
    // quad into a copy whose source rectangle it truncates from them; a coordinate that lands
    // a rounding error below a whole texel loses it, and the copy, one texel wider or narrower
    // than its target, goes through the slow scaling blender (and samples its neighbour).
    float texelBias_ = 0;
    const engine::Atlas* atlas_ = nullptr;
    std::vector<PageTexture> pages_;
    int width_ = 0, height_ = 0;
    uint64_t frame_ = 0;

    // The batch being built: one texture, one clip.
    SDL_Texture* batchTexture_ = nullptr;
    ClipState batchClip_, wantedClip_, appliedClip_;
    bool clipApplied_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    FrameStats stats_;

    // The pages resampled to `pictureScale_`, and where each picture lies on them.
    float pictureScale_ = 0;
    std::vector<PageTexture> scaledPages_;
    std::unordered_map<const engine::AtlasRegion*, engine::AtlasRegion> scaledRegions_;
    void ReleaseScaled();

    SDL_Texture* layer_ = nullptr;
    uint64_t layerKey_ = 0;
    bool layerValid_ = false;
    int layerWidth_ = 0, layerHeight_ = 0;

    std::string fontPath_;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, CachedText> texts_;  // key: size, then the text
};

}  // namespace frontend
