#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/nav/NavWorld.hpp"

namespace engine {

class NavMeshAgent;

// Owns the level's NavWorld. The mesh is built lazily, the first time an agent or a caller needs
// the world after the set of areas changed; a rebuild gives a new world, and agents move over to
// it by themselves. Agents are stepped after scripts' Update and routines (OnUpdate), and their
// objects' x and y follow them (z is drawing depth and is kept).
class NavigationModule : public FrameModule {
  public:
    explicit NavigationModule(Engine& engine) : engine_(engine) {}
    ~NavigationModule() override;

    // Outlines in world coordinates. Obstacles are cut out of the walkable polygons.
    uint64_t AddArea(std::vector<Vec2> outline, bool obstacle);
    void RemoveArea(uint64_t id);
    std::size_t AreaCount() const { return areas_.size(); }
    // Calls `visit(outline, obstacle)` for every area, in the order they were added.
    template <class F>
    void ForEachArea(F&& visit) const {
        for (const Area& a : areas_) visit(a.outline, a.obstacle);
    }
    // Clearance kept from every edge; takes effect at the next build.
    void SetAgentRadius(float radius);
    float AgentRadius() const { return agentRadius_; }
    void SetWorldSettings(const NavWorldSettings& settings);

    // Null without a walkable area or when the mesh cannot be built (logged once per change).
    NavWorld* World() { return dirty_ ? Rebuild() : world_.get(); }
    // Bumped by every rebuild; ids of an older world mean nothing in a newer one.
    uint64_t Generation() const { return generation_; }
    const std::string& LastError() const { return error_; }
    std::size_t AgentCount() const { return agents_.size(); }

    void OnUpdate() override;

  private:
    friend class NavMeshAgent;
    struct Area {
        uint64_t id;
        std::vector<Vec2> outline;
        bool obstacle;
    };
    NavWorld* Rebuild();
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);

    Engine& engine_;
    std::vector<Area> areas_;
    uint64_t nextArea_ = 1;
    float agentRadius_ = 0.3f;
    NavWorldSettings settings_;
    std::unique_ptr<NavWorld> world_;
    bool dirty_ = true;
    uint64_t generation_ = 0;
    std::string error_;
    std::vector<NavMeshAgent*> agents_;
};

// A scene object walking on the level's navigation mesh. The view is 2D: `updateRotation` and
// `updateUpAxis` are kept for data but the agent never turns its object. Every query is harmless
// before the mesh exists (no path, zero velocity).
class NavMeshAgent : public Component {
  public:
    RR_COMPONENT(NavMeshAgent)

    bool updateRotation = true;
    bool updateUpAxis = true;

    float Speed() const { return params_.speed; }
    void SetSpeed(float speed);
    float Acceleration() const { return params_.acceleration; }
    void SetAcceleration(float acceleration);
    float StoppingDistance() const { return params_.stoppingDistance; }
    void SetStoppingDistance(float distance);
    float Radius() const { return params_.radius; }

    // Off-mesh points go to the nearest reachable point. False when no mesh point can be found.
    bool SetDestination(Vec3 point);
    Vec3 Destination() const;
    // Halts at once but keeps the path; clearing it walks on.
    bool IsStopped() const { return stopped_; }
    void SetIsStopped(bool stopped);
    void Stop() { SetIsStopped(true); }
    void Resume() { SetIsStopped(false); }
    void ResetPath();
    bool Warp(Vec3 position);

    Vec3 Velocity() const;
    bool PathPending() const;
    bool HasPath() const;
    // The remaining path is within the stopping distance, or a finished path left nothing to
    // walk (a destination that could only be reached where the agent already stands).
    bool HasArrived() const;
    float RemainingDistance() const;
    // From the agent's position to the end of its path, at the object's z; empty without a path.
    std::vector<Vec3> PathCorners() const;
    // The last of PathCorners and whether there is only one, each without the others.
    std::optional<Vec3> PathEnd() const;
    bool PathIsOneCorner() const;
    bool IsOnMesh() const;

    void Serialize(Archive& a) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavigationModule;
    // Makes sure the agent lives in the current world; null when there is none.
    NavWorld* Ensure();
    void Release();
    void SyncFromTransform();
    void SyncToTransform();

    NavigationModule* service_ = nullptr;
    NavAgentId id_;
    uint64_t generation_ = 0;
    bool stopped_ = false;
    bool hasDestination_ = false;
    Vec2 destination_{};
    Vec2 written_{};  // where the agent last put its object
    bool writtenValid_ = false;
    std::size_t index_ = SIZE_MAX;  // in the service's list
    NavAgentParams params_;         // after what every frame reads
};

void RegisterNavigationComponents(ComponentRegistry& registry);

}  // namespace engine
