#pragma once
// Tweens of UI values, built on Tween::To: fades of alpha groups and
// graphics, colours, fill amounts, anchored positions and sizes. Each names
// the component as its target, so TweenManager::KillTweens(component) stops
// it, and it stops quietly when the component is destroyed. A null target
// gives an inactive tween and a warning.

#include "engine/math/math.h"
#include "engine/tween/tween.h"

namespace engine {

class AlphaGroup;
class Graphic;
class Image;
class RectTransform;

struct UiTween {
    static Tween Fade(AlphaGroup* group, float alpha, float duration);
    // The alpha of the graphic's own colour.
    static Tween Fade(Graphic* graphic, float alpha, float duration);
    static Tween ColorTo(Graphic* graphic, const Color& color, float duration);
    static Tween Fill(Image* image, float amount, float duration);
    static Tween AnchorMove(RectTransform* rect, Vec2 position, float duration);
    static Tween AnchorMoveX(RectTransform* rect, float x, float duration);
    static Tween AnchorMoveY(RectTransform* rect, float y, float duration);
    // The rectangle's size (through SetSize, so it holds with any anchors).
    static Tween Size(RectTransform* rect, Vec2 size, float duration);
};

}  // namespace engine
