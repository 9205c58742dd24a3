#include "engine/nav/NavWorld.hpp"

#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "nav/NavCorridor.hpp"
#include "nav/NavMeshImpl.hpp"

// Steering is our own, on Detour queries, rather than the crowd module: the crowd keeps only four
// corners, plans requests outside any budget of ours, has no notion of "stopped with a path" or
// arrival, and re-straightens every path and searches neighbours every frame, which a battle of
// thousands of walkers cannot pay for. Here corners are cached until the corridor changes, the
// agent nears its next corner or a few frames pass; agents are kept apart by a push over a
// uniform grid.

namespace engine {
namespace {

constexpr int kSteerCorners = 4;
constexpr float kArriveSlack = 1e-3f;
constexpr float kSameGoalSq = 1e-8f;
constexpr float kRetargetReach = 2.0f;  // farther moves of the destination are planned afresh
constexpr int kCorridorSlack = 8;       // polygons a corridor may gain by retargets before a replan
constexpr float kHalfHeight = 1.0f;
constexpr float kPushGain = 0.5f;         // share of an overlap resolved per update
constexpr int kCornerRefreshFrames = 30;  // bounds the drift from pushes and turning wide
constexpr float kNearCorner = 0.05f;

float Sanitize(float v, float fallback) {
    return std::isfinite(v) ? std::max(v, 0.0f) : fallback;
}

NavAgentParams Sanitize(const NavAgentParams& p) {
    const NavAgentParams d;
    NavAgentParams r = p;
    r.radius = Sanitize(p.radius, d.radius);
    r.speed = Sanitize(p.speed, d.speed);
    r.acceleration = Sanitize(p.acceleration, d.acceleration);
    r.stoppingDistance = Sanitize(p.stoppingDistance, d.stoppingDistance);
    return r;
}

bool Finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
Vec2 ToGame(const float* v) {
    return {v[0], v[2]};
}
float Dist2D(const float* a, const float* b) {
    return std::sqrt(dtVdist2DSqr(a, b));
}

struct Agent {
    std::uint32_t generation = 0;
    bool alive = false;
    // Beside alive and the parameters, with the corridor's position just after them: what the
    // neighbour pass reads of every agent each frame lies within its first 48 bytes.
    bool hasPath = false;
    bool stopped = false;
    bool arrived = false;
    NavAgentParams params;
    NavCorridor corridor;  // its path buffer is kept across reuse of the slot
    float vel[3] = {0, 0, 0};
    float goal[3] = {0, 0, 0};  // the asked-for point, moved onto the mesh
    dtPolyRef goalRef = 0;
    float destination[3] = {0, 0, 0};  // goal, or the nearest reachable point to it
    // The last point asked for, while the goal is still what that ask made it: a chaser asks for
    // a standing target's spot every frame.
    float asked[2] = {0, 0};
    bool askedValid = false;
    bool requested = false;   // waiting in the request queue: PathPending
    bool refreshing = false;  // waiting for a quiet replan; the current path stays in use
    bool legOnly = false;     // the path stops short because the search ran out of room
    int plannedPolys = 0;
    std::uint64_t ticket = 0;  // matches the agent's newest queue entry
    // Steering corners, cached.
    float corners[kSteerCorners * 3] = {};
    int cornerCount = 0;
    bool cornersToEnd = false;
    std::uint32_t cornerRevision = 0;
    int cornerAge = 0;
};

struct PushBody {
    float x, z, r;
    std::uint32_t agent;
    bool walks;
};

struct Push {
    float x = 0, z = 0;
};

struct QueueEntry {
    std::uint32_t index;
    std::uint64_t ticket;
};

}  // namespace

struct NavWorld::Impl {
    NavWorldSettings settings;
    const NavMesh::Impl* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<Agent> agents;
    std::vector<std::uint32_t> freeSlots;
    std::deque<QueueEntry> requests;
    std::deque<QueueEntry> refreshes;  // served only with budget left over from requests
    std::uint64_t nextTicket = 0;
    std::size_t liveCount = 0;
    std::size_t pendingCount = 0;
    std::vector<dtPolyRef> pathBuffer;
    // Push grid, rebuilt each update.
    std::vector<int> cellStart;
    std::vector<PushBody> unsorted;
    std::vector<PushBody> bodies;  // sorted by cell
    std::vector<int> bodyCell;
    std::vector<int> sortedCell;  // the cell of each entry of bodies
    std::vector<Push> pushes;     // by agent slot
    std::vector<Push> sums;       // by body, while the pairs are met
    std::vector<int> cellFill;
    mutable std::vector<float> cornerVerts;
    mutable std::vector<unsigned char> cornerFlags;
    mutable std::vector<dtPolyRef> cornerRefs;

