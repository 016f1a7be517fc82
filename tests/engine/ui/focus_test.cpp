// Key and controller focus: the arrows and the d-pad move it to the nearest
// control a tap could reach, Enter and A press it as a tap does, and the
// outline is drawn where the focus is and hidden by a touch.

#include "engine/ui/focus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/input/key_input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_frame.h"
#include "ui/ui_fixture.h"

using engine::GameObject;
using engine::Key;
using engine::Nav;
using engine::PadButton;
using engine::Vec2;
using Names = std::vector<std::string>;

namespace {

// The keyboard and the controller give the same commands.
struct Device {
    const char* name;
    std::map<Nav, Key> keys;
    std::map<Nav, PadButton> buttons;
};

// Each device fills one map and leaves the other empty, so a press reaches the engine through that
// device alone.
const Device kKeyboard{"keyboard",
                       {{Nav::Left, Key::Left},
                        {Nav::Right, Key::Right},
                        {Nav::Up, Key::Up},
                        {Nav::Down, Key::Down},
                        {Nav::Submit, Key::Enter},
                        {Nav::Cancel, Key::Escape}},
                       {}};
const Device kController{"controller",
                         {},
                         {{Nav::Left, PadButton::DpadLeft},
                          {Nav::Right, PadButton::DpadRight},
                          {Nav::Up, PadButton::DpadUp},
                          {Nav::Down, PadButton::DpadDown},
                          {Nav::Submit, PadButton::A},
                          {Nav::Cancel, PadButton::B}}};

// Adds named buttons, drives the focus with key or pad presses and reads back where it landed.
// Clicks gather in `clicks` by button name, so a test can tell moving the focus from pressing a
// control.
class FocusTest : public uitest::UiTest {
  protected:
    // A button with an image, `size` canvas units, lower-left at `at`.
    GameObject* AddButton(const std::string& name, Vec2 at, Vec2 size = {100, 60},
                          GameObject* parent = nullptr) {
        // A Panel rather than a Box, because its Image is what the raycast hits, and the focus
        // goes only to controls a tap could reach.
        GameObject* object = Panel(name, parent, at, size);
        auto* button = object->AddComponent<engine::Button>();
        button->onClick.Connect([this, name] { clicks.push_back(name); });
        return object;
    }

    // A 3x3 grid "B<row><column>", row 0 at the top.
    void AddGrid() {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                const std::string name{'B', static_cast<char>('0' + row),
                                       static_cast<char>('0' + column)};
                // Columns start at x 100, 300 and 500, rows at y 900, 750 and 600. Canvas y grows
                // upwards, so B21 in the lowest row sits at (300, 600).
                grid[row][column] = AddButton(name, {100.0f + 200.0f * static_cast<float>(column),
                                                     900.0f - 150.0f * static_cast<float>(row)});
            }
    }

    // Down for one frame, then up.
    void Press(Nav action, const Device& device = kKeyboard) {
        // Each state gets a frame of its own, so the engine sees the key go up before the next
        // press. Two presses of the same action in a row then count as two, not as one long hold.
        SetDown(action, device, true);
        Frames(1);
        SetDown(action, device, false);
        Frames(1);
    }

    std::string Focused() const {
        const GameObject* object = events_->focused();
        // No focus reads as an empty name, which lets tests compare it like any other result.
        return object ? object->name() : "";
    }

    // The focus after each press.
    Names Walk(const std::vector<Nav>& presses, const Device& device = kKeyboard) {
        Names seen;
        for (Nav action : presses) {
            Press(action, device);
            // Read after the release frame too, so an entry shows where the focus settled. A press
            // that moves nothing repeats the name before it.
            seen.push_back(Focused());
        }
        return seen;
    }

    // The scene owns the buttons. These pointers are stale once a test destroys the grid, until
    // AddGrid fills them again.
    GameObject* grid[3][3] = {};
    Names clicks;

  private:
    void SetDown(Nav action, const Device& device, bool down) {
        // An action missing from a map is skipped, so the same call serves both devices.
        if (auto it = device.keys.find(action); it != device.keys.end())
            engine_.keys().SetKey(it->second, down);
        if (auto it = device.buttons.find(action); it != device.buttons.end())
            engine_.keys().SetButton(it->second, down);
    }
};

