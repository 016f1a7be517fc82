/*
 * Checks how anchors, pivot, anchored position and size delta become a box in canvas units, and
 * how transforms act on top of that. The fixture places a parent of 400 by 200 units, and the
 * tests hang children on it, set their fields and read back the bounds. The children's expected
 * numbers are worked out against that parent, so moving or resizing it invalidates them. The last
 * test turns to the root canvas, whose box comes from the screen.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "ui/ui_fixture.h"

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

namespace {

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// The canvas-space box of a rect: lower-left corner and size.
Rect CanvasBox(const RectTransform& rt) {
    return rt.space().Bounds();
}

class RectTransformTest : public uitest::UiTest {
  protected:
    RectTransformTest() { parent = Box("Parent", nullptr, {100, 100}, {400, 200}); }
    RectTransform* Child(const std::string& name = "Child") {
        return engine_.scene().CreateObject(name, parent)->AddComponent<RectTransform>();
    }
    GameObject* parent;
};

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec2 expectedMin, expectedSize;
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaPlaceTheRectInItsParent) {
    // The parent covers (100, 100)-(500, 300) in canvas units.
    const LayoutCase cases[] = {
        {"centred, fixed size",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {250, 175},
         {100, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {110, 120},
         {380, 160}},
        {"top-right corner, pivot there",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {50, 30},
         {440, 260},
         {50, 30}},
        {"strip along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 40}, {100, 255}, {400, 40}},
        {"partial anchors, pivot top-left",
         {0.25f, 0},
         {0.75f, 0.5f},
         {0, 1},
         {10, 20},
         {0, 0},
         {210, 120},
         {200, 100}},
    };
    // The expected values start from the box between the anchors: sizeDelta adds to its size, and
    // the pivot sits at anchoredPosition from the matching point in it. With the partial anchors
    // that box is (200, 100)-(400, 200). Its top-left point (200, 200) moves to (210, 220), and a
    // 200 by 100 rectangle hanging from there has its corner at (210, 120).
    for (const LayoutCase& c : cases) {
        RectTransform* rt = Child(c.name);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        const Rect box = CanvasBox(*rt);
        ExpectNear(box.min(), c.expectedMin, c.name);
        ExpectNear(box.size(), c.expectedSize, c.name);
        ExpectNear(rt->size(), c.expectedSize, c.name);
        // The local rectangle is placed about the pivot.
        ExpectNear(rt->rect().min(), -c.pivot * c.expectedSize, c.name);
    }
}

TEST_F(RectTransformTest, OffsetsMoveOneEdgeAndSetSizeHonoursTheAnchors) {
    RectTransform* rt = Child();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    // With an off-centre pivot, moving one edge changes position and size by unequal shares, so
    // wrong weighting by the pivot would show in the edges below.
    rt->pivot = {0.3f, 0.7f};
    rt->sizeDelta = {0, 0};
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectNear(rt->offsetMin(), {10, 20}, "offsetMin kept after offsetMax was set");
    const Rect box = CanvasBox(*rt);
    ExpectNear(box.min(), {110, 120}, "lower-left edge");
    ExpectNear(box.max(), {470, 260}, "upper-right edge");

    // The anchors span 400 by 200, so this size needs a sizeDelta of (-250, -140) rather than
    // (150, 60).
    rt->SetSize({150, 60});
    ExpectNear(rt->size(), {150, 60}, "SetSize with stretched anchors");
    rt->SetSizeWithCurrentAnchors(engine::Axis::Vertical, 80);
    ExpectNear(rt->size(), {150, 80}, "one axis only");
}

TEST_F(RectTransformTest, TransformScaleAndPositionApplyAboutThePivot) {
    parent->transform().SetLocalScale({2, 2, 1});  // about its pivot, the corner (100, 100)
    RectTransform* rt = Child();
    rt->sizeDelta = {100, 50};
    // Centred in the parent: local centre (200, 100) lands at (500, 300).
    ExpectNear(rt->position(), {500, 300}, "pivot of a child of a scaled parent");
    // The parent's scale doubles the child to 200 by 100, and half of that taken from the centre
    // (500, 300) gives (400, 250).
    ExpectNear(CanvasBox(*rt).min(), {400, 250}, "child corner");
    ExpectNear(CanvasBox(*rt).size(), {200, 100}, "child size");

    // Ten local units count double under the parent's scale, which moves the pivot from x = 500 to
    // 520.
    rt->transform().SetLocalPosition({10, 0, 0});
    ExpectNear(rt->position(), {520, 300}, "a local position moves it in the parent's units");

    rt->SetPosition({300, 200});
    ExpectNear(rt->position(), {300, 200}, "SetPosition puts the pivot on the canvas point");

    EXPECT_TRUE(rt->ContainsScreenPoint({300, 200}));
    // A zero scale has no inverse, so no canvas point can be mapped back. The point (100, 100) is
    // where the parent collapses to, and even that counts as outside.
    parent->transform().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(rt->space().ToLocal({300, 200}).has_value()) << "squashed flat";
    EXPECT_FALSE(rt->ContainsScreenPoint({100, 100}));
}

TEST_F(RectTransformTest, TheRootCanvasCoversTheScreenWhateverItsFields) {
    auto* rt = canvas_->gameObject()->GetComponent<RectTransform>();
    // These values would shrink and shift an ordinary rectangle, so the full-screen box below
    // shows that they are ignored.
    rt->sizeDelta = {10, 10};
    rt->anchoredPosition = {55, 66};
    const Rect box = CanvasBox(*rt);
    ExpectNear(box.min(), {0, 0}, "root canvas corner");
    ExpectNear(box.size(), {720, 1280}, "root canvas size");
    // An object without a RectTransform fills its parent.
    GameObject* plain = engine_.scene().CreateObject("Plain", parent);
    const Rect filled = engine::SpaceOf(*plain).Bounds();
    ExpectNear(filled.min(), {100, 100}, "plain object corner");
    ExpectNear(filled.size(), {400, 200}, "plain object size");
}

}  // namespace
