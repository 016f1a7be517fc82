/*
 * Works out how many pixels one canvas unit covers, and from that the safe area in canvas units. A
 * nested canvas hands the question to its root, so a whole tree shares one scale and one set of
 * insets. The scale is computed afresh from the screen and the fields at each call, so a change to
 * either shows at the next one.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "engine/device/device.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

constexpr std::pair<std::string_view, ScreenMatchMode> kScreenMatchModes[] = {
    {"matchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
    {"expand", ScreenMatchMode::Expand},
};

}  // namespace

Vec2 Canvas::screenSize() const {
    Device* device = gameObject() ? scene().Get<Device>() : nullptr;
    return device ? device->screenSize() : kReferenceResolution;
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) return rootCanvas().scaleFactor();
    const Vec2 screen = screenSize();
    // The ratios and logarithms below need positive sides. A scale of 1 also keeps callers that
    // divide by it valid.
    if (screen.x <= 0.0f || screen.y <= 0.0f || referenceResolution.x <= 0.0f ||
        referenceResolution.y <= 0.0f) {
        if (!warnedScreen_) {
            warnedScreen_ = true;
            Log::Warning("Canvas '" + gameObject()->name() + "': screen " +
                         std::to_string(screen.x) + "x" + std::to_string(screen.y) +
                         " or reference resolution is not positive; the canvas is not scaled");
        }
        return 1.0f;
    }
    // On a 1536x2048 screen with a 720x1280 reference the ratios are 2.13 and 1.6; 1.6 wins and
    // the canvas is 960x1280 units.
    if (screenMatchMode == ScreenMatchMode::Expand)
        return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    // Blending in log space keeps the scale symmetric: a screen twice as wide
    // and half as high as the reference gives 1 at a match of 0.5.
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // On 1080x2400 a match of 0 gives 1.5 (720x1600 units), a match of 1 gives 1.875 (576x1280).
    const float logWidth = std::log(screen.x / referenceResolution.x);
    const float logHeight = std::log(screen.y / referenceResolution.y);
    return std::exp(logWidth + (logHeight - logWidth) * m);
}

SafeArea Canvas::safeAreaInCanvasUnits() const {
    // The insets are the root's; a nested canvas's own safeArea is not read.
    const SafeArea& pixels = rootCanvas().safeArea;
    const float s = scaleFactor();
    return {pixels.left / s, pixels.right / s, pixels.top / s, pixels.bottom / s};
}

bool Canvas::isRootCanvas() const {
    // The search starts at the parent, so a canvas never finds itself.
    const GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    return !parent || !RootCanvasOf(*parent);
}

const Canvas& Canvas::rootCanvas() const {
    const GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    const Canvas* root = parent ? RootCanvasOf(*parent) : nullptr;
    return root ? *root : *this;
}

void Canvas::Describe(FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Enum("screenMatchMode", screenMatchMode, kScreenMatchModes);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("sortOrder", sortOrder);
    v.Field("overrideSorting", overrideSorting);
}

}  // namespace engine