    ~Impl() { dtFreeNavMeshQuery(query); }

    Agent* Get(NavAgentId id) {
        if (id.index >= agents.size()) return nullptr;
        Agent& a = agents[id.index];
        return a.alive && a.generation == id.generation ? &a : nullptr;
    }
    const Agent* Get(NavAgentId id) const { return const_cast<Impl*>(this)->Get(id); }

    // Nearest mesh point, searching outwards so far-off points still find the mesh.
    static constexpr float kFarSpans = 64;
    bool Nearest(Vec2 p, dtPolyRef& ref, float* out) const {
        if (!Finite(p)) return false;
        const float center[3] = {p.x, 0.0f, p.y};
        const float dx = std::max({mesh->bmin[0] - p.x, p.x - mesh->bmax[0], 0.0f});
        const float dz = std::max({mesh->bmin[2] - p.y, p.y - mesh->bmax[2], 0.0f});
        const float toBox = std::sqrt(dx * dx + dz * dz);
        const float span = Dist2D(mesh->bmin, mesh->bmax);
        // The query visits every tile cell its box covers, so a box around a point far off
        // would cover millions. From that far, the mesh's bounds stand in for the point.
        if (!std::isfinite(toBox) || toBox > kFarSpans * (span + 1.0f)) {
            const Vec2 near{std::clamp(p.x, mesh->bmin[0], mesh->bmax[0]),
                            std::clamp(p.y, mesh->bmin[2], mesh->bmax[2])};
            return Nearest(near, ref, out);
        }
        // Four times wider each round; the count bounds the search even where float sums stop
        // growing.
        constexpr int kRounds = 32;
        float ext = std::max(1.0f, toBox + 0.01f);
        for (int round = 0; round < kRounds; ++round, ext *= 4.0f) {
            float half[3] = {ext, kHalfHeight, ext};
            ref = 0;
            query->findNearestPoly(center, half, &filter, &ref, out);
            if (ref) {
                const float d = Dist2D(center, out);
                if (d <= ext) return true;
                // A nearer polygon may lie just outside this box.
                half[0] = half[2] = d + 0.01f;
                query->findNearestPoly(center, half, &filter, &ref, out);
                return ref != 0;
            }
            if (ext > toBox + span + 1.0f) return false;
        }
        return false;
    }

    void ClearRequest(Agent& a) {
        if (a.requested) --pendingCount;
        a.requested = false;
        a.refreshing = false;
    }

    void QueueRequest(std::uint32_t index) {
        Agent& a = agents[index];
        if (a.requested) return;  // keeps its place; the goal is read when served
        a.requested = true;
        a.refreshing = false;
        a.ticket = ++nextTicket;
        ++pendingCount;
        requests.push_back({index, a.ticket});
    }

    void QueueRefresh(std::uint32_t index) {
        Agent& a = agents[index];
        if (a.requested || a.refreshing) return;
        a.refreshing = true;
        a.ticket = ++nextTicket;
        refreshes.push_back({index, a.ticket});
    }

