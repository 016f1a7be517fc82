/*
 * Makes each tween from a getter, a setter, an end value and a duration, with the component as the
 * tween's target. The lambdas hold the component as a raw pointer, so the target passed beside
 * them matters: through it the tween stops when the component goes. Null is turned away before any
 * lambda is built, with a warning that names the method.
 */
#include "engine/ui/ui_tweens.h"

#include <string>

#include "engine/log/log.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Takes a void pointer so that one check serves every component type; true means the caller must
// return an empty tween.
bool Missing(const void* target, const char* kind) {
    if (target) return false;
    Log::Warning(std::string("UiTween::") + kind + ": the target is null; no tween is made");
    return true;
}

}  // namespace

Tween UiTween::Fade(AlphaGroup* group, float alpha, float duration) {
    if (Missing(group, "Fade")) return {};
    return Tween::To(
        group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha,
        duration);
}

Tween UiTween::Fade(Graphic* graphic, float alpha, float duration) {
    if (Missing(graphic, "Fade")) return {};
    return Tween::To(
        graphic, [graphic] { return graphic->color().a; },
        [graphic](float a) {
            // Reads the colour afresh at each step and replaces just the alpha, so changes made to
            // red, green and blue meanwhile survive.
            Color c = graphic->color();
            c.a = a;
            graphic->SetColor(c);
        },
        alpha, duration);
}

// Moves all four channels, alpha included, so running it together with Fade on one graphic makes
// both write the alpha.
Tween UiTween::ColorTo(Graphic* graphic, const Color& color, float duration) {
    if (Missing(graphic, "ColorTo")) return {};
    return Tween::To(
        graphic, [graphic] { return graphic->color(); },
        [graphic](const Color& c) { graphic->SetColor(c); }, color, duration);
}

Tween UiTween::Fill(Image* image, float amount, float duration) {
    if (Missing(image, "Fill")) return {};
    return Tween::To(
        image, [image] { return image->fillAmount(); },
        [image](float f) { image->SetFillAmount(f); }, amount, duration);
}

Tween UiTween::AnchorMove(RectTransform* rect, Vec2 position, float duration) {
    if (Missing(rect, "AnchorMove")) return {};
    return Tween::To(
        rect, [rect] { return rect->anchoredPosition; },
        [rect](const Vec2& p) { rect->anchoredPosition = p; }, position, duration);
}

// Writes x alone, so it can run beside AnchorMoveY on the same rectangle; AnchorMove writes both
// and would clash with either.
Tween UiTween::AnchorMoveX(RectTransform* rect, float x, float duration) {
    if (Missing(rect, "AnchorMoveX")) return {};
    return Tween::To(
        rect, [rect] { return rect->anchoredPosition.x; },
        [rect](float v) { rect->anchoredPosition.x = v; }, x, duration);
}

Tween UiTween::AnchorMoveY(RectTransform* rect, float y, float duration) {
    if (Missing(rect, "AnchorMoveY")) return {};
    return Tween::To(
        rect, [rect] { return rect->anchoredPosition.y; },
        [rect](float v) { rect->anchoredPosition.y = v; }, y, duration);
}

Tween UiTween::Size(RectTransform* rect, Vec2 size, float duration) {
    if (Missing(rect, "Size")) return {};
    return Tween::To(
        rect, [rect] { return rect->size(); }, [rect](const Vec2& s) { rect->SetSize(s); }, size,
        duration);
}

}  // namespace engine
