/*
 * Arranges child rectangles in a row, a column or a grid, and computes the size needed to hold
 * them. ApplyLayout measures the children, finds the start of the block from padding and
 * alignment, and hands each rectangle to Place; the version without arguments then syncs the
 * children. Positions run from the top left with y downwards until Place converts them. Layout and
 * PreferredSize share Columns, so both wrap a grid by the same rule.
 */
#include "engine/ui/LayoutGroup.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// 0, 0.5 or 1 across (left to right) and down (top to bottom).
Vec2 AlignmentFactors(Text::Alignment a) {
    // Relies on the enum running row by row, three to a row: value 5 gives 5 % 3 = 2 and 5 / 3 =
    // 1, so factors 1 and 0.5.
    const int i = int(a);
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};
}
}  // namespace

// Anchors the child to the group's top left and gives it a rectangle measured from there.
void LayoutGroup::Place(RectTransform& child, float x, float y, float w, float h) {
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = {w, h};
    // The anchored position is that of the pivot, with y upwards. For x 10, y 20, size 100 by 40
    // and a centred pivot it is (60, -40).
    child.SetAnchoredPositionLater({x + w * child.pivot.x, -y - h * (1 - child.pivot.y)});
}

// Inactive children, those about to be destroyed and those without a RectTransform take no place
// in the layout.
std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    for (auto& c : gameObject().children())
        if (c->activeSelf() && !c->destroyPending())
            if (auto* rt = c->GetComponent<RectTransform>()) out.push_back(rt);
    return out;
}

int LayoutGroup::Columns(int count, float innerWidth) const {
    if (count <= 0) return 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case Constraint::FixedRowCount: {
            const int rows = std::max(1, constraintCount);
            // Rounds up, so 7 children in 3 rows need 3 columns.
            return std::max(1, (count + rows - 1) / rows);
        }
        case Constraint::Flexible:
            break;
    }
    const float step = cellSize.x + gridSpacing.x;
    // The last column has no gap after it, so one gap is added to the width first: 320 wide with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 absorbs rounding error when the
    // cells fit exactly.
    const int fit = step > 0 ? int(std::floor((innerWidth + gridSpacing.x + 0.001f) / step)) : 1;
    return std::clamp(fit, 1, count);
}

void LayoutGroup::ApplyLayout() {
    if (RectTransform* self = GetComponent<RectTransform>()) {
        ApplyLayout(self->rect());
        for (RectTransform* c : Children()) c->Sync();
    }
}

void LayoutGroup::ApplyLayout(const Rect& own) {
    const Vec2 size{own.width, own.height};
    const float innerW = size.x - padding.left - padding.right;
    const float innerH = size.y - padding.top - padding.bottom;
    const Vec2 align = AlignmentFactors(childAlignment);
    const auto children = Children();
    const int n = int(children.size());
    if (n == 0) return;

    if (kind == Kind::Grid) {
        const int cols = Columns(n, innerW);
        const int rows = (n + cols - 1) / cols;
        // A fixed column count can exceed the number of children; the block is aligned by the
        // columns in use.
        const int usedCols = std::min(cols, n);
        const float blockW = usedCols * cellSize.x + (usedCols - 1) * gridSpacing.x;
        const float blockH = rows * cellSize.y + (rows - 1) * gridSpacing.y;
        const float x0 = padding.left + (innerW - blockW) * align.x;
        const float y0 = padding.top + (innerH - blockH) * align.y;
        for (int i = 0; i < n; ++i)
            Place(*children[size_t(i)], x0 + float(i % cols) * (cellSize.x + gridSpacing.x),
                  y0 + float(i / cols) * (cellSize.y + gridSpacing.y), cellSize.x, cellSize.y);
        return;
    }

    const bool vertical = kind == Kind::Vertical;
    const float mainInner = vertical ? innerH : innerW;
    const float crossInner = vertical ? innerW : innerH;
    const bool controlMain = vertical ? childControlHeight : childControlWidth;
    const bool controlCross = vertical ? childControlWidth : childControlHeight;
    // An even share after the gaps: 3 children in 320 with spacing 10 get 300 / 3 = 100.
    const float evenMain = (mainInner - spacing * float(n - 1)) / float(n);
    std::vector<Vec2> sizes;  // (main, cross)
    float total = spacing * float(n - 1);
    for (RectTransform* c : children) {
        // Must be read before Place, which collapses the anchors to one point. The size found here
        // becomes sizeDelta, so a stretched child keeps its extent unless the group controls it.
        const Rect r = c->RectIn(own);
        const Vec2 s{r.width, r.height};
        const float main = controlMain ? evenMain : (vertical ? s.y : s.x);
        const float cross = controlCross ? crossInner : (vertical ? s.x : s.y);
        sizes.push_back({main, cross});
        total += main;
    }
    const float mainAlign = vertical ? align.y : align.x;
    const float crossAlign = vertical ? align.x : align.y;
    float cursor = (vertical ? padding.top : padding.left) + (mainInner - total) * mainAlign;
    for (int i = 0; i < n; ++i) {
        const Vec2 s = sizes[size_t(i)];
        const float cross =
            (vertical ? padding.left : padding.top) + (crossInner - s.y) * crossAlign;
        // Sizes are stored as (main, cross), so a column swaps them back to width and height.
        if (vertical)
            Place(*children[size_t(i)], cross, cursor, s.y, s.x);
        else
            Place(*children[size_t(i)], cursor, cross, s.x, s.y);
        cursor += s.x + spacing;
    }
}

Vec2 LayoutGroup::PreferredSize() const {
    const RectTransform* self = GetComponent<RectTransform>();
    return PreferredSize(self ? self->rect() : Rect{});
}

Vec2 LayoutGroup::PreferredSize(const Rect& own) const {
    const auto children = Children();
    const int n = int(children.size());
    const float padW = padding.left + padding.right, padH = padding.top + padding.bottom;
    // An empty group still needs its padding.
    if (n == 0) return {padW, padH};
    if (kind == Kind::Grid) {
        // The wrap depends on the group's present width, so a flexible grid's preferred height
        // changes with it.
        const float innerW = own.width - padW;
        const int cols = std::min(Columns(n, innerW), n);
        const int rows = (n + cols - 1) / cols;
        return {padW + cols * cellSize.x + (cols - 1) * gridSpacing.x,
                padH + rows * cellSize.y + (rows - 1) * gridSpacing.y};
    }
    const bool vertical = kind == Kind::Vertical;
    float main = spacing * float(n - 1), cross = 0;
    for (RectTransform* c : children) {
        const Rect r = c->RectIn(own);
        const Vec2 s{r.width, r.height};
        main += vertical ? s.y : s.x;
        cross = std::max(cross, vertical ? s.x : s.y);
    }
    return vertical ? Vec2{padW + cross, padH + main} : Vec2{padW + main, padH + cross};
}

void LayoutGroup::Serialize(Archive& a) {
    a("kind", kind);
    a("padding", padding);
    a("spacing", spacing);
    a("gridSpacing", gridSpacing);
    a("cellSize", cellSize);
    a("constraint", constraint);
    a("constraintCount", constraintCount);
    a("childAlignment", childAlignment);
    a("childControlWidth", childControlWidth);
    a("childControlHeight", childControlHeight);
}

}  // namespace engine
