#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Engine.hpp"
#include "frontend/Renderer.hpp"

namespace engine {
class SpriteRenderer;
class SkeletonAnimation;
class ParticleSystem;
class Graphic;
}  // namespace engine

namespace frontend {

// Draws an engine's loaded scenes through a Renderer, back to front: the ground from the
// navigation areas, then world pictures (sprites, skeleton attachments at their slot anchors,
// particles) by sorting order and depth, then world-space widgets (health bars, damage numbers),
// then the interface tree. It knows engine components only, never the game's classes.
class SceneRenderer {
  public:
    explicit SceneRenderer(Renderer& renderer) : r_(renderer) {}

    // Everything between the renderer's BeginFrame and EndFrame.
    void Draw(engine::Engine& engine);
    // One world unit in target pixels, as last drawn.
    float pixelsPerUnit() const { return ppu_; }

  private:
    struct WorldItem {
        int order;
        float depth;  // world y: farther (higher) first
        uint32_t sequence;
        enum class Kind : uint8_t { Sprite, Skeleton, Particles } kind;
        engine::Component* component;
    };
    enum Role : uint8_t {
        kNone = 0,
        kSprite = 1,
        kSkeleton = 2,
        kParticles = 4,
        kGraphic = 8,
        kCanvas = 16
    };

    void Setup(engine::Engine& engine);
    void Collect(engine::GameObject& object, bool underCanvas);
    uint8_t RoleOf(engine::Component& c);
    void DrawGround(engine::Engine& engine);
    void DrawSprite(engine::SpriteRenderer& sprite);
    void DrawSkeleton(engine::SkeletonAnimation& skeleton);
    // Each shown attachment's picture with its slot's anchor (pixels of 1x art, y up).
    void ForEachAttachment(
        engine::SkeletonAnimation& skeleton,
        const std::function<void(const engine::AtlasRegion&, engine::Vec2 anchor)>& visit);
    // The attachments around `origin` (target pixels); `scale` is target pixels per pixel of 1x
    // art on each axis (negative mirrors), `rotation` turns the whole figure.
    void DrawFigure(engine::SkeletonAnimation& skeleton, engine::Vec2 origin, engine::Vec2 scale,
                    float rotation, engine::Color tint);
    // A figure that stands in the interface, fitted into its rectangle.
    void DrawInterfaceFigure(engine::SkeletonAnimation& skeleton, const PixelRect& box,
                             float alpha);
    void DrawParticles(engine::ParticleSystem& particles);
    void DrawWorldGraphic(engine::Graphic& graphic);
    void DrawInterface(engine::Engine& engine);
    // A point of the world in target pixels.
    engine::Vec2 ToTarget(engine::Vec3 world) const;
    // A rectangle of game-screen pixels (origin bottom left) in target pixels.
    PixelRect ScreenToTarget(const engine::Rect& r) const;

    Renderer& r_;
    engine::Vec3 camera_{};
    float ppu_ = 1;           // target pixels per world unit
    float pictureScale_ = 1;  // target pixels per atlas pixel for world pictures
    float uiPixel_ = 1;       // target pixels per atlas pixel for interface pictures
    float kx_ = 1, ky_ = 1;   // target pixels per game-screen pixel
    float screenW_ = 0, screenH_ = 0;
    std::vector<WorldItem> items_;
    std::vector<engine::Graphic*> worldGraphics_;
    std::string attachmentName_;  // kept between figures: no allocation per attachment
    std::vector<std::pair<const std::type_info*, uint8_t>> roles_;
    std::array<std::pair<const std::type_info*, uint8_t>, 64> roleCache_{};
};

}  // namespace frontend