    void Plan(Agent& a) {
        const dtPolyRef start = a.corridor.FirstPoly();
        float pos[3];
        dtVcopy(pos, a.corridor.Pos());
        int count = 0;
        const dtStatus status =
            query->findPath(start, a.goalRef, pos, a.goal, &filter, pathBuffer.data(), &count,
                            static_cast<int>(pathBuffer.size()));
        if (dtStatusFailed(status) || count == 0) {
            a.corridor.Reset(start, pos);
            a.hasPath = false;
            return;
        }
        float end[3];
        dtVcopy(end, a.goal);
        a.legOnly = false;
        if (pathBuffer[static_cast<std::size_t>(count) - 1] != a.goalRef) {
            query->closestPointOnPoly(pathBuffer[static_cast<std::size_t>(count) - 1], a.goal, end,
                                      nullptr);
            // A leg that gets nowhere means this is as near as the search can bring it.
            a.legOnly = (dtStatusDetail(status, DT_OUT_OF_NODES) ||
                         dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) &&
                        dtVdist2DSqr(end, pos) > 1e-4f;
        }
        dtVcopy(a.destination, a.legOnly ? a.goal : end);
        a.corridor.SetPath(end, pathBuffer.data(), count);
        a.hasPath = true;
        a.plannedPolys = count;
    }

    void ServeRequests() {
        int budget = std::max(settings.maxPathRequestsPerUpdate, 1);
        for (std::deque<QueueEntry>* queue : {&requests, &refreshes}) {
            while (budget > 0 && !queue->empty()) {
                const QueueEntry e = queue->front();
                queue->pop_front();
                Agent& a = agents[e.index];
                const bool user = queue == &requests;
                if (!a.alive || a.ticket != e.ticket || !(user ? a.requested : a.refreshing))
                    continue;
                if (user) {
                    a.arrived = false;
                    --pendingCount;
                }
                a.requested = a.refreshing = false;
                Plan(a);
                --budget;
            }
        }
    }

    // Length of the whole corner polyline.
    float Remaining(const Agent& a) const {
        std::vector<Vec2> corners = Corners(a);
        float sum = 0;
        for (std::size_t i = 1; i < corners.size(); ++i)
            sum += (corners[i] - corners[i - 1]).Length();
        return sum;
    }

    std::vector<Vec2> Corners(const Agent& a) const {
        const int npath = a.corridor.PathCount();
        const int max = npath + 2;
        // Scratch kept between calls: the route display asks every frame.
        std::vector<float>& verts = cornerVerts;
        std::vector<unsigned char>& flags = cornerFlags;
        std::vector<dtPolyRef>& refs = cornerRefs;
        verts.resize(static_cast<std::size_t>(max) * 3);
        flags.resize(static_cast<std::size_t>(max));
        refs.resize(static_cast<std::size_t>(max));
        int n = 0;
        query->findStraightPath(a.corridor.Pos(), a.corridor.Target(), a.corridor.Path(), npath,
                                verts.data(), flags.data(), refs.data(), &n, max);
        std::vector<Vec2> out;
        out.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) out.push_back(ToGame(&verts[static_cast<std::size_t>(i) * 3]));
        return out;
    }

    static bool Walking(const Agent& a) { return a.hasPath && !a.stopped && !a.arrived; }

    void ComputePushes() {
        pushes.assign(agents.size(), Push{});
        // One pass over the agents; the rest works on the compact copies.
        unsorted.clear();
        float maxRadius = 0;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const Agent& a = agents[i];
            if (!a.alive || !a.params.avoidance) continue;
            const float* p = a.corridor.Pos();
            unsorted.push_back(
                {p[0], p[2], a.params.radius, static_cast<std::uint32_t>(i), Walking(a)});
            maxRadius = std::max(maxRadius, a.params.radius);
        }
        const int count = static_cast<int>(unsorted.size());
        if (count < 2 || maxRadius <= 0) return;

