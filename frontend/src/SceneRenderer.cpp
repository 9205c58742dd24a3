/*
 * Draws one frame of the engine's scenes through the renderer `r_`: first the ground, then the
 * sorted world items, then bars and numbers over them, and last the interface. `Draw` is the
 * entry; it runs `Setup` first, because the camera position and scales stored there turn world
 * units, screen pixels and atlas pixels into target pixels for all the later steps. `Collect` then
 * walks the object trees and fills two lists of raw component pointers, which are rebuilt on each
 * call. The ground goes through a cached layer, and its random look comes from hashes of tile
 * positions, so a redraw gives the same picture. World space and interface rectangles have y up
 * while the target has y down, so each conversion flips y.
 */
#include "frontend/SceneRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/Camera.hpp"
#include "engine/Particles.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/anim/SkeletonAnimation.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace frontend {

namespace {

// One world unit is this many pixels of 1x art.
constexpr float kArtPixelsPerUnit = 40;
// The interface is 360 pixels of 1x art across.
constexpr float kArtInterfaceWidth = 360;
// The game's interface is laid out for a screen this wide; world texts use its scale too.
constexpr float kReferenceWidth = 1080;
// A particle burst draws at most this many particles.
constexpr int kMaxParticles = 64;

// Scrambles the bits so that neighbouring inputs give unrelated results. It keeps no state, so the
// same input always gives the same value, which is what holds scenery and particles steady between
// frames. Zero maps to zero.
uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Uses the low 24 bits only, a count a float holds exactly, so the result is at least 0 and never
// rounds up to 1. For example 0x800000 gives 0.5.
float Unit(uint32_t h) {
    return float(h & 0xffffff) / float(0x1000000);
}

engine::Color WithAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

// Relies on the enumerators being numbered row by row, three to a row: value 5 gives {2, 1}.
TextAlign AlignOf(engine::Text::Alignment a) {
    const int i = int(a);
    return {i % 3, i / 3};
}

// Kept as two corners in world units with y up, unlike `PixelRect`, which is a corner and a size
// in target pixels.
struct Box {
    float minX, minY, maxX, maxY;
};

// Starts inside out, so the first point sets all four sides. An empty outline stays inside out,
// with its minimum above its maximum.
Box Bounds(const std::vector<engine::Vec2>& outline) {
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& p : outline) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Exact comparison works here because the bounds are copies of the points' own coordinates. A
// slightly turned rectangle fails the test and is then handled as a general polygon.
bool IsAxisRectangle(const std::vector<engine::Vec2>& outline) {
    if (outline.size() != 4) return false;
    const Box b = Bounds(outline);
    for (const auto& p : outline)
        if ((p.x != b.minX && p.x != b.maxX) || (p.y != b.minY && p.y != b.maxY)) return false;
    return true;
}

}  // namespace

// The camera's position lands in the middle of the target, and z plays no part. On a 1080 by 1920
// target with `ppu_` at 100, a point one unit above the camera goes to (540, 860).
engine::Vec2 SceneRenderer::ToTarget(engine::Vec3 world) const {
    return {(world.x - camera_.x) * ppu_ + float(r_.width()) / 2,
            float(r_.height()) / 2 - (world.y - camera_.y) * ppu_};
}

// The engine's rectangle starts at its lower edge, so its top, `y + height`, becomes the target's
// y. On a target 1920 high with `ky_` at 1, a rectangle at y 100 and 50 high starts at 1770.
PixelRect SceneRenderer::ScreenToTarget(const engine::Rect& r) const {
    return {r.x * kx_, float(r_.height()) - (r.y + r.height) * ky_, r.width * kx_, r.height * ky_};
}

// Has to run before anything is converted or drawn in a frame, since the other methods only read
// these scales.
void SceneRenderer::Setup(engine::Engine& e) {
    screenW_ = e.application.screenWidth;
    screenH_ = e.application.screenHeight;
    // Target pixels per screen pixel. The two differ when the target is not the size of the
    // screen; a screen size of zero falls back to 1 instead of dividing by it.
    kx_ = screenW_ > 0 ? float(r_.width()) / screenW_ : 1;
    ky_ = screenH_ > 0 ? float(r_.height()) / screenH_ : 1;
    const float atlasScale = r_.atlas() ? float(r_.atlas()->scale()) : 1.0f;
    // Target pixels per atlas pixel for the interface. A screen and target both 1080 wide with an
    // atlas of scale 2 give 1080 / 360 / 2 = 1.5.
    uiPixel_ = screenW_ / kArtInterfaceWidth * kx_ / atlasScale;
    // Without a main camera `camera_` and `ppu_` keep their former values; `Draw` skips the whole
    // world part in that case.
    if (engine::Camera* cam = engine::Camera::main()) {
        camera_ = cam->transform().Position();
        // The orthographic size is half the height of the view, hence the 2. A screen and target
        // 1920 high with size 8 give 120 pixels a unit. The lower bound keeps a zero size from
        // dividing by zero.
        ppu_ = screenH_ / (2 * std::max(cam->orthographicSize, 1e-3f)) * ky_;
    }
    // Target pixels per atlas pixel for world art: 120 pixels a unit and an atlas of scale 2 give
    // 120 / (40 * 2) = 1.5.
    pictureScale_ = ppu_ / (kArtPixelsPerUnit * atlasScale);
    r_.SetPictureScale(pictureScale_);
}

