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
    float slack_ = 0;  // rounding allowance of the cells' bounds
    int cols_ = 0, rows_ = 0;
};

template <class Accept>
int NearestIndex::Query(engine::Vec3 from, Accept&& accept) const {
    if (items_.empty()) return -1;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float px = from.x, py = from.y;
    const int cx = CellX(px), cy = CellY(py);
    // How far the query lies outside the grid's bounds, which hold every entry exactly.
    const float ex = std::max(std::max(minX_ - px, px - maxX_), 0.0f);
    const float ey = std::max(std::max(minY_ - py, py - maxY_), 0.0f);
    const float ex2 = ex * ex, ey2 = ey * ey;
    // The cells' bounds are widened by this much before anything is ruled out by them, so the
    // rounding of filing the entries and of measuring from a far query stays inside it.
    const float tolerance = slack_ + 1e-5f * (std::fabs(px) + std::fabs(py));
    auto columnLo = [&](int x) { return minX_ + float(x) * cell_ - tolerance; };
    auto columnHi = [&](int x) {
        return (x == cols_ - 1 ? maxX_ + cell_ : minX_ + float(x + 1) * cell_) + tolerance;
    };
    auto rowLo = [&](int y) { return minY_ + float(y) * cell_ - tolerance; };
    auto rowHi = [&](int y) {
        return (y == rows_ - 1 ? maxY_ + cell_ : minY_ + float(y + 1) * cell_) + tolerance;
    };
    auto square = [](float g) { return g > 0 ? g * g : 0.0f; };
    auto columnGap = [&](int x) { return square(std::max(columnLo(x) - px, px - columnHi(x))); };
    auto rowGap = [&](int y) { return square(std::max(rowLo(y) - py, py - rowHi(y))); };

    int best = -1;
    float bestDistance = kInf;
    // A squared distance above this has a distance above the best, so it can neither win nor
    // tie. Every bound below is a squared distance that no entry it covers comes under, in the
    // same float maths as the entries' own (each step rounds monotonically).
    float limit = kInf;
    auto scan = [&](int k, int end) {
        for (; k < end; ++k) {
            const Item& it = items_[size_t(k)];
            const float dx = px - it.x, dy = py - it.y;
            const float d2 = dx * dx + dy * dy;
            if (d2 > limit) continue;
            const float d = std::sqrt(d2);
            if (d < bestDistance || (d == bestDistance && it.index < best)) {
                if (!accept(it.index)) continue;
                bestDistance = d;
                best = it.index;
                // The margin covers the rounding of the square and of the root. Squares of
                // tiny distances lose precision: below 1e-15 (a query on an entry) a fixed
                // bound does, as nothing of a square above 2e-30 comes within 1.4e-15.
                limit = d < 1e-15f ? 2e-30f : d * d * 1.000001f;
            }
        }
    };
    const int maxRing = std::max(std::max(cx, cols_ - 1 - cx), std::max(cy, rows_ - 1 - cy));
    for (int r = 0; r <= maxRing; ++r) {
        const int bottom = cy - r, top = cy + r, left = cx - r, right = cx + r;
        const int x0 = std::max(left, 0), x1 = std::min(right, cols_ - 1);
        // The ring's edge rows: their cells sit side by side in the filing order.
        auto scanRow = [&](int y) {
            if (rowGap(y) + ex2 <= limit)
                scan(cellStart_[size_t(y * cols_ + x0)], cellStart_[size_t(y * cols_ + x1 + 1)]);
        };
        if (bottom >= 0) scanRow(bottom);
        if (r > 0 && top < rows_) scanRow(top);
        // Its two end columns, between the edge rows.
        const float gapLeft = left >= 0 ? columnGap(left) : kInf;
        const float gapRight = right < cols_ ? columnGap(right) : kInf;
        if (r > 0 && (left >= 0 || right < cols_) && std::min(gapLeft, gapRight) <= limit) {
            for (int y = std::max(bottom + 1, 0); y <= std::min(top - 1, rows_ - 1); ++y) {
                const float gy = rowGap(y);
                const int row = y * cols_;
                if (left >= 0 && gy + gapLeft <= limit)
                    scan(cellStart_[size_t(row + left)], cellStart_[size_t(row + left + 1)]);
                if (right < cols_ && gy + gapRight <= limit)
                    scan(cellStart_[size_t(row + right)], cellStart_[size_t(row + right + 1)]);
            }
        }
        // Everything past this ring lies beyond one of its four sides.
        if (best >= 0) {
            float beyond = kInf;
            if (top + 1 < rows_) beyond = std::min(beyond, square(rowLo(top + 1) - py) + ex2);
            if (bottom - 1 >= 0) beyond = std::min(beyond, square(py - rowHi(bottom - 1)) + ex2);
            if (right + 1 < cols_)
                beyond = std::min(beyond, square(columnLo(right + 1) - px) + ey2);
            if (left - 1 >= 0) beyond = std::min(beyond, square(px - columnHi(left - 1)) + ey2);
            if (beyond > limit) break;
        }
    }
    return best;
}

}  // namespace game