        // The grid spans the agents, not the mesh, with cells as wide as the widest contact
        // while that stays within a budget of cells: a crowd in one corner gets cells of its
        // own size; clearing and scanning a few hundred cells costs less than the pairs they save.
        float ox = unsorted[0].x, oz = unsorted[0].z, mx = ox, mz = oz;
        for (const PushBody& b : unsorted) {
            ox = std::min(ox, b.x);
            oz = std::min(oz, b.z);
            mx = std::max(mx, b.x);
            mz = std::max(mz, b.z);
        }
        const float ex = mx - ox, ez = mz - oz;
        float cell = 2.0f * maxRadius;
        int nx = 0, nz = 0;
        const long long cellCap = std::max<long long>(256, 4LL * count);
        for (;;) {
            nx = static_cast<int>(std::min(ex / cell, 1e9f)) + 1;
            nz = static_cast<int>(std::min(ez / cell, 1e9f)) + 1;
            if (static_cast<long long>(nx) * nz <= cellCap) break;
            cell *= 1.5f;
        }
        const float inv = 1.0f / cell;

        // Counting sort into cells.
        cellStart.assign(static_cast<std::size_t>(nx) * nz + 1, 0);
        bodyCell.resize(unsorted.size());
        for (std::size_t b = 0; b < unsorted.size(); ++b) {
            const int cx = std::clamp(static_cast<int>((unsorted[b].x - ox) * inv), 0, nx - 1);
            const int cz = std::clamp(static_cast<int>((unsorted[b].z - oz) * inv), 0, nz - 1);
            bodyCell[b] = cz * nx + cx;
            ++cellStart[static_cast<std::size_t>(bodyCell[b]) + 1];
        }
        for (std::size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
        bodies.resize(unsorted.size());
        cellFill.assign(cellStart.begin(), cellStart.end() - 1);
        sortedCell.resize(unsorted.size());
        for (std::size_t b = 0; b < unsorted.size(); ++b) {
            const auto slot = static_cast<std::size_t>(cellFill[bodyCell[b]]++);
            bodies[slot] = unsorted[b];
            sortedCell[slot] = bodyCell[b];
        }

        // Each touching pair once: a body meets the later bodies of its own cell and every body
        // of the four cells ahead of it (right, and the row above), and both get their share.
        sums.assign(unsorted.size(), Push{});
        auto meet = [&](int k, int m) {
            const PushBody& a = bodies[static_cast<std::size_t>(k)];
            const PushBody& b = bodies[static_cast<std::size_t>(m)];
            const float dx = a.x - b.x, dz = a.z - b.z;
            const float reach = a.r + b.r;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= reach * reach) return;
            // A walker gives way to one at rest, which is never shoved along.
            const float shareA = a.walks == b.walks ? 0.5f : (a.walks ? 1.0f : 0.0f);
            const float shareB = a.walks == b.walks ? 0.5f : (b.walks ? 1.0f : 0.0f);
            Push& pa = sums[static_cast<std::size_t>(k)];
            Push& pb = sums[static_cast<std::size_t>(m)];
            const float d = std::sqrt(d2);
            if (d > 1e-4f) {
                const float g = (reach - d) / d;
                pa.x += dx * shareA * g;
                pa.z += dz * shareA * g;
                pb.x -= dx * shareB * g;
                pb.z -= dz * shareB * g;
            } else {  // on top of each other: split along x, by index
                const bool aFirst = a.agent < b.agent;
                pa.x += (aFirst ? shareA : -shareA) * reach;
                pb.x += (aFirst ? -shareB : shareB) * reach;
            }
        };
        for (int k = 0; k < count; ++k) {
            const int c = sortedCell[static_cast<std::size_t>(k)];
            const int cx = c % nx, cz = c / nx;
            for (int m = k + 1; m < cellStart[c + 1]; ++m) meet(k, m);
            if (cx + 1 < nx)
                for (int m = cellStart[c + 1]; m < cellStart[c + 2]; ++m) meet(k, m);
            if (cz + 1 < nz) {
                // Cells cx-1..cx+1 of the row above are contiguous in the sorted array.
                const int row = (cz + 1) * nx;
                const int from = cellStart[row + std::max(cx - 1, 0)];
                const int to = cellStart[row + std::min(cx + 1, nx - 1) + 1];
                for (int m = from; m < to; ++m) meet(k, m);
            }
        }
        for (int k = 0; k < count; ++k) {
            const PushBody& a = bodies[static_cast<std::size_t>(k)];
            const Push p = sums[static_cast<std::size_t>(k)];
            if (p.x == 0 && p.z == 0) continue;
            const float len = std::sqrt(p.x * p.x + p.z * p.z);
            const float cap = 0.5f * a.r;
            const float scale =
                kPushGain * (len * kPushGain > cap ? cap / (len * kPushGain) : 1.0f);
            pushes[a.agent] = {p.x * scale, p.z * scale};
        }
    }

    void RefreshCorners(Agent& a) {
        unsigned char flags[kSteerCorners];
        a.cornerCount = a.corridor.FindCorners(a.corners, flags, kSteerCorners, *query);
        a.cornersToEnd =
            a.cornerCount == 0 || (flags[a.cornerCount - 1] & DT_STRAIGHTPATH_END) != 0;
        a.cornerRevision = a.corridor.Revision();
        a.cornerAge = 0;
    }

    // Desired step of one agent this update.
    void Steer(std::uint32_t index, float dt, float* step) {
        Agent& a = agents[index];
        dtVset(step, 0, 0, 0);
        if (!a.hasPath || a.stopped || a.arrived) {
            dtVset(a.vel, 0, 0, 0);
            return;
        }
        const float* pos = a.corridor.Pos();
        bool stale = a.cornerRevision != a.corridor.Revision() || a.cornerCount == 0 ||
                     ++a.cornerAge >= kCornerRefreshFrames;
        if (!stale) {  // about to pass the first corner: the next one takes over
            const float reach = dtVlen(a.vel) * dt + kNearCorner;
            stale = dtVdist2DSqr(pos, a.corners) <= reach * reach;
        }
        if (stale) RefreshCorners(a);
        const int n = a.cornerCount;
        // The target may have slid inside its polygon since the corners were found.
        if (n > 0 && a.cornersToEnd) dtVcopy(&a.corners[(n - 1) * 3], a.corridor.Target());

        const float stop = a.legOnly ? 0.0f : a.params.stoppingDistance;
        float remaining = 0;
        if (n > 0) {
            remaining = Dist2D(pos, a.corners);
            for (int i = 1; i < n; ++i)
                remaining += Dist2D(&a.corners[(i - 1) * 3], &a.corners[i * 3]);
            if (!a.cornersToEnd && remaining <= stop + a.params.speed * dt)
                remaining = Remaining(a);
        }
        if (a.legOnly && a.cornersToEnd) QueueRefresh(index);
        const float toStop = remaining - stop;
        if (n == 0 || toStop <= kArriveSlack) {
            dtVset(a.vel, 0, 0, 0);
            if (a.legOnly) return;  // a leg end waits for the next leg instead
            a.arrived = true;
            // Close the last hair's breadth so the path shrinks to the agent's own spot.
            if (stop == 0) a.corridor.MovePosition(a.corridor.Target(), *mesh, *query, filter);
            return;
        }
        float dir[3];
        dtVsub(dir, a.corners, pos);
        dir[1] = 0;
        dtVnormalize(dir);
        const float accel = a.params.acceleration;
        const float brake = std::sqrt(2.0f * accel * toStop);
        const float speed = std::min(a.params.speed, brake);
        float dv[3];
        dtVscale(dv, dir, speed);
        dtVsub(dv, dv, a.vel);
        const float dvLen = dtVlen(dv);
        const float maxDv = accel * dt;
        if (dvLen > maxDv) dtVscale(dv, dv, maxDv / dvLen);
        dtVadd(a.vel, a.vel, dv);
        a.vel[1] = 0;
        dtVscale(step, a.vel, dt);
        const float len = dtVlen(step);
        if (len > toStop) dtVscale(step, step, toStop / len);
    }

    void Move(Agent& a, const float* step, Push push) {
        const float delta[3] = {step[0] + push.x, 0, step[2] + push.z};
        if (dtVlenSqr(delta) < 1e-12f) return;
        float target[3];
        dtVadd(target, a.corridor.Pos(), delta);
        a.corridor.MovePosition(target, *mesh, *query, filter);
    }
};