// The answer depends on the component's dynamic type alone, so the casts run once per type and
// later calls only compare `type_info` pointers.
uint8_t SceneRenderer::RoleOf(engine::Component& c) {
    const std::type_info* type = &typeid(c);
    // Asked for every component every frame: a direct-mapped cache before the list.
    auto& slot = roleCache_[(reinterpret_cast<std::uintptr_t>(type) >> 4) % roleCache_.size()];
    // Two types may share a slot, so the stored pointer must match before its role is used. On a
    // clash they take turns in the slot and the list still gives the right answer.
    if (slot.first == type) return slot.second;
    for (const auto& entry : roles_)
        if (entry.first == type) {
            slot = entry;
            return entry.second;
        }
    uint8_t role = kNone;
    // The tests run on without `else`, so the last one that matches decides for a type that fits
    // several.
    if (dynamic_cast<engine::SpriteRenderer*>(&c)) role = kSprite;
    if (dynamic_cast<engine::SkeletonAnimation*>(&c)) role = kSkeleton;
    if (dynamic_cast<engine::ParticleSystem*>(&c)) role = kParticles;
    if (dynamic_cast<engine::Graphic*>(&c)) role = kGraphic;
    if (dynamic_cast<engine::Canvas*>(&c)) role = kCanvas;
    roles_.push_back({type, role});
    slot = roles_.back();
    return role;
}

// Walks depth first, an object's components before its children. That order fills `worldGraphics_`
// directly and settles ties between sorted items. An inactive object ends the walk for its whole
// subtree.
void SceneRenderer::Collect(engine::GameObject& g, bool underCanvas) {
    if (!g.activeInHierarchy()) return;
    for (const auto& holder : g.components()) {
        engine::Component& c = *holder;
        const uint8_t role = RoleOf(c);
        if (role == kNone || !c.enabled()) continue;
        // The interface is drawn from its own list, in its own order.
        if (role == kCanvas) return;
        const float y = g.transform.Position().y;
        // The count before the push gives each item a rising number, used as the last sort key.
        const auto seq = uint32_t(items_.size());
        switch (role) {
            case kSprite:
                items_.push_back({static_cast<engine::SpriteRenderer&>(c).sortingOrder, y, seq,
                                  WorldItem::Kind::Sprite, &c});
                break;
            // With no sprite beside it the skeleton gets order 0. When both share an order and a
            // height, the sequence number decides which of them is drawn first.
            case kSkeleton: {
                // A skeleton takes the sorting order of a sprite beside it (its shadow).
                auto* beside = g.GetComponent<engine::SpriteRenderer>();
                items_.push_back(
                    {beside ? beside->sortingOrder : 0, y, seq, WorldItem::Kind::Skeleton, &c});
                break;
            }
            case kParticles:
                // A system with no particles is left out here, so it costs nothing in the sort.
                if (static_cast<engine::ParticleSystem&>(c).particleCount() > 0)
                    items_.push_back({static_cast<engine::ParticleSystem&>(c).sortingOrder, y, seq,
                                      WorldItem::Kind::Particles, &c});
                break;
            case kGraphic:
                if (!underCanvas) worldGraphics_.push_back(static_cast<engine::Graphic*>(&c));
                break;
            default:
                break;
        }
    }
    for (const auto& child : g.children()) Collect(*child, underCanvas);
}

void SceneRenderer::Draw(engine::Engine& e) {
    engine::Engine::Scope scope(e);
    Setup(e);
    // Both lists hold raw pointers to components, so they must be rebuilt before use: an object
    // may be gone since the last frame.
    items_.clear();
    worldGraphics_.clear();
    for (engine::Scene* s : e.scenes.loadedScenes())
        for (auto& root : s->roots()) Collect(*root, false);
    // Lower orders are drawn first. Within one order the greater y, farther up the field, goes
    // first, so a figure at y 1 covers one at y 3. `std::sort` does not keep equal items in place,
    // so without the sequence they could swap between frames and flicker.
    std::sort(items_.begin(), items_.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    if (engine::Camera::main()) {
        // The ground changes only with the camera or the areas: drawn once, then copied.
        auto* nav = e.FindModule<engine::NavigationModule>();
        uint64_t key = 1469598103934665603ull;
        // Multiplying after each value makes the order count, so swapping the camera's x and y
        // gives another key. Anything new that `DrawGround` comes to depend on has to be mixed in
        // here too, or the cached layer would go on showing the old ground.
        auto mix = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull; };
        for (float v : {camera_.x, camera_.y, ppu_}) {
            uint32_t bits;
            // Copies the float's exact bits, so even the smallest camera move changes the key;
            // converting to an integer would lose the fraction.
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        }
        mix(nav ? nav->Generation() : 0);
        mix(nav ? nav->AreaCount() : 0);
        r_.CachedLayer(key, [&] { DrawGround(e); });
        for (const WorldItem& item : items_) switch (item.kind) {
                case WorldItem::Kind::Sprite:
                    DrawSprite(static_cast<engine::SpriteRenderer&>(*item.component));
                    break;
                case WorldItem::Kind::Skeleton:
                    DrawSkeleton(static_cast<engine::SkeletonAnimation&>(*item.component));
                    break;
                case WorldItem::Kind::Particles:
                    DrawParticles(static_cast<engine::ParticleSystem&>(*item.component));
                    break;
            }
        // Bars and numbers over the fighters, in tree order.
        for (engine::Graphic* g : worldGraphics_) DrawWorldGraphic(*g);
    }
    // Stands outside the camera check, so the interface shows even when no main camera exists.
    DrawInterface(e);
}

