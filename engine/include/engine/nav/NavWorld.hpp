#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.hpp"
#include "engine/nav/NavMesh.hpp"

namespace engine {

// Generational handle: stays invalid after its agent is removed, even when the slot is reused.
struct NavAgentId {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != UINT32_MAX; }
    friend bool operator==(NavAgentId a, NavAgentId b) = default;
};

struct NavAgentParams {
    float radius = 0.5f;  // for keeping agents apart; the mesh clearance is the mesh's own radius
    float speed = 3.5f;   // maximum
    float acceleration = 8.0f;  // maximum; also used to brake before the stopping point
    float stoppingDistance = 0.0f;
    // Kept a radius apart from other agents that have it on. A walker gives way to agents at rest,
    // so several sent to one point crowd round it and not all of them arrive.
    bool avoidance = true;
};

struct NavWorldSettings {
    // Path searches served per Update; later requests wait in order and report PathPending.
    int maxPathRequestsPerUpdate = 8;
    int maxPathPolygons = 256;  // longer routes are walked in legs
    int maxSearchNodes = 2048;
};

// Agents walking on one navigation mesh. Knows nothing of scene objects. Every call taking an id
// accepts a stale or invalid id and then does nothing (returning false, zero or empty).
class NavWorld {
  public:
    // mesh must not be null.
    explicit NavWorld(std::shared_ptr<const NavMesh> mesh, NavWorldSettings settings = {});
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // The agent is placed on the nearest mesh point. Invalid id only for a non-finite position.
    NavAgentId AddAgent(Vec2 position, const NavAgentParams& params = {});
    bool RemoveAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    std::size_t AgentCount() const;

    // Off-mesh points are replaced by the nearest mesh point, and an unreachable one by the
    // nearest reachable point once the path is planned. The agent keeps walking its old path
    // while the new one is pending. False when no point on the mesh can be found.
    bool SetDestination(NavAgentId id, Vec2 point);
    // Drops the path and any pending request; the agent stands still.
    void ResetPath(NavAgentId id);
    // Halts at once (velocity zero) but keeps the path; Resume walks on along it.
    void Stop(NavAgentId id);
    void Resume(NavAgentId id);
    bool IsStopped(NavAgentId id) const;

    Vec2 Position(NavAgentId id) const;
    // Moves to the nearest mesh point and drops the path.
    bool Warp(NavAgentId id, Vec2 position);
    Vec2 Velocity(NavAgentId id) const;
    // The point the agent is heading for (already moved onto the mesh).
    Vec2 Destination(NavAgentId id) const;

    bool PathPending(NavAgentId id) const;
    bool HasPath(NavAgentId id) const;
    // True once the remaining path is within the stopping distance; cleared by a new destination.
    bool HasArrived(NavAgentId id) const;
    // Length of PathCorners; infinity while a first path is pending, 0 without a path.
    float RemainingDistance(NavAgentId id) const;
    // The straight polyline from the agent's position to the end of its path; empty without one.
    std::vector<Vec2> PathCorners(NavAgentId id) const;
    // Where its path ends, without working out the corners between; none without a path.
    std::optional<Vec2> PathEnd(NavAgentId id) const;
    // PathCorners is down to one point, the one the agent stands on.
    bool PathIsOneCorner(NavAgentId id) const;

    NavAgentParams Params(NavAgentId id) const;
    void SetParams(NavAgentId id, const NavAgentParams& params);
    void SetSpeed(NavAgentId id, float speed);

    // Nearest point of the mesh, if any.
    std::optional<Vec2> NearestPoint(Vec2 point) const;

    // Serves queued path requests within the budget, then steers and moves every agent.
    void Update(float dt);
    std::size_t PendingRequestCount() const;

    const NavMesh& Mesh() const { return *mesh_; }

  private:
    struct Impl;
    std::shared_ptr<const NavMesh> mesh_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
