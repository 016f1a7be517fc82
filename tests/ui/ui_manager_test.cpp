// The view manager and the view base: loading, the registry, and the show and
// hide motions with their timing.

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/animation.h"
#include "view_fixture.h"

namespace uitest {
namespace {

using tempolane::Layer;

// Drives the view manager through show, hide, preload and registry requests and checks what
// becomes of the views. A typical test writes a template with WriteView, makes requests by class
// or by name, then calls Run, which delivers the load and plays the motion. The template has to be
// written before the first request, and GetUI has a view to give only once frames have run.
// Results are read from the active flag, isAnimation, and the scale or alpha of the animated node,
// with the registry count and the log beside them.
float ScaleOf(tempolane::ViewBase* view) {
    return view->AnimatedNode()->transform().localScale().x;
}

// Adds nothing to UiTest, whose constructor already starts the game; a new fixture is made per
// test, so the registry begins empty.
class UIManagerTest : public UiTest {};

TEST_F(UIManagerTest, MakesTheFiveLayersInDrawingOrder) {
    engine::GameObject* manager = ui().gameObject();
    ASSERT_EQ(manager->childCount(), 5u);
    const char* names[] = {"Bottom", "Middle", "Top", "Tip", "System"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(manager->child(static_cast<size_t>(i))->name(), names[i]);
        // The cast ties a layer's value to its child index, 0 for Bottom up to 4 for System, so
        // the enum and the nodes must be reordered together.
        EXPECT_EQ(ui().LayerNode(static_cast<Layer>(i)), manager->child(static_cast<size_t>(i)));
    }
}

TEST_F(UIManagerTest, PreloadRegistersTheViewHiddenOnItsLayer) {
    WriteView("ScaleView", "Tip", "Scale");
    engine::LogCapture log;
    ui().PreloadUI<ScaleView>();
    // 0.1 s is six frames of 1/60 s, and Run waits for the assets before stepping, so the load
    // arrives within them.
    Run(0.1f);
    auto* view = ui().GetUI<ScaleView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    // The layer comes from the template's "layer" field; the request itself names none.
    EXPECT_EQ(view->gameObject()->parent(), ui().LayerNode(Layer::Tip));
    EXPECT_EQ(view->animationType, tempolane::AnimationType::Scale);
    EXPECT_TRUE(log.Contains("Register UI: ScaleView"));
    EXPECT_TRUE(log.Contains("UIManager: UI ScaleView is loaded."));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(UIManagerTest, AMissingTemplateWarnsAndRunsNoAction) {
    engine::LogCapture log;
    bool called = false;
    // No template was written for this class, so the load fails and the action has no view to be
    // given.
    ui().ShowUI<MissingView>([&](MissingView*) { called = true; });
    Run(0.1f);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "UIManager: UI MissingView is not exist."));
    EXPECT_EQ(ui().GetUI<MissingView>(), nullptr);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "UIManager: UI MissingView is not registered."));
    // Hiding a view that never loaded must not leave an entry behind.
    ui().HideUI<MissingView>();
    EXPECT_EQ(ui().registeredCount(), 0u);
}

TEST_F(UIManagerTest, ATemplateWithoutTheViewIsNotRegistered) {
    // The file loads and builds, but no ScaleView component is in it, so there is nothing to
    // register.
    assets_.Write("UI/ScaleView.prefab",
                  R"({"name": "ScaleView", "children": [{"name": "ViewNode"}]})");
    engine::LogCapture log;
    bool called = false;
    ui().ShowUI<ScaleView>([&](ScaleView*) { called = true; });
    Run(0.1f);
    EXPECT_FALSE(called);
    EXPECT_EQ(ui().registeredCount(), 0u);
    // What was built from the unusable template must not stay in the scene, where no registry
    // entry would lead to it.
    EXPECT_EQ(engine().scene().Find("ScaleView"), nullptr);
}