// Paints back to front: grass, the walkable areas, scenery, then obstacles, each over the one
// before. A picture missing from the atlas only leaves out what it would have drawn, and without a
// navigation module just the grass is painted.
void SceneRenderer::DrawGround(engine::Engine& e) {
    const engine::AtlasRegion* grass = r_.Find("ground/grass");
    const engine::AtlasRegion* grassDark = r_.Find("ground/grass_dark");
    const engine::AtlasRegion* road = r_.Find("ground/road");
    const engine::AtlasRegion* water = r_.Find("ground/water");
    // The view in world units.
    const float halfW = float(r_.width()) / 2 / ppu_, halfH = float(r_.height()) / 2 / ppu_;
    const Box view{camera_.x - halfW, camera_.y - halfH, camera_.x + halfW, camera_.y + halfH};
    // Whole tiles of one world unit on the world's grid, clipped to `box`; `keep` says which
    // tiles of a shape that is no rectangle are drawn.
    auto tiles = [&](const Box& box, auto&& pick) {
        const float x0 = std::max(box.minX, view.minX), x1 = std::min(box.maxX, view.maxX);
        const float y0 = std::max(box.minY, view.minY), y1 = std::min(box.maxY, view.maxY);
        // Also turns away a box that lies wholly out of view.
        if (x0 >= x1 || y0 >= y1) return;
        // Starts on a whole tile, not at the box's edge, so tiles stay fixed to the world while
        // the camera moves. The first and last ones are cut to the box below.
        for (float ty = std::floor(y0); ty < y1; ++ty)
            for (float tx = std::floor(x0); tx < x1; ++tx) {
                const float ax = std::max(tx, x0), bx = std::min(tx + 1, x1);
                const float ay = std::max(ty, y0), by = std::min(ty + 1, y1);
                if (ax >= bx || ay >= by) continue;
                const engine::AtlasRegion* use = pick(tx, ty, ax, ay, bx, by);
                if (!use) continue;
                // Edges on whole pixels, shared by neighbours: no seam and no overlap.
                const engine::Vec2 tl = ToTarget({ax, by, 0}), br = ToTarget({bx, ay, 0});
                // These are in target pixels and hide the outer `x0` and `y0`, which are in world
                // units.
                const float x0 = std::round(tl.x), y0 = std::round(tl.y);
                // The last argument is the part of the picture to show, as fractions from its top
                // left, so a cut tile is cropped and not squeezed. Tile 2 cut at x 2.25 shows the
                // part from 0.25 with width 0.75. The world's y runs up, hence `1 - (by - ty)`.
                r_.SpriteIn(*use, {x0, y0, std::round(br.x) - x0, std::round(br.y) - y0}, {},
                            {ax - tx, 1 - (by - ty), bx - ax, by - ay});
            }
    };
    if (grass)
        tiles(view, [&](float tx, float ty, float, float, float, float) {
            // Going through `int` first keeps negative tile numbers well defined when they become
            // unsigned. About one tile in seven turns out dark, and always the same ones; tile (0,
            // 0) hashes to 0 and is dark.
            const uint32_t h = Mix(uint32_t(int(tx)) * 73856093u ^ uint32_t(int(ty)) * 19349663u);
            return grassDark && (h % 7 == 0) ? grassDark : grass;
        });
    auto* nav = e.FindModule<engine::NavigationModule>();
    if (!nav) return;
    std::vector<const std::vector<engine::Vec2>*> walkable, obstacles;
    // Keeps pointers to the module's outlines, not copies, so those must stay in place until this
    // function ends. Fewer than three points enclose no area and are dropped.
    nav->ForEachArea([&](const std::vector<engine::Vec2>& outline, bool obstacle) {
        if (outline.size() >= 3) (obstacle ? obstacles : walkable).push_back(&outline);
    });
    for (const auto* outline : walkable) {
        // A rectangle needs no further test, because its tiles are already cut exactly to its
        // sides. Other shapes take or leave each tile by its middle, so their edges come out
        // stepped.
        const bool rect = IsAxisRectangle(*outline);
        if (road)
            tiles(Bounds(*outline),
                  [&](float, float, float ax, float ay, float bx,
                      float by) -> const engine::AtlasRegion* {
                      return rect || engine::Mathf::InsidePolygon(*outline,
                                                                  {(ax + bx) / 2, (ay + by) / 2})
                                 ? road
                                 : nullptr;
                  });
    }
    // Scenery on the grass outside the field, the same on every frame.
    {
        static constexpr const char* kScenery[] = {"ground/tree_round", "ground/tree_pine",
                                                   "ground/bush",       "ground/flowers",
                                                   "ground/grass_tuft", "ground/rock_small"};
        // Tests the bounding box with a margin of 0.4 units, so scenery also stays out of the
        // empty corners around an area that is no rectangle.
        auto onField = [&](engine::Vec2 p) {
            for (const auto* w : walkable) {
                const Box b = Bounds(*w);
                if (p.x > b.minX - 0.4f && p.x < b.maxX + 0.4f && p.y > b.minY - 0.4f &&
                    p.y < b.maxY + 0.4f)
                    return true;
            }
            return false;
        };
        // Farther rows first, so a nearer tree covers the one behind it.
        for (float ty = std::ceil(view.maxY); ty >= std::floor(view.minY) - 1; --ty)
            for (float tx = std::floor(view.minX) - 1; tx <= std::ceil(view.maxX); ++tx) {
                // Unsigned, so the product wraps instead of overflowing; the same bits.
                const uint32_t h =
                    Mix(uint32_t(int(tx)) * 83492791u ^ uint32_t(int(ty)) * 297121507u);
                // Keeps about one tile in three. The loops reach past the edge of the view because
                // a picture anchored just out of sight can still show inside it.
                if (h % 3 != 0) continue;
                // The offsets start at 0.2 and stay below 0.8 of a tile, so each piece remains in
                // its own tile and the rows keep their order from far to near.
                const engine::Vec2 at{tx + 0.2f + 0.6f * Unit(h >> 3),
                                      ty + 0.2f + 0.6f * Unit(h >> 11)};
                if (onField(at)) continue;
                // The choice depends on the hash alone, so a picture missing from the atlas leaves
                // its spots bare without changing the others.
                const engine::AtlasRegion* pic = r_.Find(kScenery[(h >> 20) % std::size(kScenery)]);
                if (!pic) continue;
                SpritePlacement p;
                p.position = ToTarget({at.x, at.y, 0});
                p.scale = {pictureScale_, pictureScale_};
                r_.Sprite(*pic, p, {});
            }
    }
    // An obstacle that reaches the field's edge is water (a river or a lake shore); one inside
    // the field is a heap of rocks on dark grass.
    const engine::AtlasRegion* rockBig = r_.Find("ground/rock_big");
    const engine::AtlasRegion* rockSmall = r_.Find("ground/rock_small");
    // Touching one side of one walkable area's box is enough. With no walkable area at all, every
    // obstacle counts as reaching the edge.
    auto reachesEdge = [&](const Box& b) {
        bool edge = walkable.empty();
        for (const auto* w : walkable) {
            const Box f = Bounds(*w);
            edge = edge || b.minX <= f.minX || b.maxX >= f.maxX || b.minY <= f.minY ||
                   b.maxY >= f.maxY;
        }
        return edge;
    };
    for (const auto* outline : obstacles) {
        const Box b = Bounds(*outline);
        // A piece in line with water that reaches the edge is part of the same river.
        bool edge = reachesEdge(b);
        for (const auto* other : obstacles) {
            const Box o = Bounds(*other);
            // Only the shared height counts, and it is negative when the two lie apart. A piece
            // from y 2 to 4 beside one from 3 to 5 shares 1, half its own height of 2, and so
            // joins it if that other one reaches the edge itself.
            const float overlap = std::min(b.maxY, o.maxY) - std::max(b.minY, o.minY);
            edge =
                edge || (other != outline && overlap >= 0.5f * (b.maxY - b.minY) && reachesEdge(o));
        }
        const bool rect = IsAxisRectangle(*outline);
        auto inside = [&](float ax, float ay, float bx, float by) {
            return rect || engine::Mathf::InsidePolygon(*outline, {(ax + bx) / 2, (ay + by) / 2});
        };
        const engine::AtlasRegion* floor = edge ? water : grassDark;
        if (floor)
            tiles(b,
                  [&](float, float, float ax, float ay, float bx,
                      float by) -> const engine::AtlasRegion* {
                      return inside(ax, ay, bx, by) ? floor : nullptr;
                  });
        // Small rocks only vary the big ones: without the big picture a heap has just its floor.
        if (edge || !rockBig) continue;
        // Rocks spread over the heap, farther ones first.
        const float step = 0.6f;
        uint32_t n = 0;
        // The grid starts half a step in from the top left of the box, so a heap 1.2 units square
        // gets two rows of two. It is not clipped to the view, which keeps the numbering in `n`
        // the same wherever the camera stands.
        for (float y = b.maxY - step / 2; y > b.minY; y -= step)
            for (float x = b.minX + step / 2; x < b.maxX; x += step) {
                // `n` counts every grid spot, even those rejected below, and starts from 1 since
                // `Mix(0)` is 0.
                const uint32_t h = Mix(++n * 2654435761u);
                // Shifts the rock sideways by up to 0.15 units either way. Its y stays on the row,
                // which keeps the order from far to near.
                const engine::Vec2 at{x + (Unit(h) - 0.5f) * step * 0.5f, y};
                if (!engine::Mathf::InsidePolygon(*outline, at) && !rect) continue;
                const engine::AtlasRegion* rock =
                    (h >> 24) % 3 == 0 && rockSmall ? rockSmall : rockBig;
                SpritePlacement p;
                p.position = ToTarget({at.x, at.y, 0});
                p.scale = {pictureScale_, pictureScale_};
                r_.Sprite(*rock, p, {});
            }
    }
}

