// The toast overlay behind BrisolSdk::ShowToast: its timing, its reuse, and
// the built-in templates it is made from.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "app/game_instance.h"
#include "core/game_context.h"
#include "engine/log/log.h"
#include "platform/brisol_sdk.h"
#include "platform/toast/brisol_sdk_toast.h"
#include "support/temp_dir.h"

namespace platformtest {
namespace {

using tempolane::BrisolSdk;
using tempolane::BrisolSdkToast;

// The context is built by Start and not by the constructor, because each test first chooses which
// templates the asset folder holds.
class ToastTest : public ::testing::Test {
  protected:
    // The app's built-in toast templates, copied into a fresh asset folder.
    void Start(bool custom = true, bool fallback = true) {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(TEMPOLANE_ASSETS) / "UI/Toast";
        // Created even when no template is copied, so that a test can place its own file there
        // afterwards.
        fs::create_directories(assets_.path() / "UI/Toast");
        if (custom)
            fs::copy_file(shipped / "CustomToast.prefab",
                          assets_.path() / "UI/Toast/CustomToast.prefab");
        if (fallback)
            fs::copy_file(shipped / "SDKToast.prefab", assets_.path() / "UI/Toast/SDKToast.prefab");
        engine::EngineConfig config;
        config.assetsDir = assets_.path();
        config.dataDir = data_.path();
        config.fixedStep = 1.0f / 60.0f;
        context_ = std::make_unique<tempolane::GameInstance>(std::move(config));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) context_->engine().Step();
    }
    // Looked up on each call. It is null when no template could be loaded, so alpha() and scale()
    // need a test that has one.
    BrisolSdkToast* toast() { return BrisolSdkToast::GetToast(context_->engine().scene()); }
    float alpha() { return toast()->group->alpha(); }
    float scale() { return toast()->RectToast->transform().localScale().x; }

