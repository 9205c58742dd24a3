/*
 * Turns 2D walkable and obstacle outlines into a single-tile Detour mesh. Each outline is checked
 * and split into triangles; the walkable ones are rasterised into a grid, the obstacle ones then
 * blank out cells, and what survives erosion is traced into contours, merged into convex polygons
 * and packed for Detour. The finished polygons are also copied as counter-clockwise shapes for the
 * containment test in Impl. Outlines are in game (x, y), which becomes Detour (x, 0, y) on the way
 * in and is turned back by the accessors. The first step that fails ends the build with a message
 * and no mesh.
 */
#include "engine/nav/NavMesh.hpp"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "nav/NavMeshImpl.hpp"

// The mesh goes through the voxel pipeline rather than handing Detour polygons of our own:
// rasterising gives the union of overlapping walkable outlines, the cut-outs, the erosion by the
// agent radius and the convex split for free, where the direct route would need polygon clipping,
// offsetting and convex decomposition written and tested here. The price is an edge error of
// about one cell and a build that takes milliseconds at load.

namespace engine {
namespace {

using Outline = std::vector<Vec2>;

constexpr float kHeightStep = 0.1f;      // the plane is flat; height resolution barely matters
constexpr int kWalkableHeightCells = 3;  // smallest value the pipeline accepts
constexpr int kWalkableClimbCells = 1;
// Bounds memory and build time; a 2000x2000 grid is just allowed.
constexpr long long kMaxGridCells = 4'000'000;
constexpr int kMaxErosionCells = 254;

struct Triangles {
    // Three floats per vertex. Several outlines share one list, so indices count from the start of
    // the whole list, not of their own outline.
    std::vector<float> verts;  // Detour space
    std::vector<int> indices;
    int Count() const { return static_cast<int>(indices.size() / 3); }
};

// Twice the signed area of triangle o, a, b: positive for a left turn, zero when the points are in
// line. For (0,0), (1,0), (0,1) it gives 1.
double Cross(Vec2 o, Vec2 a, Vec2 b) {
    return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

// Shoelace sum, with j trailing i so that the closing edge is included. Positive for
// counter-clockwise outlines: the unit square (0,0), (1,0), (1,1), (0,1) gives 1, and the reverse
// order gives -1.
double SignedArea(const Outline& p) {
    double a = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    return a * 0.5;
}

// Only a bounding-box test, so it is valid only once p is known to lie on the line through a and
// b; the caller checks that the cross product is zero first.
bool OnSegment(Vec2 a, Vec2 b, Vec2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Touching counts as crossing: a polygon whose boundary touches itself is not simple.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // Each d tells which side of one segment an endpoint of the other lies on. Strictly opposite
    // signs on both segments mean a true crossing.
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // A zero means an endpoint lies on the other segment's line, which covers T-junctions and
    // collinear overlaps.
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) ||
           (d3 == 0 && OnSegment(a, b, c)) || (d4 == 0 && OnSegment(a, b, d));
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so a vertex lying on the cut
// line of an ear blocks that ear.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Checks one outline and appends its triangles; returns an error or "".
std::string Triangulate(const Outline& raw, const std::string& what, Triangles& out) {
    Outline p;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!std::isfinite(raw[i].x) || !std::isfinite(raw[i].y))
            return fmt::format("{}: point {} is not finite", what, i);
        // Repeated neighbours are dropped because they would form edges of zero length; the loop
        // below does the same for an outline that repeats its first point at the end.
        if (p.empty() || !(p.back() == raw[i])) p.push_back(raw[i]);
    }
    while (p.size() > 1 && p.front() == p.back()) p.pop_back();
    if (p.size() < 3)
        return fmt::format("{}: needs at least 3 distinct points, has {}", what, p.size());
    const double area = SignedArea(p);
    // The sign of the area gives the winding used further down, so an area too close to zero
    // cannot be accepted.
    if (std::abs(area) < 1e-6) return fmt::format("{}: has no area", what);
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a point
            // The edge numbers count points after duplicates were dropped, so they can be lower
            // than the positions in the caller's outline. The check compares pairs of edges, so
            // its cost grows with the square of the point count.
            if (SegmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
                return fmt::format("{}: edges {} and {} cross or touch", what, i, j);
        }
    }
    // From here on a positive turn means a convex corner, which the ear test relies on.
    if (area < 0) std::reverse(p.begin(), p.end());