// Draws in one of three ways: a plain rectangle when no picture is found, a picture with borders
// fitted to `size`, or a borderless picture at its own art size, for which `size` is ignored.
void SceneRenderer::DrawSprite(engine::SpriteRenderer& sr) {
    const engine::Transform& t = sr.transform();
    const engine::Vec3 s = t.LossyScale();
    const engine::Vec2 at = ToTarget(t.Position());
    const engine::AtlasRegion* region = sr.sprite.empty() ? nullptr : r_.Find(sr.sprite);
    if (!region) {
        // A plain rectangle stands in for a skeleton until its art draws instead.
        if (auto* sk = sr.GetComponent<engine::SkeletonAnimation>();
            sk && sk->enabled() && sk->skeleton.data() && r_.atlas() &&
            r_.atlas()->Slots(sk->skeleton.data()->name))
            return;
        // Scale may be negative to mirror the object, so its absolute value is taken: size 2 at
        // scale -1 and 100 pixels a unit is 200 wide.
        const float w = sr.size.x * std::abs(s.x) * ppu_, h = sr.size.y * std::abs(s.y) * ppu_;
        r_.FillRect({at.x - w / 2, at.y - h / 2, w, h}, sr.color);
        return;
    }
    SpritePlacement p;
    p.position = at;
    // A negative scale mirrors the picture and `flipX` mirrors it again, so the two together
    // cancel out.
    p.scale = {pictureScale_ * s.x * (sr.flipX ? -1.0f : 1.0f), pictureScale_ * s.y};
    p.rotation = t.RotationZ();
    const bool sliced = region->slice != std::array<int, 4>{};
    if (sliced) {
        // A framed picture covers `size`: boxed when upright, else stretched (a route dash).
        const float w = sr.size.x * std::abs(s.x) * ppu_, h = sr.size.y * std::abs(s.y) * ppu_;
        // `NineSlice` is given only an upright box, so a turned picture goes through `Sprite`
        // instead and its borders stretch with it.
        if (std::abs(p.rotation) < 0.01f)
            return r_.NineSlice(*region, {at.x - w / 2, at.y - h / 2, w, h}, pictureScale_,
                                sr.color);
        // Scales the picture's own pixels up to the wanted size: 3 units at 100 pixels a unit from
        // a picture 60 wide gives 5. The lower bound of 1 avoids dividing by an empty picture's
        // size.
        p.scale = {
            sr.size.x * s.x * ppu_ / float(std::max(region->width, 1)) * (sr.flipX ? -1.0f : 1.0f),
            sr.size.y * s.y * ppu_ / float(std::max(region->height, 1))};
    }
    r_.Sprite(*region, p, sr.color);
}

