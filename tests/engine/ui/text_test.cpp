/*
 * Checks text measuring, wrapping, alignment, fallback and UTF-8 handling against the installed
 * DejaVu font. Widths are compared with a separate sum made directly through FreeType, and the
 * remaining expectations build on those measures. The text system is one shared object, so a test
 * that changes its search paths affects all users until they are reset after the test. Missing
 * fonts and malformed text are expected to give a warning and a usable result.
 */
#include "engine/ui/text.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "engine/log/log.h"
#include "engine/ui/utf8.h"
#include "ui/ui_fixture.h"

using engine::FontStyle;
using engine::Text;
using engine::TextSystem;

namespace {

const std::filesystem::path kRegularFont =
    std::filesystem::path(TextSystem::kDefaultFontFolder) / TextSystem::kRegularFile;

// Sum of the unhinted advances FreeType gives at a pixel size, worked out here
// on its own, to check the text system against.
float FreeTypeWidth(const std::string& ascii, int pixels) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, kRegularFont.c_str(), 0, &face), 0);
    // A width of 0 tells FreeType to use the same size as the height.
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)), 0);
    float width = 0.0f;
    for (char c : ascii) {
        EXPECT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_HINTING), 0);
        // FreeType gives advances in 64ths of a pixel, so 640 means 10 pixels. Loading without
        // hinting keeps the fractions, which grid fitting would round away.
        width += static_cast<float>(face->glyph->advance.x) / 64.0f;
    }
    // The face belongs to the library and has to go first, because closing the library frees its
    // faces too.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return width;
}

class TextTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing font gives this
        // one message and not a string of wrong widths.
        ASSERT_TRUE(std::filesystem::exists(kRegularFont))
            << kRegularFont << " is missing: install fonts-dejavu-core (scripts/setup)";
    }
    // Runs after failed tests too, so changed search paths cannot leak into the next test.
    void TearDown() override { TextSystem::Shared().ResetSearchPaths(); }
    Text* Label(const std::string& text, float width, float size) {
        Text* label = Box("Label", nullptr, {0, 0}, {width, 400})->AddComponent<Text>();
        label->SetText(text);
        label->fontSize = size;
        return label;
    }
    TextSystem& fonts = TextSystem::Shared();
};

TEST_F(TextTest, MeasuresWithTheFontsOwnAdvances) {
    const float measured = fonts.MeasureWidth("Tempo Lane", 32);
    EXPECT_NEAR(measured, FreeTypeWidth("Tempo Lane", 32), 1.0f);
    EXPECT_GT(fonts.MeasureWidth("Tempo Lane!", 32), measured);
    EXPECT_GT(fonts.MeasureWidth("Tempo Lane", 32, FontStyle::Bold), measured);
    EXPECT_NEAR(fonts.MeasureWidth("Tempo Lane", 64), 2.0f * measured, 1e-3f) << "scales with size";

    Text* label = Label("Tempo Lane", 1000, 32);
    EXPECT_FLOAT_EQ(label->preferredWidth(), measured);
    // Only the style changes here, so the width has to be worked out again without a new SetText.
    label->bold = true;
    EXPECT_FLOAT_EQ(label->preferredWidth(), fonts.MeasureWidth("Tempo Lane", 32, FontStyle::Bold));
}

TEST_F(TextTest, WrapsAtTheRectWidthAndGrowsInHeight) {
    Text* label = Label("Tempo Lane plays every note on the beat", 200, 32);
    const float oneLine = fonts.LineHeight(32, FontStyle::Regular);
    ASSERT_GT(oneLine, 32.0f);
    const auto& lines = label->layout().lines;
    ASSERT_GT(lines.size(), 1u);
    for (const auto& line : lines) {
        EXPECT_LE(line.width, 200.0f) << line.text;
        EXPECT_FALSE(line.text.empty());
        EXPECT_NE(line.text.back(), ' ') << "spaces at a break are dropped";
    }
    EXPECT_FLOAT_EQ(label->preferredHeight(), oneLine * static_cast<float>(lines.size()));
    EXPECT_GT(label->preferredWidth(), 200.0f) << "the preferred width ignores the wrap";

    label->wrap = false;
    EXPECT_FLOAT_EQ(label->preferredHeight(), oneLine);
    label->SetText("Tempo\nLane");
    EXPECT_FLOAT_EQ(label->preferredHeight(), 2.0f * oneLine) << "explicit breaks still count";

    // A word wider than the rect is cut inside.
    label->wrap = true;
    label->SetText("Supercalifragilistic");
    for (const auto& line : label->layout().lines) EXPECT_LE(line.width, 200.0f) << line.text;
    // A single word without spaces gives no ordinary place to break, so more than one line means
    // that it was cut.
    EXPECT_GT(label->layout().lines.size(), 1u);

    // Alignment places each line in the rect for the renderer.
    label->SetText("Lane");
    label->alignment = engine::TextAnchor::MiddleCenter;
    const auto placed = label->PlacedLines();
    ASSERT_EQ(placed.size(), 1u);
    // The rect is 200 wide, so a centred line starts half its own width left of 100.
    EXPECT_NEAR(placed[0].origin.x, 100.0f - placed[0].width / 2.0f, 1e-3f);
}

