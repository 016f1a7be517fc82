// The recycling list and the rolling text.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/log/log.h"
#include "engine/ui/text.h"
#include "ui/framework/roll_display.h"
#include "ui/framework/ui_list.h"
#include "view_fixture.h"

namespace uitest {
namespace {

using tempolane::UIList;

engine::RectTransform* AddRect(engine::GameObject* object, engine::Vec2 size) {
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->SetSize(size);
    return rect;
}

// A viewport of 1000, margins 20 + 20, items of 200 with gaps of 20.
class UIListTest : public UiTest {
  protected:
    // Builds List > Content > Item. The content starts with no height, since Refresh works it out
    // from the row count, and the sizes and margins are set before any test calls Refresh.
    UIListTest() {
        auto& scene = engine().scene();
        auto* view = scene.CreateObject("List", root_);
        AddRect(view, {400.0f, 1000.0f});
        auto* scroll = view->AddComponent<engine::ScrollView>();
        auto* content = scene.CreateObject("Content", view);
        scroll->content = AddRect(content, {400.0f, 0.0f});
        auto* item = scene.CreateObject("Item", content);
        list_ = view->AddComponent<UIList>();
        list_->ScrollRect = scroll;
        list_->ItemBase = AddRect(item, {300.0f, 200.0f});
        list_->TopMagin = 20.0f;
        list_->BottomMagin = 20.0f;
        list_->ItemMagin = 20.0f;
        // Records each placement in call order, so a test can tell which rows were filled and
        // which node serves each.
        list_->OnItemChanged = [this](engine::GameObject* node, int index) {
            placed_.emplace_back(node, index);
        };
    }
    // The pool keeps its spare nodes switched off, so the active ones are the rows in use, in pool
    // order.
    std::vector<engine::GameObject*> Active() const {
        std::vector<engine::GameObject*> out;
        for (auto* node : list_->GetItemList())
            if (node->activeSelf()) out.push_back(node);
        return out;
    }
    // Position within the content, where rows lie below the top and so have negative values: row 1
    // is at -240.
    float Y(engine::GameObject* node) const {
        return node->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    }
    // Where a row's top edge is on screen, measured down from the viewport's top edge.
    float BelowViewTop(engine::GameObject* node) const {
        float viewTop = list_->GetComponent<engine::RectTransform>()->WorldCorners()[1].y;
        return viewTop - node->GetComponent<engine::RectTransform>()->WorldCorners()[1].y;
    }
    engine::RectTransform* content() { return list_->ScrollRect->content.get(); }

