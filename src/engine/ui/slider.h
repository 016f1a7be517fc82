#pragma once
// A value between minValue and maxValue, set by code or by pressing and
// dragging along the slider. The fill rectangle stretches from the start to
// the value and the handle sits on it (both by their anchors), inside the
// track: the fill's (else the handle's) parent, else the slider itself.

#include "engine/scene/object.h"
#include "engine/scene/signal.h"
#include "engine/ui/focus.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public ComponentOf<Slider, Selectable>,
               public IInitializePotentialDragHandler,
               public IDragHandler {
  public:
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Called with the new value whenever it changes (not by SetValueWithoutNotify).
    Signal<float> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // The value is clamped (and rounded) again after each of these.
    void SetRange(float minValue, float maxValue);
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    // A key press: moves the value a tenth of the range (one whole number at
    // least) when `direction` runs along the slider; false when it does not.
    bool Step(MoveDirection direction);

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

    // Reads "minValue", "maxValue", "wholeNumbers", "value", "direction",
    // "interactable" and the paths "fillRect" and "handleRect".
    void Describe(FieldVisitor& v) override;

  protected:
    void Awake() override { UpdateVisuals(); }

  private:
    float Clean(float value) const;
    void Set(float value, bool notify);
    void SetFromPointer(const PointerEventData& data);
    void UpdateVisuals();
    bool reversed() const;
    int axis() const;

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace engine
