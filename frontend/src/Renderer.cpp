/*
 * Turns pictures, boxes, rectangles and text into textured triangles and hands them to SDL in
 * batches. Drawing methods choose a texture through Use() and append corners, mostly through
 * Quad(); Flush() submits the run when the texture or clip changes, or when the frame ends. The
 * clip is tracked three times: as the caller wants it, as the open batch needs it, and as SDL last
 * got it. A batch holds a bare texture pointer, so it has to be flushed before its texture is
 * destroyed or the render target changes. BeginFrame() comes before drawing, since it reads the
 * target size that Quad() culls against.
 */
#include "frontend/Renderer.hpp"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

// Rows of opaque white under each page, so solid rectangles batch with the pictures.
constexpr int kSolidRows = 2;
// A text not drawn for this many frames gives its texture back.
constexpr uint64_t kTextKeepFrames = 120;

// Clamping comes first because converting an out-of-range float to an integer is undefined. Adding
// 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
Uint8 Channel(float v) {
    return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color ToSdl(engine::Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Straight-alpha RGBA rows to ARGB words, the software renderer's own format, so copies need
// no conversion; `solidRows` rows of opaque white follow.
SDL_Texture* MakePage(SDL_Renderer* r, int width, int height, const uint8_t* rgba, int solidRows) {
    const int h = height + solidRows;
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, h);
    if (!t) return nullptr;
    // Everything starts white and only the first width * height words are overwritten, which
    // leaves the solid rows below the picture white. With a null `rgba` the whole page stays
    // white.
    std::vector<uint32_t> pixels(size_t(width) * size_t(h), 0xffffffffu);
    if (rgba)
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            const uint8_t* p = rgba + i * 4;
            pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    // The pitch is in bytes, four for each pixel.
    SDL_UpdateTexture(t, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// The region's pixels resampled to `w` x `h` by averaging the source pixels each target pixel
// covers (weighted by alpha, so edges do not darken), into `out` (RGBA rows of `outWidth`).
void Resample(const engine::AtlasPage& page, const engine::AtlasRegion& r, int w, int h,
              std::vector<uint8_t>& out, int outWidth, int ox, int oy) {
    // Source pixels per target pixel. A region 10 wide resampled to 4 gives 2.5, so target column
    // 1 covers the source from 2.5 to 5.
    const double sx = double(r.width) / w, sy = double(r.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            double acc[4] = {0, 0, 0, 0}, area = 0;
            // Rounding can push the upper end just past the region, so both loops also stop at its
            // edge; otherwise a neighbouring picture on the page would bleed in.
            for (int py = int(y0); py < int(std::ceil(y1)) && py < r.height; ++py)
                for (int px = int(x0); px < int(std::ceil(x1)) && px < r.width; ++px) {
                    // The overlap of this source pixel with the covered span: for 2.5 to 5, pixel
                    // 2 counts half and pixels 3 and 4 count whole.
                    const double wx = std::min(x1, double(px + 1)) - std::max(x0, double(px));
                    const double wy = std::min(y1, double(py + 1)) - std::max(y0, double(py));
                    const double a = wx * wy;
                    const uint8_t* p =
                        &page.rgba[(size_t(r.y + py) * size_t(page.width) + size_t(r.x + px)) * 4];
                    const double alpha = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) acc[c] += p[c] * alpha * a;
                    acc[3] += alpha * a;
                    area += a;
                }
            uint8_t* o = &out[(size_t(oy + y) * size_t(outWidth) + size_t(ox + x)) * 4];
            // Dividing by the summed alpha turns the weighted colour back into straight alpha.
            // Where nothing is visible the sum is 0, and the colour is set to 0 instead of
            // dividing.
            for (int c = 0; c < 3; ++c)
                o[c] = uint8_t(acc[3] > 0 ? std::clamp(acc[c] / acc[3], 0.0, 255.0) + 0.5 : 0);
            const double alpha = area > 0 ? acc[3] / area : 0;
            o[3] = uint8_t(std::clamp(alpha * 255.0, 0.0, 255.0) + 0.5);
        }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE))
        texelBias_ = 0.25f;
}