void SceneRenderer::DrawSkeleton(engine::SkeletonAnimation& sk) {
    const engine::Transform& t = sk.transform();
    const engine::Vec3 s = t.LossyScale();
    // Slot anchors are in pixels of 1x art, kArtPixelsPerUnit of them a world unit.
    const float k = ppu_ / kArtPixelsPerUnit;
    // Passes target pixels per pixel of 1x art. `DrawFigure` divides by the atlas scale itself, so
    // using `pictureScale_` here would divide twice.
    DrawFigure(sk, ToTarget(t.Position()), {k * s.x, k * s.y}, t.RotationZ(), {});
}

void SceneRenderer::ForEachAttachment(
    engine::SkeletonAnimation& sk,
    const std::function<void(const engine::AtlasRegion&, engine::Vec2 anchor)>& visit) {
    // Visits the pictures in the skeleton's slot order, so later slots are drawn over earlier
    // ones. Without skeleton data, an atlas or anchors for this skeleton it visits nothing.
    const engine::SkeletonData* data = sk.skeleton.data();
    if (!data || !r_.atlas()) return;
    const auto* anchors = r_.atlas()->Slots(data->name);
    if (!anchors) return;
    // Builds names such as "hero/sword" in a member string so its memory is reused from slot to
    // slot. For that reason `visit` must not start another walk on this renderer: it would
    // overwrite the stem.
    attachmentName_ = data->name + "/";
    const size_t stem = attachmentName_.size();
    for (const engine::SkeletonSlotData& slot : data->slots) {
        const std::string shown = sk.ShownAttachment(slot.name);
        if (shown.empty()) continue;
        attachmentName_.resize(stem);
        attachmentName_ += shown;
        const engine::AtlasRegion* region = r_.Find(attachmentName_);
        if (!region) continue;
        const auto it = anchors->find(slot.name);
        // A slot without an anchor is still drawn, with a default `Vec2` as its anchor.
        visit(*region, it != anchors->end() ? it->second : engine::Vec2{});
    }
}

void SceneRenderer::DrawFigure(engine::SkeletonAnimation& sk, engine::Vec2 origin,
                               engine::Vec2 scale, float rotation, engine::Color tint) {
    // Rotation comes in degrees. `origin` is in target pixels and `scale` in target pixels per
    // pixel of 1x art.
    const float rad = rotation * float(M_PI) / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
    const float perAtlasPixel = 1.0f / float(r_.atlas() ? r_.atlas()->scale() : 1);
    ForEachAttachment(sk, [&](const engine::AtlasRegion& region, engine::Vec2 anchor) {
        // The anchor in target pixels from the origin, y up, then turned with the figure.
        const float ox = anchor.x * scale.x, oy = anchor.y * scale.y;
        SpritePlacement p;
        // Turns the offset with y up, then subtracts its y because the target runs down. An anchor
        // at (10, 0) with scale 2 and a rotation of 90 lands 20 pixels straight above the origin.
        p.position = {origin.x + ox * cs - oy * sn, origin.y - (ox * sn + oy * cs)};
        // The same signed scale went into the offset, so a mirrored figure flips its pictures and
        // their places together.
        p.scale = {scale.x * perAtlasPixel, scale.y * perAtlasPixel};
        p.rotation = rotation;
        r_.Sprite(region, p, tint);
    });
}

