// The bottom bar and the tutorial overlay on their shipped templates: tabs
// switch screens and report each switch once, the balances follow the bus,
// and the guide's clicks reach everything beneath it exactly once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/data_manager.h"
#include "core/event_manager.h"
#include "core/global.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/brisol_sdk.h"
#include "ui/views/bottom_view.h"
#include "ui/views/guide_view.h"
#include "view_fixture.h"

namespace uitest {
namespace {

using tempolane::BottomView;
using tempolane::GuideView;

// Stand-ins for the three tab screens, under the names the bar opens.
class TabHome : public tempolane::ViewOf<TabHome> {
  public:
    // The string returned here has to equal both the prefab's file name under UI/ and the name
    // that Shown() looks up. The bar opens its screens by these names, so a mismatch would leave
    // the tab without a screen.
    static constexpr const char* ViewName() { return "HomeView"; }
};
class TabCar : public tempolane::ViewOf<TabCar> {
  public:
    static constexpr const char* ViewName() { return "CarView"; }
};
class TabShop : public tempolane::ViewOf<TabShop> {
  public:
    static constexpr const char* ViewName() { return "ShopView"; }
};

// A panel that hands its clicks on as a song row does.
class PassingPanel : public engine::ComponentOf<PassingPanel>, public engine::IPointerClickHandler {
  public:
    int clicks = 0;
    // The count goes up before the click is passed on, so a click handed back to this panel by
    // whatever lies beneath would be counted a second time. The guide test relies on that when it
    // expects exactly one.
    void OnPointerClick(engine::PointerEventData& data) override {
        ++clicks;
        engine::ExecuteEvents::PassThrough<engine::IPointerClickHandler>(gameObject(), data);
    }
};

class MenuViewsTest : public UiTest {
  protected:
    // Everything the engine reads at start has to be on disk before Restart at the end: the copied
    // templates first, then the three small tab prefabs, then the log path.
    MenuViewsTest() {
        namespace fs = std::filesystem;
        const fs::path built(TEMPOLANE_BUILT_ASSETS);
        for (const char* folder : {"UI", "Sprite/HUD", "Audio/FX"}) {
            // A recursive copy creates the target folder itself but not the folders above it. For
            // "Sprite/HUD" this line makes "Sprite", and for "Audio/FX" it makes "Audio".
            fs::create_directories((assets_.path() / folder).parent_path());
            fs::copy(built / folder, assets_.path() / folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        const std::pair<const char*, const char*> tabs[] = {
            {"HomeView", "TabHome"}, {"CarView", "TabCar"}, {"ShopView", "TabShop"}};
        for (auto [view, type] : tabs)
            assets_.Write(std::string("UI/") + view + ".prefab",
                          std::string(R"({"name": ")") + view + R"(", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": ")" + type + R"(", "layer": "Bottom"}]})");
        log_ = data_.path() / "analytics.jsonl";
        // A virtual call made while the base class is under construction cannot reach this class's
        // Started(). Only a start made from here on registers the tab types and sets the analytics
        // log.
        Restart();  // with the stand-ins registered
    }
    void Started() override {
        UiTest::Started();
        engine().components().Register<TabHome>("TabHome");
        engine().components().Register<TabCar>("TabCar");
        engine().components().Register<TabShop>("TabShop");
        engine().scene().CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
        if (!log_.empty()) tempolane::BrisolSdk::SetAnalyticsLog(log_);
    }

    // The guide id is set before the bar is shown because opening reads it: with 1 the bar lands
    // on tab 0, with -1 it selects nothing. The half second lets the opening finish before a test
    // looks at the bar.
    BottomView& OpenBar(int guideId) {
        tempolane::Global::Instance().guideId = guideId;
        ui().ShowUI<BottomView>();
        Run(0.5f);
        BottomView* bar = ui().GetUI<BottomView>();
        EXPECT_NE(bar, nullptr);
        return *bar;
    }