// Pages and regions are cleared together because the regions refer to pages by index. Sprite()
// reads an empty page list as having no resampled copies and draws from the full pages.
void Renderer::ReleaseScaled() {
    for (auto& p : scaledPages_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    scaledPages_.clear();
    scaledRegions_.clear();
}

void Renderer::SetPictureScale(float scale) {
    if (scale == pictureScale_) return;
    // The open batch may still name one of the resampled pages destroyed next.
    Flush();
    ReleaseScaled();
    // Stored before the early returns below, so that SetAtlas() can build the copies later for a
    // scale that was set without an atlas.
    pictureScale_ = scale;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    if (!atlas_ || !(info.flags & SDL_RENDERER_SOFTWARE) || scale <= 0 ||
        std::abs(scale - 1) < 1e-3f)
        return;
    const auto& pages = atlas_->pages();
    std::vector<std::vector<uint8_t>> scaled(pages.size());
    std::vector<std::pair<int, int>> sizes(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        // Rounding up and adding one leaves room for regions whose position and size are rounded
        // separately. A page 100 wide at scale 0.75 becomes 76 wide.
        sizes[i] = {int(std::ceil(float(pages[i].width) * scale)) + 1,
                    int(std::ceil(float(pages[i].height) * scale)) + 1};
        scaled[i].assign(size_t(sizes[i].first) * size_t(sizes[i].second) * 4, 0);
    }
    for (const std::string& name : atlas_->Names()) {
        const engine::AtlasRegion* r = atlas_->Find(name);
        if (!r || size_t(r->page) >= pages.size()) continue;
        engine::AtlasRegion s = *r;
        // Positions round down and sizes to nearest: x 10 and width 21 at scale 0.75 become 7 and
        // 16. Very small pictures keep at least one pixel.
        s.x = int(std::floor(float(r->x) * scale));
        s.y = int(std::floor(float(r->y) * scale));
        s.width = std::max(1, int(std::lround(float(r->width) * scale)));
        s.height = std::max(1, int(std::lround(float(r->height) * scale)));
        const auto [pw, ph] = sizes[size_t(r->page)];
        // A copy that would reach past its page is left out of the map, and Sprite() then draws
        // that picture from the full page.
        if (s.x + s.width > pw || s.y + s.height > ph) continue;
        Resample(pages[size_t(r->page)], *r, s.width, s.height, scaled[size_t(r->page)], pw, s.x,
                 s.y);
        // The key is the address of the atlas's region, so Sprite() finds the copy only when it is
        // given that very object, not a duplicate of it.
        scaledRegions_[r] = s;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        SDL_Texture* t =
            MakePage(renderer_, sizes[i].first, sizes[i].second, scaled[i].data(), kSolidRows);
        if (!t) {
            // Sprite() indexes the resampled pages by the region's page number, so an incomplete
            // set is no use and is dropped whole.
            ReleaseScaled();
            return;
        }
        scaledPages_.push_back({t, sizes[i].first, sizes[i].second + kSolidRows});
    }
}

// The layer is released separately because ReleaseTextures() also runs on a change of atlas, which
// only marks the layer as outdated.
Renderer::~Renderer() {
    ReleaseTextures();
    if (layer_) SDL_DestroyTexture(layer_);
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

void Renderer::CachedLayer(uint64_t key, const std::function<void()>& draw) {
    // A failed creation leaves the layer null, so the next call tries again. The sizes are raised
    // to at least 1 because SDL refuses an empty texture.
    if (!layer_ || layerWidth_ != width_ || layerHeight_ != height_) {
        if (layer_) SDL_DestroyTexture(layer_);
        layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   std::max(width_, 1), std::max(height_, 1));
        layerWidth_ = width_;
        layerHeight_ = height_;
        layerValid_ = false;
    }
    // Quads batched so far belong to the current target and have to reach it before the target is
    // switched.
    Flush();
    if (!layer_ || SDL_SetRenderTarget(renderer_, layer_) != 0) {
        draw();
        return;
    }
    if (!layerValid_ || layerKey_ != key) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        // The layer is painted without the caller's clip, because it is reused later under other
        // clips. Clearing the applied flag makes the next Flush() set the clip anew on this
        // target.
        const ClipState clip = wantedClip_;
        wantedClip_ = {};
        clipApplied_ = false;
        draw();
        // Sent while the layer is still the target; otherwise the last quads would land outside it
        // and be missing from every reuse.
        Flush();
        wantedClip_ = clip;
        layerKey_ = key;
        layerValid_ = true;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    clipApplied_ = false;  // a new target starts unclipped
    // The copy below bypasses the batch, so SDL's clip is lifted by hand and the record matched to
    // it. The caller's clip returns with the next Flush() that needs it.
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_ = {};
    clipApplied_ = true;
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, layer_, nullptr, nullptr);
    ++stats_.drawCalls;
}

