#pragma once
// A viewport onto a larger content rectangle that a finger drags. The content
// keeps moving after a flick (inertia, slowed by decelerationRate) and, at the
// ends, either stretches past them and springs back (Elastic), stops (Clamped)
// or runs on (Unrestricted). Positions are the content's anchored position;
// the normalized position runs from 0 to 1 over the hidden part of the
// content, with vertical 1 at the top and 0 at the bottom. onValueChanged gets
// the normalized position once a frame, in LateUpdate, when it changed.
// Motion runs on unscaled time, so it works while the game is paused.

#include <optional>

#include "engine/scene/component.h"
#include "engine/scene/signal.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/focus.h"
#include "engine/ui/transient.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollView : public ComponentOf<ScrollView>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    Ref<RectTransform> content;
    // Null: the scroll view's own rectangle is the viewport.
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // About how many seconds an overstretched content takes to spring back.
    float elasticity = 0.1f;
    bool inertia = true;
    // The share of the speed that is left after one second of coasting.
    float decelerationRate = 0.135f;
    Signal<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    // When the content fits in the viewport nothing is hidden: vertical reads 1 (the top shows).
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float position);

    Vec2 contentPosition() const;
    void SetContentPosition(Vec2 position);
    Vec2 velocity() const { return motion_->velocity; }
    void SetVelocity(Vec2 velocity) { motion_->velocity = velocity; }
    // Ends the coasting and the spring-back at once (the content stays where it is).
    void StopMovement() { motion_->velocity = Vec2(0.0f); }
    bool isDragging() const { return motion_->dragPointer.has_value(); }
    // Shows up to `distance` content units more of what lies `direction` (a
    // key press at the list's edge); false when it does not scroll that way or
    // already shows that end.
    bool Reveal(MoveDirection direction, float distance);

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    // Reads the paths "content" and "viewport", "horizontal", "vertical",
    // "movementType" ("Unrestricted", "Elastic", "Clamped"), "elasticity",
    // "inertia", "decelerationRate".
    void Describe(FieldVisitor& v) override;

  protected:
    void LateUpdate(float dt) override;
    void OnDisable() override;

  private:
    struct Bounds {
        Vec2 min{0.0f}, max{0.0f};
        Vec2 size() const { return max - min; }
    };
    struct Measure {
        Bounds view, content;
    };
    // Viewport and content in the units of the content's parent; none when it
    // cannot be measured (no content, no parent, squashed flat).
    std::optional<Measure> Measured() const;
    // How far the content, moved by `delta`, must go back to rest inside its range.
    Vec2 Offset(const Measure& m, Vec2 delta) const;
    std::optional<Vec2> PointerInContentParent(Vec2 screenPosition) const;
    bool Moves(int axis) const { return axis == 0 ? horizontal : vertical; }
    void Coast(float dt);
    void Report();

    struct Motion {
        Vec2 velocity{0.0f};
        std::optional<int> dragPointer;
        Vec2 pointerStart{0.0f};
        Vec2 contentStart{0.0f};
        Vec2 previousPosition{0.0f};
        std::optional<Vec2> reported;
    };
    Transient<Motion> motion_;
    mutable bool warnedNoContent_ = false;
};

}  // namespace engine