void SceneRenderer::DrawInterfaceFigure(engine::SkeletonAnimation& sk, const PixelRect& box,
                                        float alpha) {
    // The figure as it stands now, in pixels of 1x art with y up, fitted whole into its box and
    // centred there: a change of dress may change its size a little, never spill it out.
    const float perAtlasPixel = 1.0f / float(r_.atlas() ? r_.atlas()->scale() : 1);
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    ForEachAttachment(sk, [&](const engine::AtlasRegion& region, engine::Vec2 anchor) {
        // The first walk only measures. Each picture reaches from its anchor by its pivot's share
        // to the left and below, and by the rest to the right and above.
        const float w = float(region.width) * perAtlasPixel;
        const float h = float(region.height) * perAtlasPixel;
        x0 = std::min(x0, anchor.x - region.pivot.x * w);
        x1 = std::max(x1, anchor.x + (1 - region.pivot.x) * w);
        y0 = std::min(y0, anchor.y - region.pivot.y * h);
        y1 = std::max(y1, anchor.y + (1 - region.pivot.y) * h);
    });
    // With nothing visited the limits are still infinite and inside out, so this returns before
    // they reach the division. Written as a negation, it also stops on NaN.
    if (!(x1 > x0 && y1 > y0) || box.w <= 0 || box.h <= 0) return;
    // The smaller ratio keeps the proportions and fits both ways: a figure 50 by 100 in a box of
    // 200 by 300 gets min(4, 3) = 3.
    const float k = std::min(box.w / (x1 - x0), box.h / (y1 - y0));
    // Only the sign of the object's scale is used; the size comes from the box.
    const float mirror = sk.transform().LossyScale().x < 0 ? -1.0f : 1.0f;
    // Moves the origin so the middle of the measured figure lands on the middle of the box. For x
    // from -10 to 30 at `k` 2 the origin lies 20 pixels left of it, or 20 right when mirrored.
    const engine::Vec2 origin{box.x + box.w / 2 - mirror * (x0 + x1) / 2 * k,
                              box.y + box.h / 2 + (y0 + y1) / 2 * k};
    DrawFigure(sk, origin, {k * mirror, k}, 0, WithAlpha({}, alpha));
}

// Keeps no state per particle: each position is worked out afresh from the burst's age and a
// seeded hash. The seed must therefore stay the same through a burst, or the particles would jump
// from frame to frame.
void SceneRenderer::DrawParticles(engine::ParticleSystem& ps) {
    const float age = ps.BurstAge();
    if (age < 0) return;
    const float life = std::max(ps.startLifetime, 1e-3f);
    // Held at 1 once the lifetime has passed, where the fade below reaches zero alpha.
    const float t = std::clamp(age / life, 0.0f, 1.0f);
    const engine::Vec3 origin = ps.transform().Position();
    const engine::AtlasRegion* region = ps.sprite.empty() ? nullptr : r_.Find(ps.sprite);
    const int count = std::min(ps.burstCount, kMaxParticles);
    // Each burst scatters the same way for one system and play; a new play scatters anew.
    const uint32_t seed = Mix(uint32_t(reinterpret_cast<uintptr_t>(&ps) >> 4) ^
                              uint32_t(ps.PlayCount()) * 0x9e3779b9u ^
                              uint32_t(std::floor(ps.time() / std::max(ps.duration, 1e-3f))));
    for (int i = 0; i < count; ++i) {
        // Each particle gets its own hash; speed and size hash it again so they do not simply
        // follow the angle.
        const uint32_t h = Mix(seed + uint32_t(i) * 0x85ebca6bu);
        const float angle = Unit(h) * 2 * float(M_PI);
        const float speed = ps.startSpeed * (0.4f + 0.6f * Unit(Mix(h)));
        // Sizes vary from 0.7 to 1.3 of the start size and shrink to 60 percent of that by the end
        // of life.
        const float size =
            ps.startSize * (0.7f + 0.6f * Unit(Mix(h ^ 0x5bd1e995u))) * (1 - 0.4f * t);
        // Straight flight plus a fall under gravity. At angle 0 with speed 2, gravity 4 and age
        // 0.5, the particle is 1 unit to the right and 0.5 down.
        const engine::Vec3 at{
            origin.x + std::cos(angle) * speed * age,
            origin.y + std::sin(angle) * speed * age - 0.5f * ps.gravity * age * age, origin.z};
        const engine::Vec2 p = ToTarget(at);
        // Fades slowly at first: halfway through its life a particle still has 75 percent of its
        // alpha.
        const engine::Color c = WithAlpha(ps.startColor, ps.startColor.a * (1 - t * t));
        if (region) {
            // Fits the picture's width to `size`; the height follows in proportion.
            const float k = size * ppu_ / float(std::max(region->width, 1));
            SpritePlacement place;
            place.position = p;
            place.scale = {k, k};
            r_.Sprite(*region, place, c);
        } else {
            const float w = size * ppu_;
            r_.FillRect({p.x - w / 2, p.y - w / 2, w, w}, c);
        }
    }
}

