#pragma once
// The rectangle of a UI object, laid out inside its parent's rectangle by
// anchors, pivot, anchored position and size delta (the usual scheme of mobile
// engines):
//   size            = parentSize * (anchorMax - anchorMin) + sizeDelta
//   pivot position  = parent's lower-left corner
//                     + parentSize * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
// Units are canvas units (see canvas.h). A root canvas covers the screen:
// its rectangle runs from (0, 0) to its size, whatever its own fields say.
// The object's Transform still applies on top, about the pivot: its local
// position moves the object from its anchored place, its rotation and scale
// turn and scale it (and its children, for drawing and raycasts alike). An
// object without a RectTransform fills its parent's rectangle.

#include <array>
#include <glm/mat4x4.hpp>
#include <optional>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;
class GameObject;

enum class Axis { Horizontal = 0, Vertical = 1 };

// Where a UI object sits: the map from its local units (origin at its pivot)
// to canvas units, and its rectangle in those local units.
struct UiSpace {
    glm::mat4 toCanvas{1.0f};
    Rect rect;

    Vec2 ToCanvas(Vec2 local) const;
    // The point of the object's plane that lands on `canvasPoint`; none when
    // the object is squashed flat (a scale of 0 on x or y).
    std::optional<Vec2> ToLocal(Vec2 canvasPoint) const;
    // Canvas units: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> Corners() const;
    // The smallest canvas-aligned rectangle around the corners.
    Rect Bounds() const;
};

// The space of any object, worked out up the parent chain.
UiSpace SpaceOf(const GameObject& object);
// The space of `child` inside its parent's space (saves the walk up the chain).
UiSpace ChildSpace(const UiSpace& parent, const GameObject& child);
// The root canvas that `object` belongs to (the outermost Canvas up the chain), or null.
Canvas* RootCanvasOf(const GameObject& object);

class RectTransform : public ComponentOf<RectTransform> {
  public:
    // Fractions of the parent's rectangle; both (0.5, 0.5) centres the object.
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    // The point of the object's own rectangle that the position places, (0, 0) lower left.
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f};

    // In local units, relative to the pivot.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    UiSpace space() const;
    // Canvas units: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> WorldCorners() const { return space().Corners(); }

    // Edges measured from the anchors: offsetMin for the lower-left corner,
    // offsetMax for the upper-right one. Setting one keeps the other edge.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.0f) - pivot); }
    void SetOffsetMin(Vec2 offset);
    void SetOffsetMax(Vec2 offset);

    // Sets sizeDelta so that the rectangle gets this size with the current anchors.
    void SetSize(Vec2 size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The pivot in canvas units, and moving it there (through anchoredPosition).
    Vec2 position() const;
    void SetPosition(Vec2 canvasPoint);

    // The local point under a screen position (pixels, origin bottom left).
    std::optional<Vec2> ScreenToLocal(Vec2 screenPosition) const;
    bool ContainsScreenPoint(Vec2 screenPosition) const;

    // Reads "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"
    // and, as a short form, "size" (SetSize once the anchors are read).
    void Describe(FieldVisitor& v) override;

  private:
    Vec2 ParentSize() const;
};

}  // namespace engine