TEST_F(UIManagerTest, FirstShowOfAnUnloadedViewAnimatesEvenWhenAskedNotTo) {
    WriteView("ScaleView", "Middle", "Scale");
    engine::LogCapture log;
    ScaleView* shown = nullptr;
    // The false asks for a still show, yet a show that has to load its view first plays the motion
    // anyway.
    ui().ShowUI<ScaleView>([&](ScaleView* view) { shown = view; }, false);
    EXPECT_TRUE(log.Contains("UIManager: UI ScaleView is not registered. Start loading..."));
    Run(0.1f);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isAnimation);
    EXPECT_TRUE(shown->gameObject()->activeInHierarchy());
    // Six frames in, the scale is still on its way; the upper bound lies above 1 to leave room for
    // an overshoot before it settles at exactly 1.
    EXPECT_GT(ScaleOf(shown), 0.4f);
    EXPECT_LT(ScaleOf(shown), 1.2f);
    Run(0.3f);
    EXPECT_FALSE(shown->isAnimation);
    EXPECT_FLOAT_EQ(ScaleOf(shown), 1.0f);
}

TEST_F(UIManagerTest, AViewShownTwiceBeforeItsTemplateArrivesIsMadeOnce) {
    WriteView("ScaleView", "Top", "Scale");
    std::vector<ScaleView*> actions;
    ui().ShowUI<ScaleView>([&](ScaleView* view) { actions.push_back(view); });
    // No frame has run since the first request, so this one must join the pending load: both
    // actions run with the same view, and the layer gets one child instead of two.
    ui().ShowUI<ScaleView>([&](ScaleView* view) { actions.push_back(view); });
    Run(0.5f);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0], actions[1]);
    EXPECT_EQ(ui().LayerNode(Layer::Top)->childCount(), 1u);
    EXPECT_EQ(ui().registeredCount(), 1u);
    EXPECT_TRUE(actions[0]->gameObject()->activeSelf());
}

TEST_F(UIManagerTest, AShowDuringTheHideMotionIsDroppedAndTheViewEndsHidden) {
    WriteView("ScaleView", "Middle", "Scale");
    ui().ShowUI<ScaleView>();
    Run(0.5f);
    ui().HideUI<ScaleView>();
    Run(0.1f);
    // The hide is six frames in and still moving. A show arriving now is not kept for later,
    // unlike a hide that arrives during a show.
    ui().ShowUI<ScaleView>();
    Run(0.5f);
    auto* view = ui().GetUI<ScaleView>();
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_FALSE(view->isAnimation);
    // Scale 0 tells that the hide motion ran to its end and was not cut short or reversed.
    EXPECT_FLOAT_EQ(ScaleOf(view), 0.0f);
}

TEST_F(UIManagerTest, AHideDuringTheShowMotionRunsWhenTheShowEnds) {
    WriteView("ScaleView", "Middle", "Scale");
    ui().PreloadUI<ScaleView>();
    Run(0.1f);
    auto* view = ui().GetUI<ScaleView>();
    ui().ShowUI<ScaleView>();
    Run(0.1f);
    // The show is unfinished, so the hide has to wait; the view is still active 0.1 s later.
    ui().HideUI<ScaleView>();
    Run(0.1f);
    EXPECT_TRUE(view->gameObject()->activeSelf()) << "the show runs to its end first";
    // Long enough for the rest of the show and the whole hide that follows it.
    Run(0.6f);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_FALSE(view->isAnimation);
    EXPECT_FLOAT_EQ(ScaleOf(view), 0.0f);
    // Shown, hidden and shown again during one show: the last request wins.
    ui().ShowUI<ScaleView>();
    // No frame runs between these three calls, so they all fall within one show. A hide left
    // waiting would switch the view off during the 0.7 s below.
    ui().HideUI<ScaleView>(nullptr, false);
    ui().ShowUI<ScaleView>();
    Run(0.7f);
    EXPECT_TRUE(view->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ScaleOf(view), 1.0f);
}