namespace {

// An image in `dst` with its fill, nine-slice borders at `borderScale` target pixels per atlas
// pixel, and `tint` (alpha included).
void DrawImage(Renderer& r, const engine::Image& image, PixelRect dst, float borderScale,
               engine::Color tint) {
    const engine::AtlasRegion* region = image.sprite.empty() ? nullptr : r.Find(image.sprite);
    const float f = image.fillAmount();
    const auto method = image.fillMethod;
    if (method != engine::Image::FillMethod::None && f <= 0) return;
    // Comes before the fill, so the fill cuts the fitted picture and not the empty space around
    // it. A square picture in a box of 200 by 100 becomes 100 by 100, moved 50 to the right.
    if (region && image.preserveAspect && region->width > 0 && region->height > 0) {
        const float aspect = float(region->width) / float(region->height);
        const float w = std::min(dst.w, dst.h * aspect), h = w / aspect;
        dst = {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h};
    }
    PixelRect part{0, 0, 1, 1};
    // The box and the shown part shrink by the same fraction, so the picture is uncovered, not
    // squeezed. At 0.25 a box 200 wide draws 50 pixels from the picture's left quarter; with
    // origin 1 it moves 150 to the right and shows the right quarter.
    if (method == engine::Image::FillMethod::Horizontal) {
        const float w = dst.w * f;
        if (image.fillOrigin == 1) {
            dst.x += dst.w - w;
            part = {1 - f, 0, f, 1};
        } else {
            part = {0, 0, f, 1};
        }
        dst.w = w;
    } else if (method == engine::Image::FillMethod::Vertical) {
        // Origin 1 keeps the top of the picture, others the bottom. At 0.25 a box 100 high then
        // starts 75 lower and shows the part from 0.75 down.
        const float h = dst.h * f;
        if (image.fillOrigin == 1) {
            part = {0, 0, 1, f};
        } else {
            dst.y += dst.h - h;
            part = {0, 1 - f, 1, f};
        }
        dst.h = h;
    } else if (method == engine::Image::FillMethod::Radial360 && f < 1 && region) {
        // A pie from the centre: start at the origin's side, sweep f of a turn; corners of the
        // box inside the sweep are kept so the edge stays on the box.
        const float start = float(M_PI) * (0.5f - 0.5f * float(image.fillOrigin % 4));
        const float dir = image.fillClockwise ? 1.0f : -1.0f;  // clockwise as seen, y down
        const float sweep = f * 2 * float(M_PI);
        std::vector<float> angles{0};
        for (float corner : {0.25f, 0.75f, 1.25f, 1.75f}) {
            // Angles of the corners measured from the start, in the sweep's direction.
            const float ca = float(M_PI) * corner;
            float rel = dir * (ca - start);
            // `fmod` keeps the sign of its input, so a full turn is added and the remainder taken
            // again to bring negative angles into one turn. From the top, clockwise with a quarter
            // filled, only the top right corner falls inside, at an eighth of a turn.
            rel = std::fmod(std::fmod(rel, 2 * float(M_PI)) + 2 * float(M_PI), 2 * float(M_PI));
            if (rel < sweep) angles.push_back(rel);
        }
        angles.push_back(sweep);
        // The fan needs its rim in sweep order, and the corners were added in a fixed order that
        // need not match it.
        std::sort(angles.begin(), angles.end());
        const engine::Vec2 c{dst.x + dst.w / 2, dst.y + dst.h / 2};
        // The first point is the centre; the rim points follow it, each with its matching place in
        // the picture.
        std::vector<engine::Vec2> corners{c}, parts{{0.5f, 0.5f}};
        for (float rel : angles) {
            const float a = start + dir * rel;
            // Screen angle with y down: 0 points right, pi/2 points down.
            const float dx = std::cos(a), dy = std::sin(a);
            // Stretches the direction until its longer side is 0.5, which puts the point on the
            // rim of a unit square. The limit avoids dividing by a cosine or sine near zero; both
            // cannot be that small at once.
            const float k = std::min(std::abs(dx) > 1e-6f ? 0.5f / std::abs(dx) : INFINITY,
                                     std::abs(dy) > 1e-6f ? 0.5f / std::abs(dy) : INFINITY);
            const engine::Vec2 u{0.5f + dx * k, 0.5f + dy * k};
            corners.push_back({dst.x + u.x * dst.w, dst.y + u.y * dst.h});
            parts.push_back(u);
        }
        r.SpriteFan(*region, corners, parts, tint);
        return;
    }
    // Without a picture the box is filled with plain colour. A straight fill has already shortened
    // it, so a bar still shows its level.
    if (!region) return r.FillRect(dst, tint);
    // Only an image without a fill method keeps its borders at a fixed thickness. A filled one is
    // cropped from the stretched picture, even at a fill of 1.
    if (method == engine::Image::FillMethod::None)
        r.NineSlice(*region, dst, borderScale, tint);
    else
        r.SpriteIn(*region, dst, tint, part);
}

void DrawLabel(Renderer& r, const engine::Text& text, const PixelRect& box, float pixelSize,
               float alpha, float shadow = 0) {
    // `alpha` replaces the colour's own, so callers pass a value with everything already
    // multiplied in.
    r.Text(text.text, pixelSize, box, AlignOf(text.alignment), WithAlpha(text.color, alpha),
           shadow);
}

// The canvas groups' alphas above a world object multiplied.
float GroupAlpha(const engine::GameObject& g) {
    // Starts at the object itself and climbs to the root, skipping disabled groups. Two groups at
    // 0.5 give 0.25.
    float a = 1;
    for (const engine::GameObject* o = &g; o; o = o->parent())
        if (auto* group = o->GetComponent<engine::CanvasGroup>(); group && group->enabled())
            a *= group->alpha;
    return a;
}

}  // namespace