NavWorld::NavWorld(std::shared_ptr<const NavMesh> mesh, NavWorldSettings settings)
    : mesh_(std::move(mesh)), impl_(std::make_unique<Impl>()) {
    Impl& w = *impl_;
    w.settings = settings;
    w.settings.maxPathPolygons = std::max(settings.maxPathPolygons, 4);
    w.mesh = mesh_->impl_.get();
    w.query = dtAllocNavMeshQuery();
    w.query->init(w.mesh->mesh, std::clamp(settings.maxSearchNodes, 64, 65000));
    w.pathBuffer.resize(static_cast<std::size_t>(w.settings.maxPathPolygons));
}

NavWorld::~NavWorld() = default;

NavAgentId NavWorld::AddAgent(Vec2 position, const NavAgentParams& params) {
    Impl& w = *impl_;
    dtPolyRef ref = 0;
    float pos[3];
    if (!w.Nearest(position, ref, pos)) return {};
    std::uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.agents.size());
        w.agents.emplace_back();
        w.agents.back().corridor.Init(w.settings.maxPathPolygons);
    }
    Agent& a = w.agents[index];
    const std::uint32_t generation = a.generation;
    NavCorridor corridor = std::move(a.corridor);
    a = Agent{};
    a.generation = generation;
    a.corridor = std::move(corridor);
    a.alive = true;
    a.params = Sanitize(params);
    a.corridor.Reset(ref, pos);
    a.cornerAge = static_cast<int>(index % kCornerRefreshFrames);  // spreads the refreshes
    dtVcopy(a.goal, pos);
    dtVcopy(a.destination, pos);
    ++w.liveCount;
    return {index, generation};
}

