#pragma once
// The tutorial overlay: a spotlight that shrinks onto one control and lets
// every touch through to whatever lies beneath it. The next click runs the
// stored callback once and hides the spotlight and the overlay with it, so
// nothing is left catching touches.

#include <functional>

#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/ui/event_handlers.h"
#include "ui/framework/view_base.h"

namespace engine {
class RectTransform;
}

namespace tempolane {

class GuideView : public ViewOf<GuideView>,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IPointerClickHandler {
  public:
    static constexpr const char* ViewName() { return "GuideView"; }
    static constexpr float kShrinkTime = 0.5f;

    // The spotlight (path "mask"); it needs an AlphaGroup.
    engine::Ref<engine::RectTransform> mask;
    bool isPlaying = false;
    engine::Vec2 targetSize{0.0f};
    std::function<void()> callback;

    // `position` in canvas units (a control's RectTransform position), `size` its size.
    void ShowGuide(engine::Vec2 position, engine::Vec2 size, std::function<void()> callback);

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;

    void DescribeView(engine::FieldVisitor& v) override;
};

}  // namespace tempolane
