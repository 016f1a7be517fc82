/*
 * Checks two rules that decide how a widget shows: the part of an image its fill leaves visible,
 * and the alpha that groups pass down to the graphics below them. The alpha test follows the
 * product from the groups through the image's draw colour into the collected draw list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/alpha_group.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/image.h"
#include "ui/ui_fixture.h"

using engine::AlphaGroup;
using engine::FillMethod;
using engine::Image;
using engine::ImageType;
using engine::Rect;

namespace {

class WidgetsTest : public uitest::UiTest {};

TEST_F(WidgetsTest, FillAmountIsClampedAndCutsTheVisiblePart) {
    Image* image = Panel("Bar", nullptr, {0, 0}, {200, 20})->GetComponent<Image>();
    struct Case {
        float set, expected;
    };
    // NaN needs a rule of its own: it fails every comparison, so an ordinary clamp would let it
    // through.
    for (const Case& c : {Case{0.3f, 0.3f}, Case{-0.5f, 0.0f}, Case{1.7f, 1.0f}, Case{NAN, 0.0f},
                          Case{INFINITY, 1.0f}}) {
        image->SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image->fillAmount(), c.expected) << c.set;
    }

    image->SetFillAmount(0.25f);
    EXPECT_EQ(image->visibleFraction(), (Rect{0, 0, 1, 1})) << "a simple image shows whole";
    image->imageType = ImageType::Filled;
    // The rectangle is x, y, width, height in fractions of the image. Origin 1 fills from the far
    // end, so a quarter starts at 1 - 0.25 = 0.75.
    EXPECT_EQ(image->visibleFraction(), (Rect{0, 0, 0.25f, 1}));
    image->fillOrigin = 1;
    EXPECT_EQ(image->visibleFraction(), (Rect{0.75f, 0, 0.25f, 1})) << "from the right";
    image->fillMethod = FillMethod::Vertical;
    EXPECT_EQ(image->visibleFraction(), (Rect{0, 0.75f, 1, 0.25f})) << "from the top";
}

TEST_F(WidgetsTest, AlphaMultipliesDownTheTree) {
    engine::GameObject* root = Panel("Root", nullptr, {0, 0}, {100, 100});
    engine::GameObject* middle = Panel("Middle", root, {0, 0}, {100, 100});
    engine::GameObject* leaf = Panel("Leaf", middle, {0, 0}, {100, 100});
    auto* outer = root->AddComponent<AlphaGroup>();
    auto* inner = middle->AddComponent<AlphaGroup>();
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.4f);
    Image* leafImage = leaf->GetComponent<Image>();
    leafImage->SetColor({1, 1, 1, 0.5f});

    EXPECT_FLOAT_EQ(AlphaGroup::EffectiveAlpha(*root), 0.5f);
    // 0.5 from the root times 0.4 from the middle; the leaf has no group itself.
    EXPECT_FLOAT_EQ(AlphaGroup::EffectiveAlpha(*leaf), 0.2f);
    EXPECT_FLOAT_EQ(leafImage->drawColor().a, 0.1f) << "the graphic's own alpha on top";
    const auto items = engine::CollectDrawList(engine_.scene());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].graphic, leafImage) << "children draw after their parents";
    // The list carries the groups' product alone, without the image's own 0.5.
    EXPECT_FLOAT_EQ(items[2].alpha, 0.2f);

    inner->SetEnabled(false);
    EXPECT_FLOAT_EQ(AlphaGroup::EffectiveAlpha(*leaf), 0.5f)
        << "a disabled group counts for nothing";
    outer->SetAlpha(7.0f);
    EXPECT_FLOAT_EQ(outer->alpha(), 1.0f) << "clamped";
}

}  // namespace