    // False covers two cases, a view that was never created and one that exists but is hidden.
    bool Shown(const char* view) {
        tempolane::ViewBase* found = ui().FindByName(view);
        return found && found->gameObject()->activeSelf();
    }

    // The "ui_action" of every "UI" event so far.
    std::vector<std::string> Actions() const {
        // The whole log is read again from its start on each call, so the list is cumulative and
        // in the order of writing. If the log file does not exist yet, the stream fails at once
        // and the list is empty.
        std::vector<std::string> actions;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            const std::string key = R"("ui_action":")";
            const size_t at = line.find(key);
            if (line.find(R"("eventName":"UI")") == std::string::npos || at == std::string::npos)
                continue;
            // The key text ends with the opening quote of the value. For "ui_action":"click_shop"
            // it is 13 characters long, so the value starts at 13 past the match and runs to the
            // next quote, giving click_shop.
            const size_t from = at + key.size();
            actions.push_back(line.substr(from, line.find('"', from) - from));
        }
        return actions;
    }

    // Sends a real press and release through the input system instead of calling a handler, so
    // whatever lies on top at that point receives it. The press gets a step of its own before the
    // release, which lets the event system see them as two separate states.
    void Click(engine::GameObject* target) {
        const auto corners = target->GetComponent<engine::RectTransform>()->WorldCorners();
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre wherever the pivot
        // is. The point is then converted from canvas to screen units, unless the target has no
        // canvas above it.
        const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
        auto* canvas = target->GetComponentInParent<engine::Canvas>();
        const engine::Vec2 point = canvas ? canvas->CanvasToScreen(centre) : centre;
        engine().input().Press(0, point);
        Run(kStep);
        engine().input().Release(0, point);
        Run(kStep * 2);
    }

    std::filesystem::path log_;
};

TEST_F(MenuViewsTest, TabsSwitchTheirScreensAndTheSameTabTwiceDoesNothing) {
    BottomView& bar = OpenBar(1);
    EXPECT_EQ(bar.nowIndex, 0) << "a returning player lands on the song tab";
    EXPECT_TRUE(Shown("HomeView"));
    ASSERT_EQ(bar.buttons.size(), 3u);

    Click(bar.buttons[2].get());
    Run(0.5f);
    EXPECT_EQ(bar.nowIndex, 2);
    EXPECT_TRUE(Shown("ShopView"));
    EXPECT_FALSE(Shown("HomeView"));
    engine::GameObject* shop = bar.buttons[2].get();
    // A tab button has two faces: child 0 is visible while the tab is not chosen and child 1 while
    // it is. The last check of this group finds tab 0 back on its unchosen face.
    EXPECT_FALSE(shop->child(0)->activeSelf());
    EXPECT_TRUE(shop->child(1)->activeSelf());
    EXPECT_NEAR(shop->child(1)->transform().localScale().x, 1.0f, 1e-3f) << "the pop settles";
    EXPECT_TRUE(bar.buttons[0]->child(0)->activeSelf());

    bar.SwitchView(1);
    Run(0.5f);
    EXPECT_TRUE(Shown("CarView"));
    EXPECT_FALSE(Shown("ShopView"));
    bar.SwitchView(1);
    // Three entries stand for four selections: the landing on tab 0, the click on tab 2 and the
    // first SwitchView(1). The repeated SwitchView(1) must add none.
    EXPECT_EQ(Actions(), (std::vector<std::string>{"click_music", "click_shop", "click_car"}));

    // Hidden and shown again, the bar takes the same tab anew.
    ui().HideUI<BottomView>(nullptr, false);
    // Hiding resets the index to -1. Without that, the check that ignores the tab already chosen
    // would swallow the next SwitchView(1), and the count below would stay at three.
    EXPECT_EQ(bar.nowIndex, -1);
    ui().ShowUI<BottomView>(nullptr, false);
    bar.SwitchView(1);
    EXPECT_EQ(Actions().back(), "click_car");
    EXPECT_EQ(Actions().size(), 4u);
    // The "+" beside a balance opens the shop.
    Click(bar.addNoteBtn.get());
    EXPECT_EQ(bar.nowIndex, 2);
}