void Renderer::ReleaseTextures() {
    ReleaseScaled();
    for (auto& p : pages_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    pages_.clear();
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    texts_.clear();
    // A texture made later may get the address of a destroyed one, and Use() would then mistake it
    // for the texture already in the batch.
    batchTexture_ = nullptr;
}

bool Renderer::SetAtlas(const engine::Atlas& atlas, std::string& error) {
    Flush();
    ReleaseTextures();
    atlas_ = nullptr;
    // Pages gather in a local list and replace the members only once all uploads have worked.
    // After a failure those already made are destroyed and no atlas is set.
    std::vector<PageTexture> pages;
    auto upload = [&](int width, int height, const uint8_t* rgba) -> bool {
        SDL_Texture* t = MakePage(renderer_, width, height, rgba, kSolidRows);
        if (!t) {
            error = std::string("cannot make a texture: ") + SDL_GetError();
            return false;
        }
        pages.push_back({t, width, height + kSolidRows});
        return true;
    };
    for (const engine::AtlasPage& p : atlas.pages())
        if (!upload(p.width, p.height, p.rgba.data())) {
            for (auto& made : pages) SDL_DestroyTexture(made.texture);
            return false;
        }
    pages_ = std::move(pages);
    atlas_ = &atlas;
    // The cached layer may show pictures of the previous atlas, so it is repainted even if its key
    // is unchanged.
    layerValid_ = false;
    const float scale = pictureScale_;
    // Resetting the stored scale gets past the unchanged-scale return in SetPictureScale(), which
    // then builds the copies from the new pages.
    pictureScale_ = 0;
    SetPictureScale(scale);
    return true;
}

const engine::AtlasRegion* Renderer::Find(std::string_view name) const {
    return atlas_ ? atlas_->Find(name) : nullptr;
}

bool Renderer::SetFont(const std::string& path) {
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    // Opening the file here only proves that it can be read. Font() opens it again for each size
    // on first use.
    SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb");
    if (!f) return false;
    SDL_RWclose(f);
    fontPath_ = path;
    return true;
}

void Renderer::BeginFrame(engine::Color clear) {
    ++frame_;
    stats_ = {};
    // Read anew each frame, so a resized target is picked up for culling and for the cached layer.
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // SDL's clip was lifted just above, so all three records start out unclipped and count as
    // applied.
    appliedClip_ = wantedClip_ = batchClip_ = {};
    clipApplied_ = true;
    const SDL_Color c = ToSdl(clear);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
    // This page fills pages_ while atlas_ stays null, which is why the picture methods test for
    // the atlas as well as the page number.
    if (pages_.empty()) {
        // A white texture of its own keeps solid rectangles and text working without an atlas.
        PageTexture white;
        white.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                          SDL_TEXTUREACCESS_STATIC, 1, kSolidRows);
        if (white.texture) {
            const uint32_t px[kSolidRows] = {0xffffffffu, 0xffffffffu};
            SDL_UpdateTexture(white.texture, nullptr, px, 4);
            SDL_SetTextureBlendMode(white.texture, SDL_BLENDMODE_BLEND);
            white.width = 1;
            white.height = kSolidRows;
            pages_.push_back(white);
        }
    }
}

void Renderer::EndFrame() {
    Flush();
    DropStaleTexts();
}