void SceneRenderer::DrawWorldGraphic(engine::Graphic& graphic) {
    engine::GameObject& g = graphic.gameObject();
    const float alpha = graphic.color.a * GroupAlpha(g);
    if (alpha <= 0) return;
    // Its box: its own rectangle, else the sprite it sits on, else none (texts centre on the
    // object and images take the picture's own size).
    std::optional<PixelRect> box;
    if (auto* rt = g.GetComponent<engine::RectTransform>()) {
        // The world rectangle has y up, so its top left corner is at `y + height`.
        const engine::Rect w = rt->WorldRect();
        const engine::Vec2 tl = ToTarget({w.x, w.y + w.height, 0}),
                           br = ToTarget({w.x + w.width, w.y, 0});
        box = PixelRect{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
    } else if (auto* sr = g.GetComponentInParent<engine::SpriteRenderer>()) {
        const engine::Vec3 s = sr->transform().LossyScale();
        const engine::Vec2 c = ToTarget(sr->transform().Position());
        const float w = sr->size.x * std::abs(s.x) * ppu_, h = sr->size.y * std::abs(s.y) * ppu_;
        PixelRect b{c.x - w / 2, c.y - h / 2, w, h};
        // On a framed picture below it, it fills the frame's inside: half its borders in.
        if (const engine::AtlasRegion* frame =
                &sr->gameObject() != &g ? r_.Find(sr->sprite) : nullptr) {
            // Half the picture scale gives half of each border: a left border of 12 at scale 1.5
            // moves the side in by 9 pixels. The slice holds left, top, right and bottom, in that
            // order.
            const float k = pictureScale_ / 2;
            b = {b.x + float(frame->slice[0]) * k, b.y + float(frame->slice[1]) * k,
                 b.w - float(frame->slice[0] + frame->slice[2]) * k,
                 b.h - float(frame->slice[1] + frame->slice[3]) * k};
        }
        box = b;
    }
    const engine::Vec3 s = g.transform.LossyScale();
    const engine::Vec2 c = ToTarget(g.transform.Position());
    if (auto* text = dynamic_cast<engine::Text*>(&graphic)) {
        // Font sizes are meant for the reference width: size 36 on a target 720 wide becomes 24,
        // times the object's scale.
        const float size = text->fontSize * float(r_.width()) / kReferenceWidth * std::abs(s.y);
        // Numbers over the battle keep a shadow to stay readable on any ground.
        DrawLabel(r_, *text, box.value_or(PixelRect{c.x, c.y, 0, 0}), size, alpha,
                  std::max(1.0f, size / 14));
    } else if (auto* image = dynamic_cast<engine::Image*>(&graphic)) {
        // With neither a box nor a picture the size is zero, centred on the object.
        if (!box) {
            const engine::AtlasRegion* region = r_.Find(image->sprite);
            const float w = region ? float(region->width) * pictureScale_ * std::abs(s.x) : 0;
            const float h = region ? float(region->height) * pictureScale_ * std::abs(s.y) : 0;
            box = PixelRect{c.x - w / 2, c.y - h / 2, w, h};
        }
        DrawImage(r_, *image, *box, pictureScale_, WithAlpha(image->color, alpha));
    }
}

// Follows the event system's draw list in order, so later items cover earlier ones. The clip is
// set again for each item that is drawn, so one item's clip never carries over to the next.
void SceneRenderer::DrawInterface(engine::Engine& e) {
    for (const engine::DrawItem& item : e.Module<engine::EventSystem>().DrawList()) {
        if ((!item.graphic && !item.figure) || item.alpha <= 0) continue;
        const PixelRect box = ScreenToTarget(item.rect);
        r_.SetClip(item.clipped ? std::optional<PixelRect>(ScreenToTarget(item.clip))
                                : std::nullopt);
        if (item.figure) {
            DrawInterfaceFigure(*item.figure, box, item.alpha);
            continue;
        }
        engine::Graphic& graphic = *item.graphic;
        if (auto* text = dynamic_cast<engine::Text*>(&graphic)) {
            // The canvas scale and any punch on the way are in the object's scale.
            const float scale = std::abs(graphic.transform().LossyScale().y);
            // The size is in screen pixels until `ky_` turns it into target pixels: font size 30
            // at scale 2 with `ky_` 0.5 is 30.
            DrawLabel(r_, *text, box, text->fontSize * scale * ky_, item.alpha);
        } else if (auto* image = dynamic_cast<engine::Image*>(&graphic)) {
            DrawImage(r_, *image, box, uiPixel_, WithAlpha(image->color, item.alpha));
        } else if (auto* raw = dynamic_cast<engine::RawImage*>(&graphic)) {
            const engine::AtlasRegion* region =
                raw->texture.empty() ? nullptr : r_.Find(raw->texture);
            const engine::Color tint = WithAlpha(raw->color, item.alpha);
            if (!region) {
                r_.FillRect(box, tint);
                continue;
            }
            const engine::Rect uv = raw->uvRect;
            // Limits the part to the picture, so it never repeats: a `uvRect` two wide from 0 ends
            // at 1 and the picture is stretched over the box.
            const float u0 = std::clamp(uv.x, 0.0f, 1.0f),
                        u1 = std::clamp(uv.x + uv.width, 0.0f, 1.0f);
            const float v0 = std::clamp(uv.y, 0.0f, 1.0f),
                        v1 = std::clamp(uv.y + uv.height, 0.0f, 1.0f);
            // `uvRect` measures from the bottom and `SpriteIn` from the top, so the upper half,
            // 0.5 to 1, becomes a start of 0 and a height of 0.5.
            r_.SpriteIn(*region, box, tint, {u0, 1 - v1, u1 - u0, v1 - v0});
        } else {
            r_.FillRect(box, WithAlpha(graphic.color, item.alpha));
        }
    }
    // Without this the last item's clip would still apply to whatever the renderer draws next.
    r_.SetClip(std::nullopt);
}

}  // namespace frontend