    // Vertices of earlier outlines come first, so this outline's indices are shifted by their
    // number. A failure after this point leaves the vertices behind in out; Build gives up on any
    // error and discards them.
    const int base = static_cast<int>(out.verts.size() / 3);
    for (const Vec2& v : p) out.verts.insert(out.verts.end(), {v.x, 0.0f, v.y});
    std::vector<int> ring(n);
    for (std::size_t i = 0; i < n; ++i) ring[i] = static_cast<int>(i);

    // Ear clipping on a counter-clockwise simple outline.
    while (ring.size() > 3) {
        // Each pass removes exactly one point and starts again from the front, so the loop ends
        // after at most n - 3 passes.
        const std::size_t m = ring.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            const int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vec2 a = p[ia], b = p[ib], c = p[ic];
            const double turn = Cross(a, b, c);
            if (turn == 0) {  // straight-through point: drop it, no triangle
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
            // A reflex corner cannot be an ear: its triangle would lie outside the outline.
            if (turn < 0) continue;
            bool blocked = false;
            // An ear may be cut only if no other remaining vertex lies in it; otherwise the
            // triangle would cover ground outside the outline.
            for (std::size_t k = 0; k < m && !blocked; ++k) {
                const int ik = ring[k];
                if (ik == ia || ik == ib || ik == ic) continue;
                const Vec2 q = p[ik];
                if (q == a || q == b || q == c) continue;
                blocked = InTriangle(q, a, b, c);
            }
            if (blocked) continue;
            out.indices.insert(out.indices.end(), {base + ia, base + ib, base + ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // Rounding could leave no corner that passes the tests; reporting it here keeps the loop
        // from running forever.
        if (!clipped) return fmt::format("{}: could not be split into triangles", what);
    }
    // Earlier cuts can leave three points in line, which would make a triangle without area.
    if (Cross(p[ring[0]], p[ring[1]], p[ring[2]]) != 0)
        out.indices.insert(out.indices.end(), {base + ring[0], base + ring[1], base + ring[2]});
    return {};
}

// Recast objects must go back through the matching Recast free function, not delete. The overloads
// let one deleter serve all four types, and the early returns in Build need no clean-up of their
// own.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

NavMeshBuildResult Fail(std::string message) {
    return {nullptr, "navigation mesh: " + std::move(message)};
}

}  // namespace

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defaulted here because unique_ptr needs the complete Impl to destroy it; Impl in turn frees the
// Detour mesh.
NavMesh::~NavMesh() = default;

NavMeshBuildResult NavMesh::Build(const NavMeshInput& input) {
    const float radius = input.agentRadius;
    // NaN compares false with everything, so the finite test is needed as well as the sign test.
    if (!std::isfinite(radius) || radius < 0) return Fail("agent radius must be 0 or more");
    if (!std::isfinite(input.cellSize) || input.cellSize < 0)
        return Fail("cell size must be 0 (automatic) or more");
    if (input.walkable.empty()) return Fail("no walkable polygons");

    // Kept apart because they are used differently: walk fills the grid, cut only removes cells
    // from it.
    Triangles walk, cut;
    for (std::size_t i = 0; i < input.walkable.size(); ++i) {
        std::string err =
            Triangulate(input.walkable[i], fmt::format("walkable polygon {}", i), walk);
        if (!err.empty()) return Fail(std::move(err));
    }
    for (std::size_t i = 0; i < input.obstacles.size(); ++i) {
        std::string err =
            Triangulate(input.obstacles[i], fmt::format("obstacle polygon {}", i), cut);
        if (!err.empty()) return Fail(std::move(err));
    }

    float bmin[3], bmax[3];
    // Only walkable outlines set the extent; an obstacle reaching beyond them does not enlarge the
    // grid.
    rcCalcBounds(walk.verts.data(), static_cast<int>(walk.verts.size() / 3), bmin, bmax);
    const bool autoCell = input.cellSize == 0;
    // Three cells per radius: radius 0.3 gives cells of 0.1 and an erosion of 3. With no radius to
    // go by, 0.1 is used.
    float cs = autoCell ? (radius > 0 ? radius / 3.0f : 0.1f) : input.cellSize;
    int width = 0, height = 0, erosion = 0;
    // An automatic cell size grows by a quarter until the grid fits, while a size given by the
    // caller is refused instead of being changed. A 1000x1000 area at 0.1 needs about 100 million
    // cells; after eight rounds the size is about 0.6 and the grid about 1682x1682.
    for (;;) {
        // A margin of two cells keeps the outer edges off the grid border.
        float lo[3] = {bmin[0] - 2 * cs, -1.0f, bmin[2] - 2 * cs};
        float hi[3] = {bmax[0] + 2 * cs, 1.0f, bmax[2] + 2 * cs};
        rcCalcGridSize(lo, hi, cs, &width, &height);
        // Rounded up so the clearance is not less than the radius in whole cells. The small
        // subtraction keeps a quotient such as 3.00001, caused by float division, from becoming 4.
        erosion = static_cast<int>(std::ceil(radius / cs - 1e-4f));
        // Widened before multiplying, since the product of two ints could overflow.
        const bool fits =
            static_cast<long long>(width) * height <= kMaxGridCells && erosion <= kMaxErosionCells;
        if (fits) {
            // The padded bounds replace the raw ones only on success, so each retry works out its
            // margin from the raw bounds and the new cell size.
            std::copy(lo, lo + 3, bmin);
            std::copy(hi, hi + 3, bmax);
            break;
        }
        if (!autoCell)
            return Fail(fmt::format("cell size {} gives a {}x{} grid; use a larger one", cs, width,
                                    height));
        cs *= 1.25f;
    }

    rcContext ctx(false);
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, cs, kHeightStep))
        return Fail("out of memory for the height field");
    // The triangles are marked walkable directly, with no slope test, as they are all flat. Their
    // winding therefore has no effect here.
    std::vector<unsigned char> areas(static_cast<std::size_t>(walk.Count()), RC_WALKABLE_AREA);
    if (!rcRasterizeTriangles(&ctx, walk.verts.data(), static_cast<int>(walk.verts.size() / 3),
                              walk.indices.data(), areas.data(), walk.Count(), *solid,
                              kWalkableClimbCells))
        return Fail("rasterising the walkable area failed");

