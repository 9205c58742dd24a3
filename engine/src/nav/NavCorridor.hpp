#pragma once

#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include "nav/NavMeshImpl.hpp"

namespace engine {

// An agent's position, target and the polygons between them. Like Detour's own corridor, but a
// move that stays inside the current polygon costs a point-in-polygon test instead of a search,
// and every change to the polygon list other than walking on along it bumps Revision(), so cached
// corners know to refresh.
class NavCorridor {
  public:
    void Init(int maxPath) { path_.resize(static_cast<std::size_t>(maxPath)); }

    void Reset(dtPolyRef ref, const float* pos);
    // polys[0] must be the polygon under the current position.
    void SetPath(const float* target, const dtPolyRef* polys, int count);
    void MovePosition(const float* pos, const NavMesh::Impl& mesh, const dtNavMeshQuery& query,
                      const dtQueryFilter& filter);
    // True when the target reached the asked-for point rather than sliding along a wall.
    bool MoveTarget(const float* pos, const NavMesh::Impl& mesh, const dtNavMeshQuery& query,
                    const dtQueryFilter& filter);
    // Up to max corners after the current position; the last one is flagged as the end when the
    // polyline gets there. Returns the count.
    int FindCorners(float* verts, unsigned char* flags, int max, const dtNavMeshQuery& query) const;

    const float* Pos() const { return pos_; }
    const float* Target() const { return target_; }
    dtPolyRef FirstPoly() const { return first_; }
    dtPolyRef LastPoly() const { return last_; }
    const dtPolyRef* Path() const { return path_.data(); }
    int PathCount() const { return count_; }
    std::uint32_t Revision() const { return revision_; }

  private:
    void Changed(bool reshaped);

    float pos_[3] = {0, 0, 0};
    float target_[3] = {0, 0, 0};
    // Copies of the path's ends, so the per-frame tests stay off the path's own memory.
    dtPolyRef first_ = 0;
    dtPolyRef last_ = 0;
    int count_ = 0;
    std::uint32_t revision_ = 0;
    std::vector<dtPolyRef> path_;
};

}  // namespace engine