    UIList* list_ = nullptr;
    // Grows with each placement. A test that wants one pass alone clears it first.
    std::vector<std::pair<engine::GameObject*, int>> placed_;
};

TEST_F(UIListTest, APoolOfNineServesThreeRowsWithThreeActive) {
    list_->Refresh(3);
    EXPECT_EQ(list_->GetItemList().size(), 9u);  // ceil(960 / 220) + 4
    EXPECT_FALSE(list_->ItemBase->gameObject()->activeSelf());
    auto active = Active();
    ASSERT_EQ(active.size(), 3u);
    const float rows[] = {-20.0f, -240.0f, -460.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Y(active[i]), rows[i]);
        EXPECT_FLOAT_EQ(BelowViewTop(active[i]), -rows[i]) << "row " << i << " in sight";
    }
    // Only rows that exist are reported; the six spare nodes cause no callback.
    ASSERT_EQ(placed_.size(), 3u);
    EXPECT_EQ(placed_[2].second, 2);
    // The gap is counted after the last row too: 40 + 660 = 700.
    EXPECT_FLOAT_EQ(content()->size().y, 20.0f + 20.0f + 220.0f * 3);
}

TEST_F(UIListTest, ThePoolFollowsTheScrollPosition) {
    struct Case {
        float scroll;
        int firstRow;
    };
    // The first row is (scroll - 20) / 220 rounded down and not below 0: 250 gives 1.05, so row 1;
    // 2220 gives exactly 10; -300 and 0 both give row 0.
    const Case cases[] = {{-300.0f, 0}, {0.0f, 0}, {250.0f, 1}, {20.0f + 220.0f * 10, 10}};
    list_->Refresh(30);
    for (const Case& c : cases) {
        placed_.clear();
        content()->anchoredPosition.y = c.scroll;
        // The position was written directly, so the rows are placed again by hand instead of
        // waiting for a frame.
        list_->ResetItemInfo();
        ASSERT_FALSE(placed_.empty()) << c.scroll;
        EXPECT_EQ(placed_.front().second, c.firstRow) << c.scroll;
        EXPECT_FLOAT_EQ(Y(placed_.front().first), -(20.0f + 220.0f * c.firstRow)) << c.scroll;
        EXPECT_EQ(placed_.size(), 9u) << c.scroll;
        // On screen the rows move up with the scroll, and the pool reaches
        // past the viewport's bottom edge.
        EXPECT_FLOAT_EQ(BelowViewTop(placed_.front().first), 20.0f + 220.0f * c.firstRow - c.scroll)
            << c.scroll;
        EXPECT_GE(BelowViewTop(placed_.back().first) + 200.0f, 1000.0f) << c.scroll;
    }
    // Near the end only the rows that exist get a node.
    content()->anchoredPosition.y = 20.0f + 220.0f * 27;
    // The first row is now 27 of 30, so only rows 27, 28 and 29 are left for the nine nodes.
    list_->ResetItemInfo();
    EXPECT_EQ(Active().size(), 3u);
    // Far past the end nothing is in sight (and the row index stays in range).
    content()->anchoredPosition.y = 1e12f;
    // 1e12 / 220 is about 4.5e9, more than a 32-bit int holds. Converting such a float to int is
    // undefined, so the limit has to apply before the conversion.
    list_->ResetItemInfo();
    EXPECT_TRUE(Active().empty());
}

TEST_F(UIListTest, ScrollToMovesOverTheHiddenPartAndAboveTheTopForMinusOne) {
    list_->Refresh(10);
    // The content is 40 + 2200 = 2240 high, so 1240 of it is hidden below a viewport of 1000.
    // ScrollTo takes a fraction of that part.
    float hidden = 20.0f + 20.0f + 220.0f * 10 - 1000.0f;
    list_->ScrollTo(1.0f);
    EXPECT_FLOAT_EQ(content()->anchoredPosition.y, hidden);
    list_->ScrollToByItemId(-1);
    // Item -1 of 10 is the fraction -0.1, so the content moves 124 past its top. Row 0 stays first
    // and all nine nodes are in use.
    EXPECT_FLOAT_EQ(content()->anchoredPosition.y, -hidden / 10.0f);
    EXPECT_EQ(Active().size(), 9u);
    list_->Refresh(0);
    list_->ScrollToByItemId(3);  // an empty list stays where it is
    EXPECT_TRUE(Active().empty());
}

// NaN compares false with everything, so a plain range check would let it through into the
// position and the row index.
TEST_F(UIListTest, ScrollToRefusesValuesThatAreNotNumbers) {
    list_->Refresh(10);
    list_->ScrollTo(0.5f);
    const float before = content()->anchoredPosition.y;
    const auto shown = Active();
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        // A new capture for each value, so each has to give its own warning.
        engine::LogCapture log;
        list_->ScrollTo(bad);
        EXPECT_FLOAT_EQ(content()->anchoredPosition.y, before) << bad;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "UIList: List cannot scroll to"))
            << bad;
    }
    EXPECT_EQ(Active(), shown);
}