void Renderer::SetClip(const std::optional<PixelRect>& clip) {
    ClipState c;
    if (clip) {
        c.on = true;
        // The clip grows outwards to whole pixels: x 10.4 with width 5.2 covers 10 to 16, so it is
        // 6 wide.
        c.rect = {int(std::floor(clip->x)), int(std::floor(clip->y)),
                  int(std::ceil(clip->x + clip->w) - std::floor(clip->x)),
                  int(std::ceil(clip->y + clip->h) - std::floor(clip->y))};
    }
    // Only noted here. Use() compares it with the batch's clip, so a clip set and undone with no
    // drawing between does not break the batch.
    wantedClip_ = c;
}

void Renderer::Use(SDL_Texture* texture) {
    // Flush() draws with the batch's old texture and clip, so it has to run before the two
    // assignments below.
    if (texture != batchTexture_ || !(wantedClip_ == batchClip_)) Flush();
    batchTexture_ = texture;
    batchClip_ = wantedClip_;
}

void Renderer::Flush() {
    if (indices_.empty()) return;
    if (!clipApplied_ || !(appliedClip_ == batchClip_)) {
        SDL_RenderSetClipRect(renderer_, batchClip_.on ? &batchClip_.rect : nullptr);
        appliedClip_ = batchClip_;
        clipApplied_ = true;
    }
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), int(vertices_.size()),
                       indices_.data(), int(indices_.size()));
    ++stats_.drawCalls;
    vertices_.clear();
    indices_.clear();
}