    RecastPtr<rcCompactHeightfield> open(rcAllocCompactHeightfield());
    if (!open ||
        !rcBuildCompactHeightfield(&ctx, kWalkableHeightCells, kWalkableClimbCells, *solid, *open))
        return Fail("building the compact height field failed");
    // The compact field holds its own data, so the larger structure can go before the remaining
    // steps allocate more.
    solid.reset();

    // Obstacles go before erosion, so the radius is kept clear around them too.
    for (int t = 0; t < cut.Count(); ++t) {
        float tri[9];
        for (int k = 0; k < 3; ++k)
            std::copy_n(&cut.verts[static_cast<std::size_t>(cut.indices[t * 3 + k]) * 3], 3,
                        tri + k * 3);
        // This call takes convex shapes only, hence the triangles. The range from -10 to 10 spans
        // the whole height of the field, which runs from -1 to 1.
        rcMarkConvexPolyArea(&ctx, tri, 3, -10.0f, 10.0f, RC_NULL_AREA, *open);
    }
    if (erosion > 0 && !rcErodeWalkableArea(&ctx, erosion, *open))
        return Fail("eroding by the agent radius failed");
    // Monotone partitioning: a flat field needs no distance field or watershed, and building
    // the mesh is part of every level load.
    if (!rcBuildRegionsMonotone(&ctx, *open, 0, 4, 400)) return Fail("building regions failed");

    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    // The edge limit is 12 world units given in cells: at a cell size of 0.5 it is 24. Cells
    // larger than 12 give 0, which turns the limit off.
    if (!contours || !rcBuildContours(&ctx, *open, 1.0f, static_cast<int>(12.0f / cs), *contours))
        return Fail("tracing contours failed");
    // No contours is an ordinary result of the input, such as a corridor narrower than twice the
    // radius, and not a library failure, so it gets its own message.
    if (contours->nconts == 0)
        return Fail(fmt::format(
            "nothing walkable is left once obstacles and a clearance of {} are cut out", radius));

    RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *polys))
        return Fail("building polygons failed");
    if (polys->npolys == 0)
        return Fail(fmt::format(
            "nothing walkable is left once obstacles and a clearance of {} are cut out", radius));
    for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = 1;  // the default filter needs a bit

    // Zeroed first, so the optional parts left unset, such as the detail mesh and off-mesh links,
    // count as absent. The pointers are only borrowed from polys, which must stay alive until the
    // data is packed.
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    // Detour wants these in world units, not cells: 3 cells become 0.3 and 1 cell becomes 0.1.
    params.walkableHeight = kWalkableHeightCells * kHeightStep;
    params.walkableRadius = radius;
    params.walkableClimb = kWalkableClimbCells * kHeightStep;
    std::copy(polys->bmin, polys->bmin + 3, params.bmin);
    std::copy(polys->bmax, polys->bmax + 3, params.bmax);
    params.cs = cs;
    params.ch = kHeightStep;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return Fail("packing the mesh failed (too many vertices?)");

    std::shared_ptr<NavMesh> result(new NavMesh());
    Impl& impl = *result->impl_;
    impl.mesh = dtAllocNavMesh();
    if (!impl.mesh) {
        // The packed data belongs to this function until init succeeds; DT_TILE_FREE_DATA then
        // hands it to the mesh. Both failure paths must free it themselves.
        dtFree(data);
        return Fail("out of memory for the mesh");
    }
    if (dtStatusFailed(impl.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail("the mesh has too many polygons");
    }
    impl.agentRadius = radius;
    impl.cellSize = cs;
    std::copy(polys->bmin, polys->bmin + 3, impl.bmin);
    std::copy(polys->bmax, polys->bmax + 3, impl.bmax);
    impl.polygonCount = polys->npolys;
    // The mesh was initialised from one tile, so it sits in slot 0. The cast picks the const
    // overload of getTile, as the other one is private.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl.mesh)->getTile(0);
    // Contains looks shapes up by the polygon index decoded from a reference, so positions must
    // match the tile's. Polygons that are skipped keep an empty shape, which contains nothing.
    impl.shapes.resize(static_cast<std::size_t>(tile->header->polyCount));
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        NavPolyShape& shape = impl.shapes[static_cast<std::size_t>(i)];
        if (poly.getType() != DT_POLYTYPE_GROUND) continue;
        shape.count = poly.vertCount;
        double area = 0;
        for (int k = 0; k < poly.vertCount; ++k) {
            const float* v = &tile->verts[poly.verts[k] * 3];
            const float* w = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
            shape.x[k] = v[0];
            shape.z[k] = v[2];
            area += double(v[0]) * w[2] - double(w[0]) * v[2];
        }
        // Contains accepts a point only if it is on the left of each edge, so clockwise polygons
        // are turned round. Both arrays are reversed alike to keep the x and z of a corner
        // together.
        if (area < 0) {
            std::reverse(shape.x, shape.x + shape.count);
            std::reverse(shape.z, shape.z + shape.count);
        }
    }
    return {std::move(result), {}};
}

float NavMesh::AgentRadius() const {
    return impl_->agentRadius;
}
float NavMesh::CellSize() const {
    return impl_->cellSize;
}
// Index 2 is Detour's z, the game's y. The bounds are those of the grid, so they include the
// two-cell margin and lie slightly outside the walkable ground.
Vec2 NavMesh::BoundsMin() const {
    return {impl_->bmin[0], impl_->bmin[2]};
}
Vec2 NavMesh::BoundsMax() const {
    return {impl_->bmax[0], impl_->bmax[2]};
}
int NavMesh::PolygonCount() const {
    return impl_->polygonCount;
}

// Builds a new list on each call, straight from the tile data. The corners keep Detour's winding,
// unlike the shapes in Impl, which are turned counter-clockwise.
std::vector<std::vector<Vec2>> NavMesh::Polygons() const {
    std::vector<std::vector<Vec2>> out;
    const dtNavMesh& mesh = *impl_->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // A tile slot without a header holds no data.
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            std::vector<Vec2>& outline = out.emplace_back();
            for (int k = 0; k < poly.vertCount; ++k) {
                const float* v = &tile->verts[poly.verts[k] * 3];
                outline.push_back({v[0], v[2]});
            }
        }
    }
    return out;
}

}  // namespace engine
