#include "engine/ui/raycast.h"

#include <gtest/gtest.h>

#include "engine/ui/alpha_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "ui/ui_fixture.h"

using engine::GameObject;
using engine::Vec2;
using Names = std::vector<std::string>;

namespace {

class RaycastTest : public uitest::UiTest {};

TEST_F(RaycastTest, ListsEveryTargetUnderThePointerNearestFirst) {
    // Back: a panel with a child and a grandchild; front: a later sibling that overlaps.
    GameObject* back = Panel("Back", nullptr, {0, 0}, {400, 400});
    GameObject* child = Panel("Child", back, {50, 50}, {200, 200});
    Panel("Grandchild", child, {0, 0}, {100, 100});
    Panel("Front", nullptr, {80, 80}, {50, 50});
    GameObject* label = Box("Label", back, {300, 300}, {50, 50});
    label->AddComponent<engine::Text>()->SetText("x");

    EXPECT_EQ(HitNames({100, 100}), (Names{"Front", "Grandchild", "Child", "Back"}));
    EXPECT_EQ(HitNames({200, 200}), (Names{"Child", "Back"}));
    EXPECT_EQ(HitNames({320, 320}), (Names{"Label", "Back"}));
    EXPECT_EQ(HitNames({500, 500}), Names{});

    // Later siblings draw on top, with everything below them.
    back->SetAsLastSibling();
    EXPECT_EQ(HitNames({100, 100}), (Names{"Grandchild", "Child", "Back", "Front"}));
}

TEST_F(RaycastTest, SkipsWhatCannotBeHit) {
    GameObject* back = Panel("Back", nullptr, {0, 0}, {400, 400});
    GameObject* group = Panel("Group", back, {0, 0}, {300, 300});
    Panel("InGroup", group, {0, 0}, {200, 200});
    GameObject* hidden = Panel("Hidden", back, {0, 0}, {200, 200});
    GameObject* off = Panel("Off", back, {0, 0}, {200, 200});
    GameObject* quiet = Panel("Quiet", back, {0, 0}, {200, 200});
    GameObject* doomed = Panel("Doomed", back, {0, 0}, {200, 200});
    const Vec2 p{100, 100};
    EXPECT_EQ(HitNames(p), (Names{"Doomed", "Quiet", "Off", "Hidden", "InGroup", "Group", "Back"}));

    hidden->SetActive(false);
    off->GetComponent<engine::Image>()->SetEnabled(false);
    quiet->GetComponent<engine::Image>()->raycastTarget = false;
    engine::Destroy(doomed);  // left alone from the call on, gone at the end of the frame
    auto* alpha = group->AddComponent<engine::AlphaGroup>();
    alpha->blocksRaycasts = false;
    EXPECT_EQ(HitNames(p), (Names{"Back"}));

    // A group that blocks, even when fully transparent, is hit as before.
    alpha->blocksRaycasts = true;
    alpha->SetAlpha(0.0f);
    EXPECT_EQ(HitNames(p), (Names{"InGroup", "Group", "Back"}));
}

TEST_F(RaycastTest, HigherCanvasSortOrderIsNearerWhateverTheSceneOrder) {
    Panel("Low", nullptr, {0, 0}, {400, 400});
    engine::Canvas* top = MakeCanvas("Top", 5);
    Panel("High", top->gameObject(), {0, 0}, {400, 400});
    engine::Canvas* under = MakeCanvas("Under", -1);
    Panel("Below", under->gameObject(), {0, 0}, {400, 400});
    EXPECT_EQ(HitNames({10, 10}), (Names{"High", "Low", "Below"}));

    // A nested canvas draws with its parent unless it overrides the sorting.
    GameObject* popup = Panel("Popup", under->gameObject(), {0, 0}, {100, 100});
    auto* nested = popup->AddComponent<engine::Canvas>();
    nested->sortOrder = 10;
    EXPECT_EQ(HitNames({10, 10}), (Names{"High", "Low", "Popup", "Below"}));
    nested->overrideSorting = true;
    EXPECT_EQ(HitNames({10, 10}), (Names{"Popup", "High", "Low", "Below"}));

    top->SetEnabled(false);
    EXPECT_EQ(HitNames({10, 10}), (Names{"Popup", "Low", "Below"}));
}

TEST_F(RaycastTest, FollowsScaleAndMasksAndTheScreenScale) {
    engine_.device().SetScreenSize({1080, 1920});  // 1.5 pixels per unit
    GameObject* viewport = Panel("Viewport", nullptr, {0, 0}, {200, 200});
    viewport->AddComponent<engine::RectMask>();
    Panel("Row", viewport, {0, 150}, {200, 100});  // half of it sticks out above
    GameObject* grown = Panel("Grown", nullptr, {400, 0}, {100, 100});
    grown->transform().SetLocalScale({2, 2, 1});

    EXPECT_EQ(HitNames(Vec2{100, 180} * 1.5f), (Names{"Row", "Viewport"}));
    EXPECT_EQ(HitNames(Vec2{100, 230} * 1.5f), Names{}) << "the masked-off half of the row";
    EXPECT_EQ(HitNames(Vec2{550, 150} * 1.5f), (Names{"Grown"})) << "scaled beyond its rect";

    grown->transform().SetLocalScale({0, 0, 1});  // how a view hides with a scale of 0
    EXPECT_EQ(HitNames(Vec2{400, 0} * 1.5f), Names{});
}

}  // namespace
