#pragma once
// A sprite (or a plain colour when it has none) stretched over the object's
// rectangle. A Filled image shows only part of itself: fillAmount of it,
// growing from fillOrigin along fillMethod (progress bars, radial timers).

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {

enum class ImageType { Simple = 0, Filled = 1 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image : public ComponentOf<Image, Graphic> {
  public:
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom,
    // 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; not a number reads as 0.
    void SetFillAmount(float amount);

    // The part of the rectangle that shows, in fractions of it (0..1 on each
    // axis): all of it unless the image is a linear fill. A radial fill shows a
    // sector the renderer cuts from fillAmount, fillOrigin and fillClockwise.
    Rect visibleFraction() const;

    // Sizes the rectangle to the sprite's pixels (one pixel per canvas unit).
    void SetNativeSize();

    // Reads "sprite" (a texture address, shown whole), "color", "raycastTarget",
    // "imageType" ("Simple", "Filled"), "fillMethod" ("Horizontal", "Vertical",
    // "Radial360"), "fillOrigin", "fillClockwise", "fillAmount", and
    // "spriteBorder" ([left, bottom, right, top] texture pixels: a nine-slice sprite).
    void Describe(FieldVisitor& v) override;

  private:
    std::shared_ptr<Sprite> sprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