bool NavWorld::RemoveAgent(NavAgentId id) {
    Impl& w = *impl_;
    Agent* a = w.Get(id);
    if (!a) return false;
    w.ClearRequest(*a);
    a->alive = false;
    ++a->generation;
    w.freeSlots.push_back(id.index);
    --w.liveCount;
    return true;
}

bool NavWorld::IsValid(NavAgentId id) const {
    return impl_->Get(id) != nullptr;
}
std::size_t NavWorld::AgentCount() const {
    return impl_->liveCount;
}

bool NavWorld::SetDestination(NavAgentId id, Vec2 point) {
    Impl& w = *impl_;
    Agent* a = w.Get(id);
    if (!a) return false;
    if (a->askedValid && a->asked[0] == point.x && a->asked[1] == point.y &&
        (a->hasPath || a->requested))
        return true;
    dtPolyRef ref = 0;
    float goal[3] = {point.x, a->goal[1], point.y};
    // A point inside the previous goal's polygon is on the mesh already.
    if (Finite(point) && a->goalRef && w.mesh->Contains(a->goalRef, goal))
        ref = a->goalRef;
    else if (!w.Nearest(point, ref, goal))
        return false;
    a->asked[0] = point.x;
    a->asked[1] = point.y;
    a->askedValid = Finite(point);
    if ((a->hasPath || a->requested) && dtVdist2DSqr(goal, a->goal) < kSameGoalSq) return true;
    dtVcopy(a->goal, goal);
    a->goalRef = ref;
    a->arrived = false;
    // A destination that slid a little (a chased target) is followed without a new search.
    if (a->hasPath && !a->requested && !a->legOnly &&
        Dist2D(goal, a->corridor.Target()) <= kRetargetReach &&
        a->corridor.MoveTarget(goal, *w.mesh, *w.query, w.filter)) {
        dtVcopy(a->destination, goal);
        if (a->corridor.PathCount() > a->plannedPolys + kCorridorSlack) w.QueueRefresh(id.index);
        return true;
    }
    w.QueueRequest(id.index);
    return true;
}

void NavWorld::ResetPath(NavAgentId id) {
    Impl& w = *impl_;
    Agent* a = w.Get(id);
    if (!a) return;
    w.ClearRequest(*a);
    float pos[3];
    dtVcopy(pos, a->corridor.Pos());
    a->corridor.Reset(a->corridor.FirstPoly(), pos);
    a->hasPath = a->arrived = a->legOnly = a->askedValid = false;
    dtVcopy(a->goal, pos);
    dtVcopy(a->destination, pos);
    dtVset(a->vel, 0, 0, 0);
}

