// The UI part of a render frame: draw order, group alpha, clips and glyph
// pens in screen pixels, and the triangles a device makes of each image.

#include "engine/ui/ui_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "engine/render/ui_geometry.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/text_system.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// A 360-unit-wide screen of 720 pixels: one canvas unit is two pixels.
class UiFrameTest : public uitest::UiTest {
  protected:
    UiFrameTest() : UiTest({1440.0f, 2560.0f}) {}

    UiFrame& Extract() {
        ExtractUi(engine_.scene(), ui_);
        return ui_;
    }

    UiFrame ui_;
};

TEST_F(UiFrameTest, ItemsFollowTheDrawListWithGroupAlphaAndMaskClipsInPixels) {
    GameObject* back = Panel("Back", nullptr, {10, 20}, {100, 50});
    back->GetComponent<Image>()->SetColor(Color{1, 0, 0, 0.8f});
    back->AddComponent<AlphaGroup>()->SetAlpha(0.5f);
    GameObject* viewport = Box("Viewport", nullptr, {0, 100}, {200, 100});
    viewport->AddComponent<RectMask>();
    Panel("Row", viewport, {50, 50}, {300, 40});
    GameObject* label = Box("Label", viewport, {0, 0}, {200, 40});
    label->AddComponent<Text>()->SetText("Hi");
    Panel("Hidden", nullptr, {0, 0}, {10, 10})->SetActive(false);

    const UiFrame& ui = Extract();
    ASSERT_EQ(ui.items.size(), 3u);
    EXPECT_EQ(ui.items[0].kind, UiItemKind::Image);
    EXPECT_EQ(ui.items[1].kind, UiItemKind::Image);
    EXPECT_EQ(ui.items[2].kind, UiItemKind::Text);

    const UiImage& first = ui.images[ui.items[0].index];
    EXPECT_FLOAT_EQ(first.color.a, 0.4f);
    EXPECT_EQ(first.corners[0], Vec2(20, 40));  // bottom-left, pixels
    EXPECT_EQ(first.corners[2], Vec2(220, 140));
    EXPECT_FALSE(ui.items[0].clip);

    for (size_t i : {1u, 2u}) {
        ASSERT_TRUE(ui.items[i].clip) << i;
        EXPECT_FLOAT_EQ(ui.items[i].clip->y, 200.0f);
        EXPECT_FLOAT_EQ(ui.items[i].clip->width, 400.0f);
        EXPECT_FLOAT_EQ(ui.items[i].clip->height, 200.0f);
    }
}

TEST_F(UiFrameTest, GlyphPensFollowTheHeadlessMeasureScaledToPixels) {
    GameObject* box = Box("Label", nullptr, {10, 10}, {300, 40});
    auto* text = box->AddComponent<Text>();
    text->fontSize = 20;
    text->SetText("A b\nWide");

    const UiFrame& ui = Extract();
    ASSERT_EQ(ui.texts.size(), 1u);
    const UiText& run = ui.texts[0];
    EXPECT_FLOAT_EQ(run.pixelSize, 40.0f);
    // The space draws nothing but still moves the pen.
    ASSERT_EQ(run.glyphCount, 6u);
    const UiGlyph* g = &ui.glyphs[run.firstGlyph];
    EXPECT_EQ(g[0].codepoint, U'A');
    EXPECT_EQ(g[1].codepoint, U'b');
    TextSystem& system = TextSystem::Shared();
    const float advance =
        system.Advance(U'A', 20, FontStyle::Regular) + system.Advance(U' ', 20, FontStyle::Regular);
    EXPECT_NEAR(g[1].pen.x - g[0].pen.x, advance * 2.0f, 1e-3f);
    // Upper-left: the first baseline sits one ascent below the top, the next a line lower.
    const TextLayout& layout = text->layout();
    EXPECT_NEAR(g[0].pen.x, 20.0f, 1e-3f);
    EXPECT_NEAR(g[0].pen.y, (50.0f - layout.ascent) * 2.0f, 1e-3f);
    EXPECT_NEAR(g[2].pen.y, g[0].pen.y - layout.lineHeight * 2.0f, 1e-3f);
    EXPECT_EQ(g[2].codepoint, U'W');
}

