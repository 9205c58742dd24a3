/*
 * Keeps an agent's polygon path valid while the agent and its target move, and reads the next
 * corners off it. A move inside an end polygon only updates the point; others slide along the mesh
 * surface and merge the visited polygons into the path. Edits of the path end in Changed(), which
 * refreshes the end polygons that the next move starts from. Init must size the path before Reset
 * or SetPath writes to it.
 */
#include "nav/NavCorridor.hpp"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>

namespace engine {
namespace {
constexpr int kMaxVisited = 16;
constexpr float kMinCornerDist = 0.01f;  // corners this close to the agent count as passed
}  // namespace

void NavCorridor::Changed(bool reshaped) {
    first_ = count_ ? path_[0] : 0;
    last_ = count_ ? path_[static_cast<std::size_t>(count_) - 1] : 0;
    if (reshaped) ++revision_;
}

void NavCorridor::Reset(dtPolyRef ref, const float* pos) {
    dtVcopy(pos_, pos);
    dtVcopy(target_, pos);
    path_[0] = ref;
    count_ = 1;
    Changed(true);
}

void NavCorridor::SetPath(const float* target, const dtPolyRef* polys, int count) {
    // A path longer than the buffer loses its far end, so LastPoly() may then lie short of the
    // polygon under the target.
    count = std::min(count, static_cast<int>(path_.size()));
    dtVcopy(target_, target);
    std::copy(polys, polys + count, path_.begin());
    count_ = count;
    Changed(true);
}

void NavCorridor::MovePosition(const float* pos, const NavMesh::Impl& mesh,
                               const dtNavMeshQuery& query, const dtQueryFilter& filter) {
    if (mesh.Contains(first_, pos)) {
        // Only x and z follow the move; the height stays as Reset set it.
        pos_[0] = pos[0];
        pos_[2] = pos[2];
        return;
    }
    float result[3];
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    if (dtStatusFailed(query.moveAlongSurface(first_, pos_, pos, &filter, result, visited,
                                              &nvisited, kMaxVisited)))
        return;
    // Ending on a polygon of the corridor only drops the ones behind: the corners still hold.
    const int lookAhead = std::min(count_, kMaxVisited);
    // Has to be worked out before the merge, which rewrites path_. The last visited polygon is the
    // one the move ended on.
    const bool onCorridor = std::find(path_.begin(), path_.begin() + lookAhead,
                                      visited[nvisited - 1]) != path_.begin() + lookAhead;
    count_ = dtMergeCorridorStartMoved(path_.data(), count_, static_cast<int>(path_.size()),
                                       visited, nvisited);
    pos_[0] = result[0];
    pos_[2] = result[2];
    Changed(!onCorridor);
}

bool NavCorridor::MoveTarget(const float* pos, const NavMesh::Impl& mesh,
                             const dtNavMeshQuery& query, const dtQueryFilter& filter) {
    const dtPolyRef last = LastPoly();
    if (mesh.Contains(last, pos)) {
        target_[0] = pos[0];
        target_[2] = pos[2];
        return true;
    }
    float result[3];
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    if (dtStatusFailed(query.moveAlongSurface(last, target_, pos, &filter, result, visited,
                                              &nvisited, kMaxVisited)))
        return false;
    count_ = dtMergeCorridorEndMoved(path_.data(), count_, static_cast<int>(path_.size()), visited,
                                     nvisited);
    target_[0] = result[0];
    target_[2] = result[2];
    Changed(true);
    // The limit is a squared distance: the slide must end within 0.001 units of the asked-for
    // point.
    return dtVdist2DSqr(result, pos) < 1e-6f;
}

int NavCorridor::FindCorners(float* verts, unsigned char* flags, int max,
                             const dtNavMeshQuery& query) const {
    // One extra slot: the polyline starts with the agent's own position, which is dropped.
    constexpr int kBuffer = 9;
    float v[kBuffer * 3];
    unsigned char f[kBuffer];
    dtPolyRef r[kBuffer];
    int n = 0;
    // The buffer caps the corners whatever max is, so a far target may need further calls as the
    // agent advances.
    query.findStraightPath(pos_, target_, path_.data(), count_, v, f, r, &n,
                           std::min(max + 1, kBuffer));
    int first = 0;
    while (first < n && dtVdist2DSqr(&v[first * 3], pos_) <= kMinCornerDist * kMinCornerDist)
        ++first;
    const int out = std::min(n - first, max);
    for (int i = 0; i < out; ++i) {
        dtVcopy(&verts[i * 3], &v[(first + i) * 3]);
        flags[i] = f[first + i];
    }
    return out;
}

}  // namespace engine
