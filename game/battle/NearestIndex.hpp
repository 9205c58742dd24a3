#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Math.hpp"

namespace game {

// A uniform grid over a registry's positions that answers the nearest-target rule exactly as
// the linear scan does: smallest planar distance (the same float maths), the earlier entry on
// ties, entries the predicate rejects skipped. It is a snapshot: positions must not change
// between Build and the queries it serves (the battle manager rebuilds once a frame and on every
// registry change).
class NearestIndex {
  public:
    template <class T>
    void Build(const std::vector<T*>& registry) {
        positions_.resize(registry.size());
        for (size_t i = 0; i < registry.size(); ++i) {
            const engine::Vec3 p = registry[i]->transform().Position();
            positions_[i] = {p.x, p.y};
        }
        BuildGrid();
    }
    // Index into the registry of the nearest accepted entry, or -1.
    template <class Accept>
    int Query(engine::Vec3 from, Accept&& accept) const;
    size_t Size() const { return positions_.size(); }

  private:
    struct Item {
        float x, y;
        int index;
    };
    void BuildGrid();
    int CellX(float x) const;
    int CellY(float y) const;

    std::vector<engine::Vec2> positions_;
    std::vector<int> cellStart_;  // cells + 1 offsets into items_
    std::vector<Item> items_;     // by cell, each cell in registry order
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0, cell_ = 1, inv_ = 1;
    int cols_ = 0, rows_ = 0;
};

template <class Accept>
int NearestIndex::Query(engine::Vec3 from, Accept&& accept) const {
    if (items_.empty()) return -1;
    const int cx = CellX(from.x), cy = CellY(from.y);
    // How far the query lies outside the grid: every entry is at least that far in each axis.
    const float ex = std::max({minX_ - from.x, from.x - maxX_, 0.0f});
    const float ey = std::max({minY_ - from.y, from.y - maxY_, 0.0f});
    const float outside = ex * ex + ey * ey;
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    const int maxRing = std::max(std::max(cx, cols_ - 1 - cx), std::max(cy, rows_ - 1 - cy));
    for (int r = 0; r <= maxRing; ++r) {
        // Ring r lies at least r - 1 whole cells beyond the query's cell (and beyond the grid's
        // edge when the query is outside): nothing there can win or tie.
        if (best >= 0) {
            const float gap = float(std::max(r - 1, 0)) * cell_;
            if (std::sqrt(outside + gap * gap) > bestDistance * 1.00001f + 1e-5f) break;
        }
        const int y0 = cy - r, y1 = cy + r, x0 = cx - r, x1 = cx + r;
        for (int y = std::max(y0, 0); y <= std::min(y1, rows_ - 1); ++y) {
            const bool edgeRow = y == y0 || y == y1;
            for (int x = std::max(x0, 0); x <= std::min(x1, cols_ - 1); ++x) {
                if (!edgeRow && x != x0 && x != x1) {
                    x = x1 - 1;  // skip the inside of the ring
                    continue;
                }
                const int c = y * cols_ + x;
                for (int k = cellStart_[size_t(c)]; k < cellStart_[size_t(c) + 1]; ++k) {
                    const Item& it = items_[size_t(k)];
                    const float dx = from.x - it.x, dy = from.y - it.y;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d < bestDistance || (d == bestDistance && it.index < best)) {
                        if (!accept(it.index)) continue;
                        bestDistance = d;
                        best = it.index;
                    }
                }
            }
        }
    }
    return best;
}

}  // namespace game