TEST_F(FocusTest, ArrowsMoveByRowsAndColumnsAndSkipWhatATapCannotReach) {
    struct Case {
        const char* name;
        std::vector<const char*> hidden, disabled;
        std::vector<Nav> presses;
        Names expected;
    };
    // The focus stops at the edges and does not wrap: the second Left on B10 stays there. In the
    // second case B00 is disabled and B01 hidden, so the first press lands on B02, and Left from
    // B12 passes over B11 to B10.
    const Case cases[] = {
        {"the first press lands top left, then the grid is walked",
         {},
         {},
         {Nav::Down, Nav::Right, Nav::Down, Nav::Left, Nav::Left, Nav::Up, Nav::Up},
         {"B00", "B01", "B11", "B10", "B10", "B00", "B00"}},
        {"hidden and disabled controls are passed over",
         {"B01"},
         {"B11", "B00"},
         {Nav::Right, Nav::Right, Nav::Down, Nav::Left, Nav::Left},
         {"B02", "B02", "B12", "B10", "B10"}},
    };
    for (const Device* device : {&kKeyboard, &kController}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(device->name) + ": " + c.name);
            // A new grid for each case, as the one before may have had buttons hidden or disabled.
            AddGrid();
            for (const char* name : c.hidden) canvas_->gameObject()->Find(name)->SetActive(false);
            for (const char* name : c.disabled)
                canvas_->gameObject()->Find(name)->GetComponent<engine::Button>()->interactable =
                    false;
            // With no focus set, the first press of each case places it instead of moving it,
            // whichever case or device ran before.
            events_->SetFocus(nullptr);
            EXPECT_EQ(Walk(c.presses, *device), c.expected);
            EXPECT_TRUE(clicks.empty()) << "moving presses nothing";
            for (auto& row : grid)
                for (GameObject* object : row) engine_.scene().Destroy(object);
            // Lets the destroyed buttons go before the next grid reuses their names, which Find
            // looks up.
            Frames(1);
        }
    }
}

TEST_F(FocusTest, AColumnAndAPopupThatCoversTheScreenKeepTheFocusInside) {
    for (int i = 0; i < 3; ++i)
        AddButton("Row" + std::to_string(i), {300, 900.0f - 200.0f * static_cast<float>(i)});
    // The first press only lands on Row0, whatever its direction. Down on the last row and Right
    // in a single column find nothing to go to, so Row2 repeats.
    EXPECT_EQ(Walk({Nav::Up, Nav::Down, Nav::Down, Nav::Down, Nav::Right, Nav::Up}),
              (Names{"Row0", "Row1", "Row2", "Row2", "Row2", "Row1"}));

    // The dimmer of a popup covers the column; the focus goes to the popup's controls.
    GameObject* popup = Panel("Dimmer", nullptr, {0, 0}, {720, 1280});
    // Children of the dimmer, so they are drawn over it and stay reachable while it covers the
    // rows.
    AddButton("Yes", {150, 300}, {150, 80}, popup);
    AddButton("No", {420, 300}, {150, 80}, popup);
    EXPECT_EQ(Walk({Nav::Up, Nav::Up, Nav::Right, Nav::Left}), (Names{"Yes", "Yes", "No", "Yes"}));
    popup->SetActive(false);
    // Read before any frame runs: the focus is gone as soon as the popup is inactive, and the next
    // step brings Row1 back.
    EXPECT_EQ(Focused(), "") << "a control that went away holds no focus";
    Frames(1);
    EXPECT_EQ(Focused(), "Row1") << "back where it was before the popup";
    EXPECT_EQ(Walk({Nav::Down}), (Names{"Row2"}));
}

