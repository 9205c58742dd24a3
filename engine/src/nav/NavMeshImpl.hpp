#pragma once

#include <DetourNavMesh.h>

#include <vector>

#include "engine/nav/NavMesh.hpp"

namespace engine {

// One mesh polygon in the plane, counter-clockwise in (x, z).
struct NavPolyShape {
    int count = 0;
    float x[DT_VERTS_PER_POLYGON] = {};
    float z[DT_VERTS_PER_POLYGON] = {};
};

// Game (x, y) lives at Detour (x, 0, y).
struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    float agentRadius = 0;
    float cellSize = 0;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    int polygonCount = 0;
    std::vector<NavPolyShape> shapes;  // by polygon index, for the cheap containment test

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { dtFreeNavMesh(mesh); }

    // 2D test, edges included; refs must come from this mesh.
    bool Contains(dtPolyRef ref, const float* p) const {
        const unsigned int index = mesh->decodePolyIdPoly(ref);
        if (index >= shapes.size()) return false;
        const NavPolyShape& s = shapes[index];
        for (int i = 0, j = s.count - 1; i < s.count; j = i++) {
            if ((s.x[i] - s.x[j]) * (p[2] - s.z[j]) - (s.z[i] - s.z[j]) * (p[0] - s.x[j]) < 0)
                return false;
        }
        return s.count > 0;
    }
};

}  // namespace engine
