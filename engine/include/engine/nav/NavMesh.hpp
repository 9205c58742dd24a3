#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace engine {

class NavMesh;

// The level's walkable area in the game plane. Polygons may be concave and may overlap; each is
// an outline (no repeated closing point needed), wound either way.
struct NavMeshInput {
    std::vector<std::vector<Vec2>> walkable;
    std::vector<std::vector<Vec2>> obstacles;  // cut out of the walkable area
    float agentRadius = 0.5f;                  // clearance kept from every edge and obstacle
    float cellSize = 0.0f;                     // rasterisation step; 0 picks one from the radius
};

// Either a mesh or a one-line reason why there is none.
struct NavMeshBuildResult {
    std::shared_ptr<const NavMesh> mesh;
    std::string error;
    explicit operator bool() const { return mesh != nullptr; }
};

// Immutable navigation mesh built once at level load; shared by the worlds that walk on it.
class NavMesh {
  public:
    // Never throws on bad geometry: the result carries the error instead.
    static NavMeshBuildResult Build(const NavMeshInput& input);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    float AgentRadius() const;
    float CellSize() const;
    Vec2 BoundsMin() const;
    Vec2 BoundsMax() const;
    int PolygonCount() const;
    // Outlines of the mesh's convex polygons, for debug drawing.
    std::vector<std::vector<Vec2>> Polygons() const;

    struct Impl;  // defined in the engine's sources only

  private:
    friend class NavWorld;
    NavMesh();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
