/*
 * Files a snapshot of positions into a uniform grid with a counting sort, so that a query can scan
 * cells outwards from its own. The bounds come first, then the cell size, then the column and row
 * counts; the cell lookups read all of these and work only after them.
 */
#include "battle/NearestIndex.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr int kMaxCellsPerSide = 1024;
}  // namespace

int NearestIndex::CellX(float x) const {
    // Clamped, so a point outside the bounds gets the nearest edge column.
    return std::clamp(int(std::floor((x - minX_) * inv_)), 0, cols_ - 1);
}

int NearestIndex::CellY(float y) const {
    return std::clamp(int(std::floor((y - minY_) * inv_)), 0, rows_ - 1);
}

void NearestIndex::BuildGrid() {
    items_.clear();
    cellStart_.clear();
    cols_ = rows_ = 0;
    const size_t n = positions_.size();
    if (n == 0) return;
    minX_ = maxX_ = positions_[0].x;
    minY_ = maxY_ = positions_[0].y;
    for (const auto& p : positions_) {
        minX_ = std::min(minX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxX_ = std::max(maxX_, p.x);
        maxY_ = std::max(maxY_, p.y);
    }
    // The minimum keeps the area above zero when the entries share a point or a line.
    const float w = std::max(maxX_ - minX_, 1e-3f), h = std::max(maxY_ - minY_, 1e-3f);
    // About two entries per cell.
    cell_ = std::max(std::sqrt(w * h * 2 / float(n)), 1e-2f);
    // Keeps a long, thin spread from needing far more than 1024 cells along one side.
    cell_ = std::max({cell_, w / kMaxCellsPerSide, h / kMaxCellsPerSide});
    inv_ = 1 / cell_;
    slack_ = 1e-5f * (std::fabs(minX_) + std::fabs(minY_) + w + h + cell_);
    cols_ = std::max(1, int(w * inv_) + 1);
    rows_ = std::max(1, int(h * inv_) + 1);
    cellStart_.assign(size_t(cols_) * size_t(rows_) + 1, 0);
    std::vector<int> cellOf(n);
    for (size_t i = 0; i < n; ++i) {
        cellOf[i] = CellY(positions_[i].y) * cols_ + CellX(positions_[i].x);
        // Counts go one slot up, so the running sum leaves each cell's first offset: counts 2, 0,
        // 3 become 0, 2, 2, 5.
        cellStart_[size_t(cellOf[i]) + 1]++;
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    items_.resize(n);
    // Write cursors are a copy, as the queries need the offsets unchanged.
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < n; ++i)  // in registry order, so each cell stays ordered
        items_[size_t(fill[size_t(cellOf[i])]++)] = {positions_[i].x, positions_[i].y, int(i)};
}

}  // namespace game