float Area(const std::vector<UiVertex>& v) {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vec2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

// A radial fill sweeps an angle, so its area matches the amount at each eighth
// of a turn (the corners and side middles), which the cases use.
TEST(UiGeometryTest, FillsCoverTheirAmountOfTheImage) {
    struct Case {
        UiFill fill;
        float amount;
        int origin;
    };
    const Case cases[] = {
        {UiFill::None, 1.0f, 0},        {UiFill::Horizontal, 0.25f, 0},
        {UiFill::Horizontal, 0.6f, 1},  {UiFill::Vertical, 0.3f, 1},
        {UiFill::Radial360, 0.125f, 0}, {UiFill::Radial360, 0.5f, 2},
        {UiFill::Radial360, 0.625f, 3}, {UiFill::Radial360, 1.0f, 1},
        {UiFill::Radial360, 0.0f, 0},
    };
    for (const Case& c : cases) {
        UiImage image;
        image.corners[0] = {0, 0};
        image.corners[1] = {0, 100};
        image.corners[2] = {200, 100};
        image.corners[3] = {200, 0};
        image.fill = c.fill;
        image.fillAmount = c.amount;
        image.fillOrigin = c.origin;
        std::vector<UiVertex> out;
        AppendImageTriangles(image, out);
        EXPECT_NEAR(Area(out), 20000.0f * (c.fill == UiFill::None ? 1.0f : c.amount), 1.0f)
            << static_cast<int>(c.fill) << " " << c.amount;
    }
}

TEST(UiGeometryTest, ARadialFillGrowsClockwiseFromItsOrigin) {
    UiImage image;
    image.corners[0] = {0, 0};
    image.corners[1] = {0, 100};
    image.corners[2] = {100, 100};
    image.corners[3] = {100, 0};
    image.fill = UiFill::Radial360;
    image.fillAmount = 0.25f;  // from the bottom, clockwise: the lower-left quarter
    std::vector<UiVertex> out;
    AppendImageTriangles(image, out);
    for (const UiVertex& v : out) {
        EXPECT_LE(v.position.x, 50.0f + 1e-3f);
        EXPECT_LE(v.position.y, 50.0f + 1e-3f);
    }
    image.fillClockwise = false;  // the lower-right quarter
    out.clear();
    AppendImageTriangles(image, out);
    for (const UiVertex& v : out) EXPECT_GE(v.position.x, 50.0f - 1e-3f);
}

TEST(UiGeometryTest, NineSliceCornersKeepTheirPixelSizeAndTextureBorders) {
    Texture texture;
    texture.width = texture.height = 64;
    UiImage image;
    image.texture = &texture;
    image.corners[0] = {0, 0};
    image.corners[1] = {0, 100};
    image.corners[2] = {400, 100};
    image.corners[3] = {400, 0};
    image.border = {16, 16, 16, 16};
    image.borderScale = 2.0f;
    std::vector<UiVertex> out;
    AppendImageTriangles(image, out);
    ASSERT_EQ(out.size(), 9u * 6u);
    // The bottom-left piece: 32 pixels square, 16 texture pixels (a quarter) of uv.
    const UiVertex* piece = out.data();
    float maxX = 0, maxY = 0, maxU = 0, minV = 1;
    for (int i = 0; i < 6; ++i) {
        maxX = std::max(maxX, piece[i].position.x);
        maxY = std::max(maxY, piece[i].position.y);
        maxU = std::max(maxU, piece[i].uv.x);
        minV = std::min(minV, piece[i].uv.y);
    }
    EXPECT_FLOAT_EQ(maxX, 32.0f);
    EXPECT_FLOAT_EQ(maxY, 32.0f);
    EXPECT_FLOAT_EQ(maxU, 0.25f);
    EXPECT_FLOAT_EQ(minV, 0.75f);  // rows run top to bottom: the bottom edge is v = 1
    EXPECT_NEAR(Area(out), 40000.0f, 1.0f);
}

}  // namespace