TEST_F(FocusTest, AtTheEdgeOfAListTheListScrollsOnBeforeTheFocusLeavesIt) {
    // A 300-unit viewport over six 100-unit rows, and a button under it.
    GameObject* viewport = Panel("Viewport", nullptr, {100, 500}, {400, 300});
    viewport->AddComponent<engine::RectMask>();
    GameObject* content = Box("Content", viewport, {0, 0}, {400, 600});
    auto* rect = content->GetComponent<engine::RectTransform>();
    // Anchored and pivoted at the top left, the content starts level with the viewport's top, and
    // a growing anchoredPosition.y moves it up to show later rows.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
    auto* list = viewport->AddComponent<engine::ScrollView>();
    list->content = rect;
    for (int i = 0; i < 6; ++i) {
        GameObject* row = AddButton("Row" + std::to_string(i), {0, 0}, {400, 90}, content);
        auto* place = row->GetComponent<engine::RectTransform>();
        place->anchorMin = place->anchorMax = place->pivot = {0, 1};
        place->anchoredPosition = {0, -100.0f * static_cast<float>(i)};
    }
    AddButton("Below", {150, 300});
    Frames(1);
    // Rows 0 to 2 fit in the viewport. Down on Row2 has no visible row to go to, so it scrolls by
    // 90 and keeps the focus; the next Down reaches Row3. The sixth press scrolls again, to 180.
    EXPECT_EQ(Walk({Nav::Down, Nav::Down, Nav::Down, Nav::Down, Nav::Down, Nav::Down}),
              (Names{"Row0", "Row1", "Row2", "Row2", "Row3", "Row3"}));
    EXPECT_NEAR(rect->anchoredPosition.y, 180.0f, 1e-3f) << "two rows' length, 90 each";
    // From 180, Row4 is in view and takes the focus, then a scroll to 270 shows Row5. The last
    // scroll is cut to 30, as 600 units of content in a 300-unit viewport end at 300. Only then
    // does Down leave for the button below.
    EXPECT_EQ(Walk({Nav::Down, Nav::Down, Nav::Down, Nav::Down, Nav::Down, Nav::Down}),
              (Names{"Row4", "Row4", "Row5", "Row5", "Below", "Below"}));
    EXPECT_NEAR(rect->anchoredPosition.y, 300.0f, 1e-3f) << "the end of the list, not past it";
    EXPECT_EQ(Walk({Nav::Up, Nav::Up}), (Names{"Row5", "Row4"}));
}

TEST_F(FocusTest, EnterAndAPressTheFocusedControlAsATapDoes) {
    GameObject* play = AddButton("Play", {100, 600});
    std::vector<std::string> taps;
    // The recorder keeps just the pointer, so `taps` has to outlive the presses.
    play->AddComponent<uitest::Recorder>(&taps);
    AddButton("Quit", {400, 600});
    for (const Device* device : {&kKeyboard, &kController}) {
        SCOPED_TRACE(device->name);
        clicks.clear();
        taps.clear();
        // Both devices share the buttons. Without this the controller's round would start with the
        // focus on Quit, and its first press would click.
        events_->SetFocus(nullptr);
        Press(Nav::Submit, *device);
        EXPECT_TRUE(clicks.empty()) << "the first press only shows the focus";
        EXPECT_EQ(Focused(), "Play");
        Press(Nav::Submit, *device);
        EXPECT_EQ(clicks, (Names{"Play"}));
        EXPECT_EQ(taps, (Names{"Play:down", "Play:up", "Play:click"}));
        Press(Nav::Right, *device);
        Press(Nav::Submit, *device);
        EXPECT_EQ(clicks, (Names{"Play", "Quit"}));
        // A key press goes through the pointer events, so it must leave no pointer held down.
        EXPECT_EQ(events_->pointersDown(), 0u);
    }
}

TEST_F(FocusTest, ATouchHidesTheOutlineAndTheNextKeyShowsItWhereItWas) {
    AddButton("Left", {100, 600});
    AddButton("Right", {400, 600});
    EXPECT_EQ(Walk({Nav::Right, Nav::Right}), (Names{"Left", "Right"}));
    EXPECT_TRUE(events_->focusVisible());
    // This point is outside both buttons, so the touch clicks nothing and the focus stays on Right
    // while its outline is hidden.
    Tap({10, 10});
    EXPECT_FALSE(events_->focusVisible());
    EXPECT_EQ(Walk({Nav::Left}), (Names{"Right"})) << "shown again, not moved";
    EXPECT_TRUE(events_->focusVisible());
    Press(Nav::Submit);
    EXPECT_EQ(clicks, (Names{"Right"}));
}

