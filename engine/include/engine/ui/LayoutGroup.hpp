#pragma once

#include "engine/ui/EnumCodec.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    void Serialize(Archive& a) {
        a("left", left);
        a("right", right);
        a("top", top);
        a("bottom", bottom);
    }
};

// Places the active children with a RectTransform one after another in sibling order: a column
// from the top, a row from the left, or a grid filled row by row from the top left. Children are
// re-anchored to the group's top left. Applied by the layout pass, so positions written to such
// children by other code do not last.
class LayoutGroup : public Component {
  public:
    RR_COMPONENT(LayoutGroup)
    enum class Kind { Vertical, Horizontal, Grid };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Kind kind = Kind::Vertical;
    RectOffset padding;
    float spacing = 0;        // between children (vertical and horizontal kinds)
    Vec2 gridSpacing{};       // grid: between columns (x) and rows (y)
    Vec2 cellSize{100, 100};  // grid
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // Where the block of children sits when it is smaller than the group.
    Text::Alignment childAlignment = Text::Alignment::UpperLeft;
    // Children take the group's inner width (height); split evenly along the main axis.
    bool childControlWidth = false;
    bool childControlHeight = false;

    void ApplyLayout();
    void ApplyLayout(const Rect& ownRect);
    // The size that holds every child with padding and spacing.
    Vec2 PreferredSize() const;
    Vec2 PreferredSize(const Rect& ownRect) const;
    void Serialize(Archive& a) override;

  private:
    static void Place(RectTransform& child, float x, float y, float w, float h);
    std::vector<RectTransform*> Children() const;
    int Columns(int count, float innerWidth) const;
};

RR_ENUM_NAMES(LayoutGroup::Kind, "Vertical", "Horizontal", "Grid");
RR_ENUM_NAMES(LayoutGroup::Constraint, "Flexible", "FixedColumnCount", "FixedRowCount");

}  // namespace engine