    // Both folders are declared before context_ and so are removed after the game has shut down.
    testsupport::TempDir assets_;
    testsupport::TempDir data_;
    std::unique_ptr<tempolane::GameInstance> context_;
};

TEST_F(ToastTest, ScalesInStaysAndIsGoneAfterItsDurationAndTheFadeOut) {
    Start();
    engine::LogCapture log;
    EXPECT_EQ(BrisolSdk::Instance().ShowToast("没有可用的视频", false, 1.0f), 1);
    // No warning means that the custom template was found and the duration accepted.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(toast()->TxtContent->text(), "没有可用的视频");
    struct Point {
        int frames;  // from the show, at 1/60 s
        float alpha, scale;
    };
    // The scale-in takes 0.15 s. Frame 6 is at 0.1 s, so alpha and scale are both two thirds;
    // frame 60 is at 1 s, fully shown. By frame 99, at 1.65 s, alpha has reached 0 while scale is
    // still 1: the toast leaves by fading, not by shrinking.
    const Point points[] = {{6, 0.1f / 0.15f, 0.1f / 0.15f}, {60, 1.0f, 1.0f}, {99, 0.0f, 1.0f}};
    int done = 0;
    for (const Point& point : points) {
        // Frame counts run from the show, so each round steps the difference: 6, then 54, then 39.
        Frames(point.frames - done);
        done = point.frames;
        EXPECT_NEAR(alpha(), point.alpha, 1e-3f) << "after " << point.frames << " frames";
        EXPECT_NEAR(scale(), point.scale, 1e-3f) << "after " << point.frames << " frames";
    }
    Frames(1);
    EXPECT_FALSE(toast()->IsShow);
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
}

TEST_F(ToastTest, ASecondToastReplacesTheTextAndRestartsTheScaleIn) {
    Start();
    BrisolSdk& sdk = BrisolSdk::Instance();
    sdk.ShowToast("first");
    // Half a second, well past the scale-in, so the first toast is at full size when the second
    // replaces it.
    Frames(30);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_EQ(sdk.ShowToast("second"), 2);
    Frames(3);
    EXPECT_EQ(toast()->TxtContent->text(), "second");
    // Three frames are 0.05 s, a third of the scale-in. Without the restart the scale would still
    // be 1.
    EXPECT_NEAR(scale(), 0.05f / 0.15f, 1e-3f);
    EXPECT_NEAR(toast()->PlayingTime, 0.05f, 1e-4f);
    // One overlay serves every toast.
    EXPECT_EQ(toast()->ToastInstanceID, 2);
}

TEST_F(ToastTest, BlocksTouchesOnlyWhenAskedAndNotAfterItHides) {
    Start();
    BrisolSdk& sdk = BrisolSdk::Instance();
    sdk.ShowToast("passes touches");
    EXPECT_FALSE(toast()->group->blocksRaycasts);
    // Shown over the first toast with no step between, so the new setting has to apply within the
    // call itself.
    sdk.ShowToast("blocks", true, 0.2f);
    EXPECT_TRUE(toast()->group->blocksRaycasts);
    // One second is enough for the scale-in, the 0.2 s duration and the fade-out together.
    Frames(60);
    EXPECT_FALSE(toast()->IsShow);
    EXPECT_FALSE(toast()->group->blocksRaycasts);
}

TEST_F(ToastTest, WithoutTheCustomTemplateTheFallbackSaysSoAndStillShowsTheToast) {
    Start(/*custom=*/false);
    // Capturing begins after Start, so the warning below comes from ShowToast: the template is
    // looked for on first use.
    engine::LogCapture log;
    int number = BrisolSdk::Instance().ShowToast("hello");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CustomToast"));
    // The notice came first, so the caller's toast is the second.
    EXPECT_EQ(number, 2);
    EXPECT_EQ(toast()->TxtContent->text(), "hello");
    EXPECT_TRUE(toast()->IsShow);
}

TEST_F(ToastTest, WithNoTemplateAtAllToastsGoToTheLogAndAreStillCounted) {
    Start(/*custom=*/false, /*fallback=*/false);
    engine::LogCapture log;
    BrisolSdk& sdk = BrisolSdk::Instance();
    EXPECT_EQ(sdk.ShowToast("one"), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no toast template"));
    // Taken as a baseline after the first toast, so the test does not depend on how many errors
    // the failed lookup logs.
    const size_t errors = log.Count(engine::LogLevel::Error);
    EXPECT_EQ(sdk.ShowToast("two"), 2);
    // Without an overlay the text itself goes to the log.
    EXPECT_TRUE(log.Contains("##brisol sdk:toast: two"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), errors)
        << "the templates are not looked for again";
    // The calls above still returned 1 and 2, so the numbering does not need an overlay.
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(ToastTest, ATemplateLinkedFromOutsideTheAssetFolderIsRefused) {
    // Leaves the custom template's name free for the link made below.
    Start(/*custom=*/false);
    namespace fs = std::filesystem;
    // The file has an AlphaGroup and the Toast, Img and TxtContent nesting, so that a refusal is
    // due to the link and not to an obviously unusable template.
    const fs::path outside = data_.Write(
        "CustomToast.prefab", R"({"name": "Outside", "components": [{"type": "AlphaGroup"}],
            "children": [{"name": "Toast", "children": [{"name": "Img", "children": [
                {"name": "TxtContent", "components": [{"type": "Text"}]}]}]}]})");
    fs::create_symlink(outside, assets_.path() / "UI/Toast/CustomToast.prefab");
    engine::LogCapture log;
    // The fallback's notice came first, so the caller's toast is the second.
    EXPECT_EQ(BrisolSdk::Instance().ShowToast("hello"), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "symbolic link"));
    // After the refusal the template counts as missing, and the fallback path runs as in the test
    // without a custom template.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CustomToast"));
    EXPECT_EQ(toast()->TxtContent->text(), "hello");
}

TEST_F(ToastTest, ADurationThatIsNotAPositiveNumberLastsTheDefaultSecond) {
    Start();
    BrisolSdk& sdk = BrisolSdk::Instance();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything and positive infinity is above zero, so a bare check for
    // duration <= 0 would let both through.
    for (float duration : {std::nanf(""), inf, -inf, 0.0f, -2.0f}) {
        // One capture per value, so each duration must produce its own warning.
        engine::LogCapture log;
        sdk.ShowToast("blocks", true, duration);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "toast duration")) << duration;
        EXPECT_FLOAT_EQ(toast()->Duration, BrisolSdkToast::kDefaultDuration) << duration;
        Frames(100);  // 1 s, the scale-in and the fade-out
        EXPECT_FALSE(toast()->IsShow) << duration;
        // A toast that never ended would go on blocking touches, which is why the loop shows
        // blocking ones. The same overlay is reused by the next round.
        EXPECT_FALSE(toast()->group->blocksRaycasts) << duration;
    }
}

}  // namespace
}  // namespace platformtest