void NavWorld::Stop(NavAgentId id) {
    if (Agent* a = impl_->Get(id)) {
        a->stopped = true;
        dtVset(a->vel, 0, 0, 0);
    }
}

void NavWorld::Resume(NavAgentId id) {
    if (Agent* a = impl_->Get(id)) a->stopped = false;
}

bool NavWorld::IsStopped(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a && a->stopped;
}

Vec2 NavWorld::Position(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a ? ToGame(a->corridor.Pos()) : Vec2{};
}

bool NavWorld::Warp(NavAgentId id, Vec2 position) {
    Impl& w = *impl_;
    Agent* a = w.Get(id);
    if (!a) return false;
    dtPolyRef ref = 0;
    float pos[3];
    if (!w.Nearest(position, ref, pos)) return false;
    w.ClearRequest(*a);
    a->corridor.Reset(ref, pos);
    a->hasPath = a->arrived = a->legOnly = a->askedValid = false;
    dtVcopy(a->goal, pos);
    dtVcopy(a->destination, pos);
    dtVset(a->vel, 0, 0, 0);
    return true;
}

Vec2 NavWorld::Velocity(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a ? ToGame(a->vel) : Vec2{};
}

Vec2 NavWorld::Destination(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a ? ToGame(a->destination) : Vec2{};
}

bool NavWorld::PathPending(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a && a->requested;
}

bool NavWorld::HasPath(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a && a->hasPath;
}

bool NavWorld::HasArrived(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a && a->hasPath && a->arrived;
}

float NavWorld::RemainingDistance(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    if (!a) return 0;
    if (!a->hasPath) return a->requested ? std::numeric_limits<float>::infinity() : 0.0f;
    return impl_->Remaining(*a);
}

std::vector<Vec2> NavWorld::PathCorners(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    if (!a || !a->hasPath) return {};
    return impl_->Corners(*a);
}

std::optional<Vec2> NavWorld::PathEnd(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    if (!a || !a->hasPath) return std::nullopt;
    return ToGame(a->corridor.Target());
}

bool NavWorld::PathIsOneCorner(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    if (!a || !a->hasPath) return false;
    // The polyline ends with the path's end unless that falls on the point before it (within
    // 1/16384), so while the end is farther than that from the agent there are two points at
    // least; only near the end are the corners worth working out.
    constexpr float kNearEnd = 0.01f;
    if (dtVdist2DSqr(a->corridor.Pos(), a->corridor.Target()) > kNearEnd * kNearEnd) return false;
    return impl_->Corners(*a).size() == 1;
}

NavAgentParams NavWorld::Params(NavAgentId id) const {
    const Agent* a = impl_->Get(id);
    return a ? a->params : NavAgentParams{};
}

void NavWorld::SetParams(NavAgentId id, const NavAgentParams& params) {
    if (Agent* a = impl_->Get(id)) a->params = Sanitize(params);
}

void NavWorld::SetSpeed(NavAgentId id, float speed) {
    if (Agent* a = impl_->Get(id)) a->params.speed = Sanitize(speed, a->params.speed);
}

std::optional<Vec2> NavWorld::NearestPoint(Vec2 point) const {
    dtPolyRef ref = 0;
    float out[3];
    if (!impl_->Nearest(point, ref, out)) return std::nullopt;
    return ToGame(out);
}

void NavWorld::Update(float dt) {
    Impl& w = *impl_;
    w.ServeRequests();
    if (!(dt > 0) || !std::isfinite(dt)) return;
    w.ComputePushes();
    for (std::uint32_t i = 0; i < w.agents.size(); ++i) {
        if (!w.agents[i].alive) continue;
        float step[3];
        w.Steer(i, dt, step);
        w.Move(w.agents[i], step, w.pushes[i]);
    }
}

std::size_t NavWorld::PendingRequestCount() const {
    return impl_->pendingCount;
}

}  // namespace engine