TEST_F(TextTest, ChineseTakesTheFallbackAdvanceAndBreaksBetweenCharacters) {
    auto font = fonts.font(FontStyle::Regular);
    ASSERT_TRUE(font);
    // The widths below test the fallback only if the font really lacks the character, so the test
    // stops here if it has one.
    ASSERT_FALSE(font->HasGlyph(U'你')) << "DejaVu Sans has no CJK glyphs";
    EXPECT_FLOAT_EQ(fonts.MeasureWidth("你好", 20), 40.0f) << "a full em each";

    Text* label = Label("你好你好你好", 50, 20);
    const auto& lines = label->layout().lines;
    // At size 20 two characters take 40 of the 50 units and a third would need 60, so six
    // characters make three lines with no space to break at.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "你好");
}

TEST_F(TextTest, WithoutAFontFileItWarnsOnceAndMeasuresApproximately) {
    Text* label = Label("abc", 1000, 10);
    // Measured while the font is still available, to compare with the approximation now and with
    // the restored font at the end.
    const float real = label->preferredWidth();
    engine::LogCapture log;
    fonts.SetSearchPaths({std::filesystem::temp_directory_path() / "no-fonts-here"});
    EXPECT_FLOAT_EQ(label->preferredWidth(), 3 * TextSystem::kApproxAdvance * 10) << "re-measured";
    EXPECT_NE(label->preferredWidth(), real);
    EXPECT_FLOAT_EQ(fonts.MeasureWidth("你", 10), 10.0f);
    EXPECT_FLOAT_EQ(fonts.LineHeight(10, FontStyle::Bold), TextSystem::kApproxLineHeight * 10);
    // Regular and bold were both asked for without a font, and a single warning covers them.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fonts-dejavu-core"));

    // The first folder has no font, so the search has to go on to the second.
    fonts.SetSearchPaths({"/nowhere", TextSystem::kDefaultFontFolder});
    EXPECT_FLOAT_EQ(label->preferredWidth(), real) << "found further down the search path";
}

TEST_F(TextTest, MalformedUtf8IsShownWithReplacementCharacters) {
    engine::LogCapture log;
    Text* label = Label("", 1000, 10);
    // C3 announces a second byte, but a bracket follows, so only C3 is replaced and the bracket
    // stays. F0 9F is a four-byte character cut short, and its two bytes become one replacement.
    label->SetText(std::string("ok\xC3(\xF0\x9F", 6));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not valid UTF-8"));
    EXPECT_EQ(
        engine::DecodeUtf8(label->text()),
        (std::u32string{U'o', U'k', engine::kReplacementChar, U'(', engine::kReplacementChar}));

    // Overlong forms and surrogates are refused too; good text passes unchanged.
    bool valid = true;
    // C0 AF is a two-byte spelling of the slash, and ED A0 80 below encodes the surrogate D800.
    // UTF-8 allows neither.
    engine::DecodeUtf8("\xC0\xAF", &valid);
    EXPECT_FALSE(valid);
    engine::DecodeUtf8("\xED\xA0\x80", &valid);
    EXPECT_FALSE(valid);
    const std::string good = "Tempo 你好 \U0001F3B5";
    // The flag is still false from the previous call, so finding it true afterwards shows that
    // decoding sets it both ways.
    EXPECT_EQ(engine::EncodeUtf8(engine::DecodeUtf8(good, &valid)), good);
    EXPECT_TRUE(valid);
}

}  // namespace