TEST_F(UIManagerTest, AHideBeforeTheTemplateArrivesRunsAfterTheFirstShow) {
    WriteView("FadeView", "Middle", "Fade");
    engine::LogCapture log;
    ui().ShowUI<FadeView>();
    // There is no view to hide yet. The request must be remembered through the load and the first
    // show, and must not be reported as a warning.
    ui().HideUI<FadeView>();
    Run(1.0f);
    auto* view = ui().GetUI<FadeView>();
    // The early hide does not cancel the load: the view is registered and merely ends up inactive.
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_FALSE(view->isAnimation);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(UIManagerTest, AHideByNameBeforeTheTemplateArrivesRunsAfterTheFirstShow) {
    // A tab switched away from before its screen has loaded must not pop up later.
    WriteView("FadeView", "Middle", "Fade");
    engine::LogCapture log;
    // Both requests go by string here, while GetUI below asks by class, so the two ways must lead
    // to the same entry.
    ui().ShowUIByName("FadeView", nullptr, nullptr);
    ui().HideUI("FadeView");
    Run(1.0f);
    auto* view = ui().GetUI<FadeView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(UIManagerTest, AViewOfAnotherClassUnderAViewsNameIsNeverHandedOutAsIt) {
    WriteView("FadeView", "Middle", "Fade");
    ui().PreloadUI<FadeView>();
    Run(0.1f);
    auto* fade = ui().GetUI<FadeView>();
    ASSERT_NE(fade, nullptr);
    // The view gives up its proper entry first, so the wrong one made next is the only one it has.
    ui().UnregisterUI(fade);
    // Wrongly registered under ScaleView's class and name.
    ui().RegisterUI(fade, typeid(ScaleView), "ScaleView");
    engine::LogCapture log;
    bool called = false;
    // An entry named ScaleView exists, but the object behind it is a FadeView. Casting it
    // unchecked would hand the action a pointer of the wrong type.
    ui().ShowUI<ScaleView>([&](ScaleView*) { called = true; });
    Run(0.1f);
    EXPECT_FALSE(called);
    EXPECT_FALSE(fade->gameObject()->activeSelf());
    EXPECT_EQ(ui().GetUI<ScaleView>(), nullptr);
    EXPECT_EQ(ui().FindUI<ScaleView>(), nullptr);
    // The show, GetUI and FindUI all meet the wrong entry; at least two errors must come of it.
    EXPECT_GE(log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(UIManagerTest, ShowUIOnlyDuringAnotherViewsShowHidesItWhenItsShowEnds) {
    WriteView("ScaleView", "Middle", "Scale");
    WriteView("FadeView", "Middle", "Fade");
    ui().PreloadUI<ScaleView>();
    ui().PreloadUI<FadeView>();
    Run(0.1f);
    ui().ShowUI<FadeView>();
    Run(0.1f);
    // FadeView is still fading in, so the hide this call asks of it has to wait for that motion;
    // 0.7 s covers the rest of it and the fade out.
    ui().ShowUIOnly<ScaleView>();
    Run(0.7f);
    auto* fade = ui().GetUI<FadeView>();
    EXPECT_FALSE(fade->gameObject()->activeSelf());
    // Alpha 0 shows that the fade out was really played, not just the object switched off.
    EXPECT_FLOAT_EQ(fade->AnimatedNode()->GetComponent<engine::AlphaGroup>()->alpha(), 0.0f);
    EXPECT_TRUE(ui().GetUI<ScaleView>()->gameObject()->activeSelf());
}

TEST_F(UIManagerTest, AStillShowAfterAnAnimatedHideStaysAtScaleZero) {
    WriteView("ScaleView", "Middle", "Scale");
    ui().ShowUI<ScaleView>();
    Run(0.5f);
    ui().HideUI<ScaleView>();
    Run(0.5f);
    // The animated hide left the scale at 0, and a still show only activates the view without
    // touching the scale. The view is active but has no size until an animated show brings it back
    // to 1.
    ui().ShowUI<ScaleView>(nullptr, false);
    Run(0.1f);
    auto* view = ui().GetUI<ScaleView>();
    EXPECT_TRUE(view->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ScaleOf(view), 0.0f);
    ui().ShowUI<ScaleView>(nullptr, true);
    Run(0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(view), 1.0f);
}

TEST_F(UIManagerTest, FadeViewsFadeTheirNodeInAndOut) {
    WriteView("FadeView", "Bottom", "Fade");
    ui().ShowUI<FadeView>();
    Run(0.05f);
    auto* view = ui().GetUI<FadeView>();
    auto* group = view->AnimatedNode()->GetComponent<engine::AlphaGroup>();
    // The template gives its nodes no AlphaGroup, so the view must have added one for the fade.
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->alpha(), 0.0f);
    EXPECT_LT(group->alpha(), 1.0f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_FALSE(view->isAnimation);
    ui().HideUI<FadeView>();
    Run(0.35f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

TEST_F(UIManagerTest, ClipViewsEndTheirMotionWhenTheClipEnds) {
    // Written by hand because WriteView has no place for clips. The clips are named Show and Hide,
    // sit beside the view on the root, and reach ViewNode by path.
    assets_.Write("UI/ClipView.prefab", R"({"name": "ClipView", "components": [
        {"type": "ClipView", "animationType": "Animation"},
        {"type": "Animation", "clips": [
            {"name": "Show", "tracks": [{"path": "ViewNode", "property": "localScale",
                "keys": [{"time": 0, "value": [0, 0, 1]}, {"time": 0.5, "value": [1, 1, 1]}]}]},
            {"name": "Hide", "tracks": [{"path": "ViewNode", "property": "localScale",
                "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [0, 0, 1]}]}]}]}],
        "children": [{"name": "ViewNode"}]})");
    ui().ShowUI<ClipView>();
    // About half way through the 0.5 s clip. The next 0.4 s makes 0.65 s in all, past its end with
    // some frames to spare for the load.
    Run(0.25f);
    auto* view = ui().GetUI<ClipView>();
    EXPECT_TRUE(view->isAnimation);
    Run(0.4f);
    EXPECT_FALSE(view->isAnimation);
    ui().HideUI<ClipView>();
    Run(0.7f);
    EXPECT_FALSE(view->isAnimation);
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

TEST_F(UIManagerTest, AClipViewWithoutItsClipsIsNeverStuckAnimating) {
    // This template asks for clips but has no Animation component, so no clip end will ever come
    // to clear isAnimation.
    WriteView("ClipView", "Middle", "Animation");
    ui().ShowUI<ClipView>();
    Run(0.1f);
    auto* view = ui().GetUI<ClipView>();
    EXPECT_FALSE(view->isAnimation);
    ui().HideUI<ClipView>();
    // Checked without running a frame: with no clip to wait for, the hide is complete when the
    // call returns.
    EXPECT_FALSE(view->isAnimation);
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

TEST_F(UIManagerTest, ShowUIOnlyHidesTheOthersAndHiddenOnesCanShowAtOnce) {
    WriteView("ScaleView", "Middle", "Scale");
    WriteView("FadeView", "Middle", "Fade");
    WriteView("ClipView", "Middle", "Animation");
    ui().PreloadUI<FadeView>();
    // Loaded but not shown, so ShowUIOnly later meets a registered view that is already hidden.
    ui().PreloadUI<ClipView>();
    ui().ShowUI<ScaleView>();
    Run(0.5f);
    ui().ShowUI<FadeView>();
    Run(0.5f);
    ui().ShowUIOnly<ScaleView>();
    Run(0.5f);
    auto* fade = ui().GetUI<FadeView>();
    auto* clip = ui().GetUI<ClipView>();
    EXPECT_FALSE(fade->gameObject()->activeSelf());
    EXPECT_TRUE(ui().GetUI<ScaleView>()->gameObject()->activeSelf());
    // The clip view was never on screen: hiding it must not leave it animating.
    EXPECT_FALSE(clip->isAnimation);
    // A hide motion begun on the unseen view would make this show be dropped; instead the view is
    // active at once, before another frame.
    ui().ShowUI<ClipView>(nullptr, false);
    EXPECT_TRUE(clip->gameObject()->activeSelf());
}

TEST_F(UIManagerTest, RegistryWarnsOnDuplicatesAndUnknownViews) {
    WriteView("ScaleView", "Middle", "Scale");
    ui().PreloadUI<ScaleView>();
    Run(0.1f);
    auto* view = ui().GetUI<ScaleView>();
    engine::LogCapture log;
    ui().RegisterUI(view, typeid(ScaleView), "ScaleView");
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "UIManager: UI ScaleView is already registered."));
    ui().UnregisterUI(view);
    // One removal empties the registry, so the refused duplicate had not added a second entry.
    EXPECT_EQ(ui().registeredCount(), 0u);
    ui().UnregisterUI(view);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "UIManager: UI ScaleView is not registered."));
    ui().RegisterUI(view, typeid(ScaleView), "ScaleView");
    ui().UnregisterAllUI();
    EXPECT_EQ(ui().registeredCount(), 0u);
    // Unregistered views are kept, never destroyed.
    EXPECT_NE(engine().scene().Find("ScaleView"), nullptr);
}

TEST_F(UIManagerTest, ADestroyedViewIsLoadedAgainOnItsNextShow) {
    WriteView("ScaleView", "Middle", "Scale");
    ui().ShowUI<ScaleView>();
    Run(0.5f);
    // The view is destroyed directly, without UnregisterUI, so the manager itself must stop
    // counting it as loaded or the next show would reach a dead view.
    ui().GetUI<ScaleView>()->Destroy();
    Run(0.1f);
    ScaleView* again = nullptr;
    ui().ShowUI<ScaleView>([&](ScaleView* view) { again = view; });
    Run(0.1f);
    // The action gets a view only if the template was loaded and built a second time.
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->gameObject()->activeSelf());
}

TEST_F(UIManagerTest, TheSafeAreaMovesTheRootInByEachInsetInLayoutUnits) {
    engine().device().SetScreenSize({1440.0f, 2880.0f});
    auto* canvas = root_->GetComponent<engine::Canvas>();
    // The third inset lowers the top edge by 120 / 2 = 60 units and the fourth raises the bottom
    // edge by 40 / 2 = 20; the zero ones leave the right edge at 0.
    canvas->safeArea = {0.0f, 0.0f, 120.0f, 40.0f};
    auto object = engine().scene().CreateDetached("SafeUI");
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->anchorMin = engine::Vec2(0.0f);
    rect->anchorMax = engine::Vec2(1.0f);
    rect->sizeDelta = engine::Vec2(0.0f);
    // Set while the object is still detached, so the flag is in place before the manager joins the
    // scene under the canvas.
    object->AddComponent<tempolane::UIManager>()->isSafeArea = true;
    auto* adopted = engine().scene().Adopt(std::move(object), root_);
    auto* placed = adopted->GetComponent<engine::RectTransform>();
    // 1440 px wide on a 720-unit layout: two pixels a unit.
    EXPECT_FLOAT_EQ(placed->offsetMax().y, -60.0f);
    EXPECT_FLOAT_EQ(placed->offsetMin().y, 20.0f);
    EXPECT_FLOAT_EQ(placed->offsetMax().x, 0.0f);
    // The manager made first keeps the single instance.
    EXPECT_NE(tempolane::UIManager::instance(), adopted->GetComponent<tempolane::UIManager>());
}

}  // namespace
}  // namespace uitest