TEST_F(FocusTest, ASliderTakesTheKeysAlongItAndPassesTheOthers) {
    GameObject* volume = Panel("Volume", nullptr, {100, 600}, {400, 40});
    auto* slider = volume->AddComponent<engine::Slider>();
    slider->SetRange(0.0f, 1.0f);
    slider->SetValue(0.5f);
    AddButton("Done", {150, 400});
    // The first Right only takes the focus. The next two add 0.1 each and Left takes 0.1 off: 0.5,
    // 0.6, 0.7, 0.6.
    EXPECT_EQ(Walk({Nav::Right, Nav::Right, Nav::Right, Nav::Left}),
              (Names{"Volume", "Volume", "Volume", "Volume"}));
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
    Press(Nav::Submit);
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5f) << "Enter does not jump it to where a tap would";
    EXPECT_EQ(Walk({Nav::Down}), (Names{"Done"}));
}

TEST_F(FocusTest, TheOutlineSurroundsTheControlScalesWithTheCanvasAndIsCoveredByWhatIsOver) {
    for (float screenWidth : {720.0f, 1440.0f}) {
        SCOPED_TRACE(screenWidth);
        engine_.device().SetScreenSize({screenWidth, screenWidth * 16.0f / 9.0f});
        const float scale = screenWidth / 720.0f;
        GameObject* button = AddButton("Play", {100, 600}, {200, 100});
        // With an image after the button, the test can tell an outline placed right behind its
        // control from one added at the end of the frame.
        Panel("Cover", nullptr, {0, 0}, {50, 50});  // drawn after the button, elsewhere
        engine::UiFrame before;
        // The count without an outline, taken before the press that shows it.
        engine::ExtractUi(engine_.scene(), before);
        Press(Nav::Down);
        ASSERT_TRUE(events_->focusVisible());
        engine::UiFrame ui;
        engine::ExtractUi(engine_.scene(), ui);
        const size_t n = ui.images.size();
        ASSERT_EQ(n, before.images.size() + 8);
        // The glow ring, then the line ring (bottom, top, left, right) follow the
        // button's image, and the cover drawn after the button comes after them.
        EXPECT_EQ(ui.images[n - 1].color, before.images.back().color);
        // Counted from the end: the cover is n - 1 and the four line bars are n - 5 to n - 2, so
        // this is the bottom one. The glow ring takes the four before them.
        const engine::UiImage& line = ui.images[n - 5];
        EXPECT_EQ(line.color, engine::FocusOutline::kColor);
        using Outline = engine::FocusOutline;
        // The outline's sizes are in canvas units and the corners in pixels. At 1440 wide the
        // scale is 2, so the button spans x 200 to 600 and the gap and line double as well.
        const float gap = Outline::kGap * scale, width = Outline::kLine * scale;
        EXPECT_NEAR(line.corners[0].x, (100.0f) * scale - gap - width, 1e-3f);
        EXPECT_NEAR(line.corners[2].x, (300.0f) * scale + gap + width, 1e-3f);
        EXPECT_NEAR(line.corners[2].y - line.corners[0].y, width, 1e-3f) << "the bottom bar";
        EXPECT_NEAR(line.corners[2].y, 600.0f * scale - gap, 1e-3f);
        engine_.scene().Destroy(button);
        engine_.scene().Destroy(canvas_->gameObject()->Find("Cover"));
        Frames(1);
    }
}

TEST_F(FocusTest, TheOutlineOfARowHalfOutOfAListIsClippedByTheListsMask) {
    GameObject* viewport = Panel("Viewport", nullptr, {100, 500}, {400, 300});
    viewport->AddComponent<engine::RectMask>();
    // Its lower part lies below the viewport, its centre inside.
    AddButton("Row", {0, -40}, {400, 100}, viewport);
    Frames(1);
    Press(Nav::Down);
    ASSERT_EQ(Focused(), "Row");
    engine::UiFrame ui;
    engine::ExtractUi(engine_.scene(), ui);
    ASSERT_GE(ui.items.size(), 8u);
    // Nothing is drawn after the row, so the outline is the last eight items and the row's own
    // image comes just before them.
    const std::optional<engine::PixelRect> mask = ui.items[ui.items.size() - 9].clip;
    ASSERT_TRUE(mask) << "the row is drawn clipped";
    for (size_t i = ui.items.size() - 8; i < ui.items.size(); ++i) {
        ASSERT_TRUE(ui.items[i].clip) << i;
        // Only the vertical extent is compared; the test leaves the clip's x and width open.
        EXPECT_FLOAT_EQ(ui.items[i].clip->y, mask->y) << i;
        EXPECT_FLOAT_EQ(ui.items[i].clip->height, mask->height) << i;
    }
}

}  // namespace
