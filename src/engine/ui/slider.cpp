/*
 * Keeps a number inside a range and shows it through the anchors of a fill and a handle. Code, key
 * steps and pointer presses all end in Set, which cleans the value, redraws and then notifies if
 * asked. Pointer input runs the drawing backwards: it turns a screen point into a fraction of the
 * track, the same fraction that UpdateVisuals writes into the anchors.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_props.h"

namespace engine {

void Slider::SetRange(float minValue, float maxValue) {
    min_ = minValue;
    max_ = maxValue;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

float Slider::Clean(float value) const {
    if (std::isnan(value)) value = min_;
    // std::clamp needs lo <= hi, so a range whose min_ is above max_ is sorted first. NaN has
    // already become min_, since clamping would let it through.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    value = std::clamp(value, lo, hi);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::Set(float value, bool notify) {
    const float cleaned = Clean(value);
    const bool changed = cleaned != value_;
    value_ = cleaned;
    // Runs even when the value is unchanged, because a new range moves the handle all the same;
    // listeners come last and see the finished state.
    UpdateVisuals();
    if (changed && notify) onValueChanged(value_);
}

float Slider::normalizedValue() const {
    return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(min_ + (max_ - min_) * std::clamp(normalized, 0.0f, 1.0f));
}

bool Slider::reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

bool Slider::Step(MoveDirection move) {
    const bool horizontal = move == MoveDirection::Left || move == MoveDirection::Right;
    if (horizontal != (axis() == 0) || !IsInteractable()) return false;
    // The comparison flips the direction for a reversed slider: on RightToLeft, Right gives true
    // != true, so the value falls.
    const bool towardsMax = (move == MoveDirection::Right || move == MoveDirection::Up) != reversed();
    float step = (max_ - min_) * 0.1f;
    // A range of 0 to 3 gives 0.3, which rounds to 0 and would never move the value; the floor
    // makes it 1.
    if (wholeNumbers_) step = std::max(1.0f, std::round(step));
    SetValue(value_ + (towardsMax ? step : -step));
    return true;
}

int Slider::axis() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft
               ? 0
               : 1;
}

void Slider::UpdateVisuals() {
    const float n = std::clamp(normalizedValue(), 0.0f, 1.0f);
    const int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        // At 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed. Anchors on the other axis are
        // left as they are.
        fill->anchorMin[a] = reversed() ? 1.0f - n : 0.0f;
        fill->anchorMax[a] = reversed() ? 1.0f : n;
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed() ? 1.0f - n : n;
        handle->anchorMin[a] = at;
        handle->anchorMax[a] = at;
    }
}

void Slider::SetFromPointer(const PointerEventData& data) {
    const GameObject* track = gameObject();
    // Anchors are fractions of the parent, so the pointer must be measured in that same rectangle
    // for the handle to land under the finger.
    if (fillRect && fillRect->gameObject()->parent())
        track = fillRect->gameObject()->parent();
    else if (handleRect && handleRect->gameObject()->parent())
        track = handleRect->gameObject()->parent();
    const Canvas* canvas = RootCanvasOf(*track);
    const Vec2 point = canvas ? canvas->ScreenToCanvas(data.position) : data.position;
    const UiSpace space = SpaceOf(*track);
    const auto local = space.ToLocal(point);
    const int a = axis();
    const float length = space.rect.size()[a];
    if (!local || length == 0.0f) return;
    // On a track from -100 to 100 a local 50 gives 150 / 200 = 0.75, or 0.25 when reversed; beyond
    // the ends SetNormalizedValue clamps.
    float n = ((*local)[a] - space.rect.min()[a]) / length;
    if (reversed()) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;  // the value follows the finger from the first move
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data);
}

void Slider::Describe(FieldVisitor& v) {
    static constexpr std::pair<std::string_view, SliderDirection> kDirections[] = {
        {"LeftToRight", SliderDirection::LeftToRight},
        {"RightToLeft", SliderDirection::RightToLeft},
        {"BottomToTop", SliderDirection::BottomToTop},
        {"TopToBottom", SliderDirection::TopToBottom}};
    Selectable::Describe(v);
    v.Enum("direction", direction, kDirections);
    v.Field("minValue", min_);
    v.Field("maxValue", max_);
    v.Field("wholeNumbers", wholeNumbers_);
    v.Ref("fillRect", fillRect);
    v.Ref("handleRect", handleRect);
    // Last: the value is cleaned against the range just read.
    v.Field("value", value_, [this](float value) { SetValueWithoutNotify(value); });
}

}  // namespace engine
