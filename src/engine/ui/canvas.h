#pragma once
// The root of a UI tree. Its layout is made for a reference resolution (the
// game's 720x1280 units) and scaled to the device's screen. Under
// ScreenMatchMode::MatchWidthOrHeight, with matchWidthOrHeight 0 the width
// always spans 720 units and the height follows the screen's shape. Under
// Expand the whole reference rectangle fits on any screen: the scale is the
// smaller of the two sides' ratios, so the canvas is 720 units wide on a screen
// narrower than the reference's shape, 1280 high on a wider one, and the other
// side grows. One canvas unit is scaleFactor() pixels.
// Screen pixels and canvas units both have their origin at the bottom left.
//
// Draw order (and so raycast order): root canvases by sortOrder, lower first;
// inside a canvas, a parent before its children and earlier siblings before
// later ones. A canvas nested inside another draws with its parent unless it
// sets overrideSorting, when its sortOrder places it among the root canvases.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

// Insets of the screen's safe area, in pixels from each edge.
struct SafeArea {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    friend bool operator==(const SafeArea&, const SafeArea&) = default;
};

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class Canvas : public ComponentOf<Canvas> {
  public:
    static constexpr Vec2 kReferenceResolution{720.0f, 1280.0f};

    Vec2 referenceResolution = kReferenceResolution;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height, values between blend the two.
    float matchWidthOrHeight = 0.0f;
    int sortOrder = 0;
    bool overrideSorting = false;
    // Set by the platform (notches, rounded corners); pixels.
    SafeArea safeArea;

    // Pixels per canvas unit. A nested canvas uses its root canvas's scale.
    float scaleFactor() const;
    // The device's screen in pixels.
    Vec2 screenSize() const;
    // The screen in canvas units (the root rectangle).
    Vec2 size() const { return screenSize() / scaleFactor(); }
    Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / scaleFactor(); }
    Vec2 CanvasToScreen(Vec2 units) const { return units * scaleFactor(); }
    SafeArea safeAreaInCanvasUnits() const;

    bool isRootCanvas() const;
    // This canvas when it is a root, else the outermost canvas above it.
    const Canvas& rootCanvas() const;

    // Its fields: "referenceResolution", "screenMatchMode" ("matchWidthOrHeight", "expand"),
    // "matchWidthOrHeight", "sortOrder", "overrideSorting".
    void Describe(FieldVisitor& v) override;

  private:
    mutable bool warnedScreen_ = false;
};

}  // namespace engine
