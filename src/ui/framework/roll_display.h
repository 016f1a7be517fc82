#pragma once
// Scrolls a text that is too wide for its clipping box: the text moves at
// moveSpeed and, once it has moved its whole width, starts again (loop) or
// turns back (ping-pong). A text that fits stays put.

#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace tempolane {

class RollDisplay : public engine::ComponentOf<RollDisplay> {
  public:
    float moveSpeed = 10.0f;  // units per second
    bool isLoop = true;
    bool isPingpong = false;
    bool isHorizontal = true;
    bool isVertical = false;
    // The moving node; the box's first child when not set.
    engine::Ref<engine::RectTransform> content;

    void Reset();

    // Reads "moveSpeed", "isLoop", "isPingpong", "isHorizontal", "isVertical", the path "content".
    void Describe(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    // The content's size: its rectangle, or its text's measured size when that is larger.
    engine::Vec2 ContentSize() const;
};

}  // namespace tempolane
