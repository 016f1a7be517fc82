// The keys and the controller across the views: Esc or B goes back through
// the topmost view that takes it, the first arrow press lands on the top
// view's default focus, and a popup over a screen keeps the focus to itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/key_input.h"
#include "engine/scene/field_visitor.h"
#include "engine/ui/event_system.h"
#include "view_fixture.h"

namespace uitest {
namespace {

using engine::Nav;

// A screen whose back action is recorded; "takesBack" says whether it takes it.
class MenuView : public tempolane::ViewOf<MenuView> {
  public:
    static constexpr const char* ViewName() { return "MenuView"; }
    bool takesBack = false;
    std::vector<std::string>* backs = nullptr;
    bool HandleBack() override {
        if (backs) backs->push_back(ViewName());
        return takesBack;
    }

  protected:
    void DescribeView(engine::FieldVisitor& v) override { v.Field("takesBack", takesBack); }
};

// A dialog over the screen: back closes it.
class PopupView : public tempolane::ViewOf<PopupView> {
  public:
    static constexpr const char* ViewName() { return "PopupView"; }
    bool HandleBack() override {
        Hide(false);
        return true;
    }
};

// A view whose arrows belong to the game.
class PlayView : public tempolane::ViewOf<PlayView> {
  public:
    static constexpr const char* ViewName() { return "PlayView"; }
    bool takesKeyFocus() const override { return false; }
};

std::string ButtonJson(const std::string& name, int x, int y) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
              "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [160, 80]},
              {"type": "Image"}, {"type": "Button"}]})";
}

class ViewKeysTest : public UiTest {
  protected:
    // Again, now that Started is this fixture's.
    ViewKeysTest() { Restart(); }

    void Started() override {
        UiTest::Started();
        engine().components().Register<MenuView>("MenuView");
        engine().components().Register<PopupView>("PopupView");
        engine().components().Register<PlayView>("PlayView");
        events_ = engine().scene().CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
        // A full-screen view: a column of three buttons, the middle one its default.
        WriteScreen("MenuView", "Bottom", R"("takesBack": false, "defaultFocus": "Play",)",
                    ButtonJson("Shop", 280, 900) + "," + ButtonJson("Play", 280, 700) + "," +
                        ButtonJson("Quit", 280, 500));
        // A popup whose dimmer covers the screen.
        WriteScreen("PopupView", "Tip", R"("defaultFocus": "Dimmer/No",)",
                    R"({"name": "Dimmer", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                        "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": "#00000080"}],
                        "children": [)" +
                        ButtonJson("Yes", 150, 600) + "," + ButtonJson("No", 420, 600) + "]}");
        WriteScreen("PlayView", "Middle", "", ButtonJson("Pause", 40, 1150));
    }

    void WriteScreen(const std::string& type, const std::string& layer, const std::string& fields,
                     const std::string& children) {
        assets_.Write("UI/" + type + ".prefab", R"({"name": ")" + type + R"(",
            "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                           {"type": ")" + type + R"(", )" + fields + R"( "layer": ")" + layer +
                                                    R"("}],
            "children": [)" + children + "]}");
    }

    // Down for one frame, then up; the keyboard or the controller.
    void Press(Nav action, bool controller = false) {
        const auto set = [&](bool down) {
            engine::KeyInput& keys = engine().keys();
            if (action == Nav::Cancel) {
                if (controller)
                    keys.SetButton(engine::PadButton::B, down);
                else
                    keys.SetKey(engine::Key::Escape, down);
            }
            if (action == Nav::Up) keys.SetKey(engine::Key::Up, down);
            if (action == Nav::Down) keys.SetKey(engine::Key::Down, down);
            if (action == Nav::Right) keys.SetKey(engine::Key::Right, down);
        };
        set(true);
        Run(kStep);
        set(false);
        Run(kStep);
    }

    std::string Focused() const {
        const engine::GameObject* object = events_->focused();
        return object ? object->name() : "";
    }

    engine::EventSystem* events_ = nullptr;
};

TEST_F(ViewKeysTest, EscAndBGoBackThroughTheTopmostViewThatTakesIt) {
    std::vector<std::string> backs;
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "B" : "Esc");
        backs.clear();
        ui().ShowUI<MenuView>(nullptr, false);
        ui().ShowUI<PopupView>(nullptr, false);
        Run(0.1f);
        auto* menu = ui().GetUI<MenuView>();
        auto* popup = ui().GetUI<PopupView>();
        ASSERT_TRUE(menu && popup);
        menu->backs = &backs;
        menu->takesBack = false;

        Press(Nav::Cancel, controller);
        EXPECT_FALSE(popup->gameObject()->activeSelf()) << "the popup on top closes";
        EXPECT_TRUE(backs.empty()) << "the screen beneath is not asked";
        Press(Nav::Cancel, controller);
        EXPECT_EQ(backs, (std::vector<std::string>{"MenuView"}));
        EXPECT_FALSE(ui().Back()) << "a view that passes leaves the press unused";
        menu->takesBack = true;
        EXPECT_TRUE(ui().Back());
        ui().HideUI<MenuView>(nullptr, false);
    }
}

TEST_F(ViewKeysTest, TheFirstPressLandsOnTheTopViewsDefaultAndAPopupKeepsTheFocus) {
    ui().ShowUI<MenuView>(nullptr, false);
    Run(0.1f);
    Press(Nav::Down);
    EXPECT_EQ(Focused(), "Play") << "the template's defaultFocus";
    Press(Nav::Up);
    EXPECT_EQ(Focused(), "Shop");

    ui().ShowUI<PopupView>(nullptr, false);
    Run(0.1f);
    std::vector<std::string> seen;
    for (Nav action : {Nav::Up, Nav::Up, Nav::Down, Nav::Right})
        Press(action), seen.push_back(Focused());
    EXPECT_EQ(seen, (std::vector<std::string>{"No", "No", "No", "No"}))
        << "the menu under the dimmer is out of reach";

    Press(Nav::Cancel);  // closes the popup
    Press(Nav::Down);
    EXPECT_EQ(Focused(), "Play") << "back on the menu, from Shop";

    // A view on top whose arrows are the game's: no focus at all.
    ui().ShowUI<PlayView>(nullptr, false);
    Run(0.1f);
    Press(Nav::Down);
    EXPECT_FALSE(events_->focusVisible());
}

TEST_F(ViewKeysTest, ClosingAPopupBringsTheFocusBackToWhereItWasOrToTheDefault) {
    struct Case {
        const char* name;
        bool hideShop;  // the control the focus left goes while the popup is up
        const char* after;
    };
    for (const Case& c : {Case{"kept", false, "Shop"}, Case{"hidden", true, "Play"}}) {
        SCOPED_TRACE(c.name);
        ui().ShowUI<MenuView>(nullptr, false);
        Run(0.1f);
        Press(Nav::Down);
        Press(Nav::Up);
        ASSERT_EQ(Focused(), "Shop");
        ui().ShowUI<PopupView>(nullptr, false);
        Run(0.1f);
        Press(Nav::Right);
        ASSERT_EQ(Focused(), "No");
        engine::GameObject* shop = ui().GetUI<MenuView>()->gameObject()->Find("Shop");
        if (c.hideShop) shop->SetActive(false);
        Press(Nav::Cancel);  // closes the popup
        EXPECT_EQ(Focused(), c.after);
        EXPECT_TRUE(events_->focusVisible()) << "the outline stays in sight";
        shop->SetActive(true);
        ui().HideUI<MenuView>(nullptr, false);
        Run(0.1f);
    }
}

}  // namespace
}  // namespace uitest