void Renderer::Quad(const engine::Vec2 (&corners)[4], const engine::Vec2 (&uv)[4],
                    engine::Color tint) {
    // The corners join whatever batch is open, so the caller has to call Use() with the right
    // texture first.
    const SDL_Color c = ToSdl(tint);
    if (c.a == 0) return;
    // Wholly off the target: nothing to send.
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Tests the bounding box, so a rotated quad whose box touches the target is still sent even if
    // the quad itself misses it.
    if (maxX <= 0 || maxY <= 0 || minX >= float(width_) || minY >= float(height_)) return;
    // Indices count from this quad's first vertex. With 8 vertices already batched they are 8, 9,
    // 10 and 8, 10, 11, two triangles sharing a diagonal.
    const int base = int(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({{corners[i].x, corners[i].y}, c, {uv[i].x, uv[i].y}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    ++stats_.quads;
}

void Renderer::Sprite(const engine::AtlasRegion& region, const SpritePlacement& at,
                      engine::Color tint) {
    // A negative page number converts to a huge size_t and is refused as well.
    if (size_t(region.page) >= pages_.size() || !atlas_) return;
    // Upright at the resampled scale: the resampled copy, on whole pixels, copied unscaled.
    if (!scaledPages_.empty() && at.rotation == 0 &&
        std::abs(std::abs(at.scale.x) - pictureScale_) < pictureScale_ * 0.005f &&
        std::abs(std::abs(at.scale.y) - pictureScale_) < pictureScale_ * 0.005f)
        if (auto it = scaledRegions_.find(&region); it != scaledRegions_.end()) {
            const engine::AtlasRegion& s = it->second;
            const PageTexture& page = scaledPages_[size_t(s.page)];
            Use(page.texture);
            // The pivot is a fraction of the picture, so it holds for the resampled copy
            // unchanged.
            const engine::Vec2 pivot = at.pivot.value_or(region.pivot);
            const float w = float(s.width), h = float(s.height);
            // A mirrored picture lies on the other side of its pivot.
            const float px = at.scale.x < 0 ? 1 - pivot.x : pivot.x;
            const float py = at.scale.y < 0 ? 1 - pivot.y : pivot.y;
            // A copy 15 wide with its pivot at 0.5 and position 100 would start at 92.5 and is
            // moved to 93.
            const float left = std::round(at.position.x - px * w);
            const float top = std::round(at.position.y - (1 - py) * h);
            float u0 = (float(s.x) + texelBias_) / float(page.width);
            float u1 = (float(s.x + s.width) + texelBias_) / float(page.width);
            // The corners stay in upright order here, so mirroring is done by exchanging the
            // texture coordinates instead.
            if (at.scale.x < 0) std::swap(u0, u1);
            float v0 = (float(s.y) + texelBias_) / float(page.height);
            float v1 = (float(s.y + s.height) + texelBias_) / float(page.height);
            if (at.scale.y < 0) std::swap(v0, v1);
            const engine::Vec2 corners[4] = {
                {left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}};
            const engine::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            return Quad(corners, uv, tint);
        }
    const PageTexture& page = pages_[size_t(region.page)];
    Use(page.texture);
    const engine::Vec2 pivot = at.pivot.value_or(region.pivot);

    // A negative scale makes the width or height negative. The sides then change places around the
    // pivot, which mirrors the picture with the texture coordinates left alone.
    const float w = float(region.width) * at.scale.x, h = float(region.height) * at.scale.y;
    // Corners around the pivot, y down: top left, top right, bottom right, bottom left.
    const float left = -pivot.x * w, right = (1 - pivot.x) * w;
    const float top = -(1 - pivot.y) * h, bottom = pivot.y * h;
    const engine::Vec2 local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    // The signs below give a counter-clockwise turn with y pointing down: at 90 degrees a corner
    // 10 to the right of the pivot ends up 10 above it.
    const float rad = at.rotation * float(M_PI) / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    engine::Vec2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {at.position.x + local[i].x * cs + local[i].y * sn,
                      at.position.y - local[i].x * sn + local[i].y * cs};
    const float u0 = (float(region.x) + texelBias_) / float(page.width);
    const float u1 = (float(region.x + region.width) + texelBias_) / float(page.width);
    const float v0 = (float(region.y) + texelBias_) / float(page.height);
    const float v1 = (float(region.y + region.height) + texelBias_) / float(page.height);
    const engine::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Quad(corners, uv, tint);
}

void Renderer::SpriteIn(const engine::AtlasRegion& region, const PixelRect& dst, engine::Color tint,
                        const PixelRect& part) {
    if (size_t(region.page) >= pages_.size() || !atlas_ || dst.w <= 0 || dst.h <= 0) return;
    const PageTexture& page = pages_[size_t(region.page)];
    Use(page.texture);
    // The part is measured inside the region. For a region at x 100, 40 wide, a part at 0.25 with
    // width 0.5 covers texels 110 to 130, before the bias.
    const float x = float(region.x) + texelBias_, y = float(region.y) + texelBias_;
    const float u0 = (x + part.x * float(region.width)) / float(page.width);
    const float u1 = (x + (part.x + part.w) * float(region.width)) / float(page.width);
    const float v0 = (y + part.y * float(region.height)) / float(page.height);
    const float v1 = (y + (part.y + part.h) * float(region.height)) / float(page.height);
    const engine::Vec2 corners[4] = {{dst.x, dst.y},
                                     {dst.x + dst.w, dst.y},
                                     {dst.x + dst.w, dst.y + dst.h},
                                     {dst.x, dst.y + dst.h}};
    const engine::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Quad(corners, uv, tint);
}

void Renderer::NineSlice(const engine::AtlasRegion& region, const PixelRect& dst, float borderScale,
                         engine::Color tint) {
    const auto& s = region.slice;  // left, top, right, bottom in 1x pixels
    if (s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0) return SpriteIn(region, dst, tint);
    // Borders in atlas pixels (the index gives them at its own scale), then on the target; a
    // box smaller than its borders shrinks them in proportion rather than folding over.
    float bl = float(s[0]), bt = float(s[1]), br = float(s[2]), bb = float(s[3]);
    // Neither border may pass the middle of the picture, so opposite borders can meet but not
    // overlap.
    bl = std::min(bl, float(region.width) / 2);
    br = std::min(br, float(region.width) / 2);
    bt = std::min(bt, float(region.height) / 2);
    bb = std::min(bb, float(region.height) / 2);
    float dl = bl * borderScale, dr = br * borderScale, dt = bt * borderScale,
          db = bb * borderScale;
    // Borders of 20 and 10 in a box 15 wide are both halved, to 10 and 5, and fill it exactly.
    if (dl + dr > dst.w && dl + dr > 0) {
        const float f = dst.w / (dl + dr);
        dl *= f;
        dr *= f;
    }
    if (dt + db > dst.h && dt + db > 0) {
        const float f = dst.h / (dt + db);
        dt *= f;
        db *= f;
    }
    // Cell edges on whole pixels: pieces that meet between pixels leave a seam on renderers
    // that round each piece on its own.
    const float xs[4] = {std::round(dst.x), std::round(dst.x + dl), std::round(dst.x + dst.w - dr),
                         std::round(dst.x + dst.w)};
    const float ys[4] = {std::round(dst.y), std::round(dst.y + dt), std::round(dst.y + dst.h - db),
                         std::round(dst.y + dst.h)};
    const float W = float(region.width), H = float(region.height);
    // The cuts in picture fractions, matching the target edges above: a picture 40 wide with
    // borders of 10 gives 0, 0.25, 0.75 and 1.
    float us[4] = {0, bl / W, 1 - br / W, 1};
    float vs[4] = {0, bt / H, 1 - bb / H, 1};
    // Borders that meet leave no middle to stretch: the one pixel row or column where they
    // meet stretches instead.
    auto widen = [](float(&f)[4], float size) {
        // With borders of 20 and 20 in a picture 40 wide both cuts are 0.5; they move to 0.4875
        // and 0.5125, one pixel apart.
        if (f[2] - f[1] >= 1 / size) return;
        const float mid = (f[1] + f[2]) / 2;
        f[1] = mid - 0.5f / size;
        f[2] = mid + 0.5f / size;
    };
    widen(us, W);
    widen(vs, H);
    // An axis the box does not stretch is one piece along it: a bar only made longer is three
    // quads, not nine.
    const bool oneColumn = std::abs(dst.w - W * borderScale) < 0.5f;
    const bool oneRow = std::abs(dst.h - H * borderScale) < 0.5f;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A merged axis keeps only its first row or column, whose far edge is then index 3, so
            // that one cell spans the whole axis.
            if ((oneRow && row != 0) || (oneColumn && col != 0)) continue;
            const int r1 = oneRow ? 3 : row + 1, c1 = oneColumn ? 3 : col + 1;
            const PixelRect cell{xs[col], ys[row], xs[c1] - xs[col], ys[r1] - ys[row]};
            const PixelRect part{us[col], vs[row], us[c1] - us[col], vs[r1] - vs[row]};
            // Cells vanish where a border is 0 or where shrunken borders leave no middle.
            if (cell.w > 0 && cell.h > 0 && part.w > 0 && part.h > 0)
                SpriteIn(region, cell, tint, part);
        }
}

void Renderer::SpriteFan(const engine::AtlasRegion& region,
                         const std::vector<engine::Vec2>& corners,
                         const std::vector<engine::Vec2>& parts, engine::Color tint) {
    if (size_t(region.page) >= pages_.size() || !atlas_ || corners.size() < 3 ||
        parts.size() != corners.size())
        return;
    const PageTexture& page = pages_[size_t(region.page)];
    Use(page.texture);
    const SDL_Color c = ToSdl(tint);
    if (c.a == 0) return;
    const int base = int(vertices_.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        const float u = (float(region.x) + parts[i].x * float(region.width)) / float(page.width);
        const float v = (float(region.y) + parts[i].y * float(region.height)) / float(page.height);
        vertices_.push_back({{corners[i].x, corners[i].y}, c, {u, v}});
    }
    // All triangles share corner 0, so five corners give 0-1-2, 0-2-3 and 0-3-4. This covers the
    // shape properly only if it is convex.
    for (int i = 1; i + 1 < int(corners.size()); ++i)
        for (int j : {0, i, i + 1}) indices_.push_back(base + j);
    // Counts as one quad however many corners it has.
    ++stats_.quads;
}

void Renderer::FillRect(const PixelRect& dst, engine::Color color) {
    if (pages_.empty() || dst.w <= 0 || dst.h <= 0) return;
    // Taking the first page lets rectangles share a batch with pictures from that page.
    const PageTexture& page = pages_.front();
    Use(page.texture);
    // The middle of the solid rows: no filtering reaches the picture above.
    const float u = 0.5f / float(page.width);
    const float v = (float(page.height) - float(kSolidRows) / 2) / float(page.height);
    const engine::Vec2 corners[4] = {{dst.x, dst.y},
                                     {dst.x + dst.w, dst.y},
                                     {dst.x + dst.w, dst.y + dst.h},
                                     {dst.x, dst.y + dst.h}};
    // All four corners read the same white spot, so the result is the plain tint.
    const engine::Vec2 uv[4] = {{u, v}, {u, v}, {u, v}, {u, v}};
    Quad(corners, uv, color);
}

TTF_Font* Renderer::Font(int pixelSize) {
    // Clamped before the lookup, so sizes beyond a limit share one cached font.
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = fontPath_.empty() ? nullptr : TTF_OpenFont(fontPath_.c_str(), pixelSize);
    // A failed open is stored as null too, so it is not tried again for each text.
    fonts_[pixelSize] = f;
    return f;
}

Renderer::CachedText* Renderer::TextTexture(std::string_view utf8, int pixelSize) {
    // The line break ends the size, so size 4 with text "12" and size 41 with text "2" get
    // different keys.
    std::string key = std::to_string(pixelSize);
    key += '\n';
    key += utf8;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;
    // White, so one texture serves every colour through the vertex tint.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, std::string(utf8).c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    CachedText t;
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    t.width = surface->w;
    t.height = surface->h;
    t.lastFrame = frame_;
    SDL_FreeSurface(surface);
    if (!t.texture) return nullptr;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    // Elements of an unordered_map keep their address when others are added, so the pointer holds
    // until the entry itself is erased.
    return &texts_.emplace(std::move(key), t).first->second;
}

void Renderer::DropStaleTexts() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A text last drawn in frame 10 is kept through frame 130 and dropped at the end of frame
        // 131.
        if (frame_ - it->second.lastFrame > kTextKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Text(std::string_view utf8, float pixelSize, const PixelRect& box, TextAlign align,
                    engine::Color color, float shadow) {
    if (utf8.empty() || pixelSize < 1) return;
    // Lines are drawn one by one; the font renders no line breaks.
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        // An empty line, also the one after a final '\n', stays in the list and takes up height.
        const size_t nl = utf8.find('\n', start);
        lines.push_back(utf8.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // Glyphs are rendered at a few sizes and scaled, so a growing label (a punch, a pop-in)
    // reuses one texture instead of rendering text anew every frame.
    int size = 4;
    while (size < pixelSize) size += std::max(2, size / 4);
    // The sizes run 4, 6, 8, 10, 12, 15, 18, 22 and so on. A request for 20 is rendered at 22 and
    // drawn at about 0.91 of that.
    const float k = pixelSize / float(size);
    TTF_Font* font = Font(size);
    if (!font) return;
    const float lineHeight = float(TTF_FontLineSkip(font)) * k;
    const float total = lineHeight * float(lines.size());
    // Text taller than the box is not cut: centred, it sticks out equally above and below.
    float y = align.vertical == 0   ? box.y
              : align.vertical == 2 ? box.y + box.h - total
                                    : box.y + (box.h - total) / 2;
    for (std::string_view line : lines) {
        if (!line.empty())
            if (CachedText* t = TextTexture(line, size)) {
                const float w = float(t->width) * k;
                const float x = align.horizontal == 0   ? box.x
                                : align.horizontal == 2 ? box.x + box.w - w
                                                        : box.x + (box.w - w) / 2;
                // Each distinct line has its own texture, so a change of line usually starts a new
                // batch.
                Use(t->texture);
                const engine::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                auto at = [&](float px, float py, engine::Color c) {
                    px = std::round(px);
                    py = std::round(py);
                    const float h = float(t->height) * k;
                    const engine::Vec2 corners[4] = {
                        {px, py}, {px + w, py}, {px + w, py + h}, {px, py + h}};
                    Quad(corners, uv, c);
                };
                // Drawn first so that the text covers it. Its alpha follows the text's, so both
                // fade together.
                if (shadow > 0) at(x + shadow, y + shadow, {0.1f, 0.07f, 0.05f, color.a * 0.8f});
                at(x, y, color);
                ++stats_.texts;
            }
        y += lineHeight;
    }
}

}  // namespace frontend
