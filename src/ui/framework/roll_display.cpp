/*
 * Moves the content towards negative positions along one axis, frame by frame, and decides at the
 * ends whether to restart or turn round. Update does the work; Awake only fills in a missing
 * content node, and Reset puts the text back at its start without touching the direction.
 */
#include "ui/framework/roll_display.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/text.h"

namespace tempolane {

void RollDisplay::Describe(engine::FieldVisitor& v) {
    v.Field("moveSpeed", moveSpeed);
    v.Field("isLoop", isLoop);
    v.Field("isPingpong", isPingpong);
    v.Field("isHorizontal", isHorizontal);
    v.Field("isVertical", isVertical);
    v.Ref("content", content);
}

void RollDisplay::Awake() {
    if (!content && gameObject()->childCount() > 0)
        content = gameObject()->child(0)->GetComponent<engine::RectTransform>();
}

void RollDisplay::Reset() {
    if (auto* moving = content.get()) moving->anchoredPosition = engine::Vec2(0.0f);
}

engine::Vec2 RollDisplay::ContentSize() const {
    engine::RectTransform* moving = content.get();
    engine::Vec2 size = moving->size();
    if (auto* text = moving->GetComponent<engine::Text>()) {
        size.x = std::max(size.x, text->preferredWidth());
        size.y = std::max(size.y, text->preferredHeight());
    }
    return size;
}

// With a content width of 200 and a moveSpeed of 10, the text leaves 0, reaches -200 after 20
// seconds, and then jumps to 0 (loop) or heads back (ping-pong). Horizontal wins when both axes
// are set, and loop wins over ping-pong.
void RollDisplay::Update(float dt) {
    engine::RectTransform* moving = content.get();
    if (!moving) return;
    auto* box = GetComponent<engine::RectTransform>();
    engine::Vec2 boxSize = box ? box->size() : engine::Vec2(0.0f);
    engine::Vec2 size = ContentSize();
    if (size.x < boxSize.x) {
        moving->anchoredPosition.x = 0.0f;
        return;
    }
    int axis = isHorizontal ? 0 : (isVertical ? 1 : -1);
    if (axis < 0) return;
    engine::Vec2& position = moving->anchoredPosition;
    position[axis] -= moveSpeed * dt;
    if (position[axis] > -size[axis] && position[axis] < 0.0f) return;
    if (isLoop) {
        position = engine::Vec2(0.0f);
    } else if (isPingpong) {
        // Turn only at the end it is heading for: a text put back at the start
        // while it returns (Reset, a row reused for a long title) must not
        // flip back and forth there for good.
        bool headingBack = moveSpeed < 0.0f;
        bool atEnd = headingBack ? position[axis] >= 0.0f : position[axis] <= -size[axis];
        // The sign of moveSpeed is the direction, so the field itself changes at run time: 10
        // becomes -10 on the way back.
        if (atEnd) moveSpeed = -moveSpeed;
    }
}

}  // namespace tempolane
