#pragma once

#include <cstdint>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/ui/EnumCodec.hpp"

namespace engine {

class Collider2D;

// Components on either object of an overlapping pair that want to hear of it.
class ITriggerReceiver2D {
  public:
    virtual ~ITriggerReceiver2D() = default;
    virtual void OnTriggerEnter2D(Collider2D& other) = 0;
    virtual void OnTriggerExit2D(Collider2D&) {}
};

// A shape in the game plane (x, y; z ignored), placed at its object's position plus `offset`.
// Box and polygon follow the object's z rotation and scale; a circle takes the larger scale.
// A trigger reports every other collider that starts or stops overlapping it, checked once per
// fixed step; the collider's object is the owner reported.
class Collider2D : public Component {
  public:
    RR_COMPONENT(Collider2D)
    enum class Shape { Circle, Box, Polygon };

    Shape shape = Shape::Circle;
    float radius = 0.5f;
    Vec2 size{1, 1};
    Vec2 offset{};
    std::vector<Vec2> points;  // polygon outline in local units, either winding
    bool isTrigger = false;

    // Raised on this collider with the other one, after the receivers on this object.
    Event<Collider2D&> onTriggerEnter;
    Event<Collider2D&> onTriggerExit;

    bool OverlapPoint(Vec2 point) const;
    bool Overlaps(const Collider2D& other) const;
    // World outline of a box or polygon; empty for a circle.
    std::vector<Vec2> WorldPoints() const;
    void WorldPoints(std::vector<Vec2>& out) const;  // into a buffer the caller keeps
    Vec2 WorldCenter() const;
    float WorldRadius() const;

    void Serialize(Archive& a) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Physics2DModule;
    uint64_t serial_ = 0;
};

// Overlap tests of every trigger against every other enabled collider, once per fixed step.
class Physics2DModule : public FrameModule {
  public:
    explicit Physics2DModule(Engine& engine) : engine_(engine) {}
    void OnFixedStep() override;
    std::size_t ColliderCount() const { return colliders_.size(); }

    // A shape's world box, kept with its points between steps.
    struct Bounds {
        float minX, minY, maxX, maxY;
    };

  private:
    friend class Collider2D;
    struct Pair {
        Handle<Collider2D> trigger, other;
        uint64_t a, b;  // serials, so a pair survives neither object's rebirth
    };
    void Add(Collider2D& c);
    void Remove(Collider2D& c);
    static void Notify(Collider2D& self, Collider2D& other, bool enter);

    [[maybe_unused]] Engine& engine_;
    std::vector<Collider2D*> colliders_;
    std::vector<Pair> pairs_;
    struct Shape {
        Collider2D* c = nullptr;
        uint64_t serial = 0;
        std::vector<Vec2> pts;
        Bounds bounds{};
    };
    std::vector<Shape> shapes_;
    std::vector<size_t> triggers_;
    std::vector<std::pair<size_t, size_t>> touching_;
    std::vector<Pair> still_;
    uint64_t nextSerial_ = 1;
};

RR_ENUM_NAMES(Collider2D::Shape, "Circle", "Box", "Polygon");

void RegisterPhysics2DComponents(ComponentRegistry& registry);

}  // namespace engine