TEST_F(MenuViewsTest, TheFirstTabSoundWaitsForItsClipAndOnlyTheChosenTabSounds) {
    engine::LogCapture log;
    BottomView& bar = OpenBar(1);
    ASSERT_EQ(bar.buttons.size(), 3u);
    std::vector<bool> played;
    for (const auto& button : bar.buttons) {
        auto* sound = button->GetComponent<engine::AudioSource>();
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->clip());
        // A nonzero voice means the source is sounding. Only the first may be, since guide id 1
        // makes the bar choose tab 0 on opening.
        played.push_back(sound->voice() != 0);
    }
    EXPECT_EQ(played, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(MenuViewsTest, AFirstRunPlayerGetsNoTabAndBalancesFollowTheBus) {
    BottomView& bar = OpenBar(-1);
    EXPECT_EQ(bar.nowIndex, -1);
    EXPECT_FALSE(Shown("HomeView"));
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(bar.coinText->text(), "0");
    // Both balances are stored before either event goes out. A handler that refreshed both texts
    // at once would therefore show 40 notes too early and fail the check after the first event.
    store().SetData("coin", 1250);
    store().SetData("note", 40);
    tempolane::EventManager::Dispatch("updateCoin");
    EXPECT_EQ(bar.coinText->text(), "1250");
    EXPECT_EQ(bar.noteText->text(), "0") << "each balance waits for its own event";
    tempolane::EventManager::Dispatch("updateNote");
    EXPECT_EQ(bar.noteText->text(), "40");
}

TEST_F(MenuViewsTest, AGuideClickReachesEveryControlBeneathOnceAndTheOverlayGoes) {
    // A button on a panel that passes its clicks on, under the guide.
    engine::GameObject* layer = ui().LayerNode(tempolane::Layer::Middle);
    engine::GameObject* panel = engine().scene().CreateObject("Panel", layer);
    auto* panelRect = panel->AddComponent<engine::RectTransform>();
    panelRect->SetSize({600, 400});
    panel->AddComponent<engine::Image>();
    auto* passing = panel->AddComponent<PassingPanel>();
    engine::GameObject* control = engine().scene().CreateObject("Btn_Next", panel);
    control->AddComponent<engine::RectTransform>()->SetSize({200, 100});
    control->AddComponent<engine::Image>();
    int pressed = 0;
    control->AddComponent<engine::Button>()->onClick.Connect([&pressed] { ++pressed; });

    int called = 0;
    ui().ShowUI<GuideView>([&](GuideView* guide) {
        // The guide gets the control's own position and its 200 by 100 size, so once the shrinking
        // has ended the mask should be 200 wide. The callback counts how often the guide reports
        // its step as done.
        guide->ShowGuide(control->GetComponent<engine::RectTransform>()->position(), {200, 100},
                         [&called] { ++called; });
    });
    Run(0.6f);
    GuideView* guide = ui().GetUI<GuideView>();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(guide->mask->gameObject()->activeSelf());
    EXPECT_NEAR(guide->mask->size().x, 200.0f, 0.5f) << "the spotlight has shrunk onto the control";

    engine::LogCapture log;
    Click(control);
    // One click has three receivers: the button, the panel that passes clicks on, and the guide's
    // callback. Each counter must read one, which rules out a click lost under the overlay as well
    // as one sent round twice.
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(passing->clicks, 1) << "the panel gets the click once, not back from the guide";
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(log.Contains("透下去的物体：Btn_Next"));
    EXPECT_FALSE(guide->mask->gameObject()->activeSelf());
    EXPECT_FALSE(guide->gameObject()->activeSelf()) << "the overlay no longer catches touches";

    // With the overlay gone, the second click reaches the button directly. The callback count
    // stays at one because the guide no longer takes part.
    Click(control);
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(called, 1);
}

}  // namespace
}  // namespace uitest