// The box is 200 wide, so a text of 300 overflows and rolls while one of 100 fits.
class RollDisplayTest : public UiTest {
  protected:
    // May be called more than once in a test; moving_ then points to the newest text, while
    // earlier ones stay in the scene.
    tempolane::RollDisplay* Make(float textWidth) {
        auto& scene = engine().scene();
        auto* box = scene.CreateObject("Box", root_);
        AddRect(box, {200.0f, 40.0f});
        auto* text = scene.CreateObject("Title", box);
        moving_ = AddRect(text, {textWidth, 40.0f});
        return box->AddComponent<tempolane::RollDisplay>();
    }
    engine::RectTransform* moving_ = nullptr;
};

// The loop runs over the text's full width of 300, not the 100 that overflow the box. Frame 30
// reaches 300 and wraps to 0, frame 31 stands at -10, and 15 more frames bring it to -160.
TEST_F(RollDisplayTest, AWideTextLoopsOnceItHasMovedItsWholeWidth) {
    auto* roll = Make(300.0f);
    roll->moveSpeed = 600.0f;  // 10 units a frame
    Run(0.5f);                 // 30 frames: 300 units
    EXPECT_FLOAT_EQ(moving_->anchoredPosition.x, 0.0f);
    Run(1.0f / 60.0f);
    EXPECT_NEAR(moving_->anchoredPosition.x, -10.0f, 1e-3f);
    Run(0.25f);
    EXPECT_NEAR(moving_->anchoredPosition.x, -160.0f, 1e-3f);
}

TEST_F(RollDisplayTest, PingPongTurnsBackAndAShortTextStaysPut) {
    auto* roll = Make(300.0f);
    roll->moveSpeed = 600.0f;
    roll->isLoop = false;
    roll->isPingpong = true;
    // 40 frames cover 400 units: 300 out and 100 back, which leaves the text at -200. The
    // direction is kept in the sign of moveSpeed, so it is negative on the way back.
    Run(0.5f + 10.0f / 60.0f);
    EXPECT_NEAR(moving_->anchoredPosition.x, -200.0f, 1e-2f);
    EXPECT_LT(roll->moveSpeed, 0.0f);

    auto* shortOne = Make(100.0f);
    // The text is pushed off its place to show that one that fits is put back at 0, not merely
    // left alone.
    moving_->anchoredPosition.x = -30.0f;
    Run(0.2f);
    EXPECT_FLOAT_EQ(moving_->anchoredPosition.x, 0.0f);
    (void)shortOne;
}

// Put back at the start while it returns, the text must set off again, not
// turn back and forth at the start for good.
TEST_F(RollDisplayTest, PingPongSetsOffAgainWhenPutBackAtTheStartWhileReturning) {
    struct Case {
        const char* what;
        std::function<void(tempolane::RollDisplay*, engine::RectTransform*)> interrupt;
    };
    const Case cases[] = {
        {"Reset", [](tempolane::RollDisplay* roll, engine::RectTransform*) { roll->Reset(); }},
        {"long, short, long",
         [this](tempolane::RollDisplay*, engine::RectTransform* text) {
             // Six frames at a width that fits put the text back at the start while moveSpeed is
             // still negative; then it is wide again.
             text->SetSize({100.0f, 40.0f});
             Run(0.1f);
             text->SetSize({300.0f, 40.0f});
         }},
    };
    for (const Case& c : cases) {
        auto* roll = Make(300.0f);
        roll->moveSpeed = 600.0f;
        roll->isLoop = false;
        roll->isPingpong = true;
        Run(0.5f + 10.0f / 60.0f);
        ASSERT_LT(roll->moveSpeed, 0.0f) << c.what << ": on its way back";
        c.interrupt(roll, moving_);
        // 15 frames at 10 units reach about -150. A text that kept turning at the start would
        // still be near 0.
        Run(0.25f);
        EXPECT_LT(moving_->anchoredPosition.x, -100.0f) << c.what;
        EXPECT_GT(roll->moveSpeed, 0.0f) << c.what;
    }
}

}  // namespace
}  // namespace uitest
