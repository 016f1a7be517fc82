// The result, reward, garage and shop screens as the software renderer draws
// them at 540x960 over the level: each puts light text and controls on its
// dark panels. Set TEMPOLANE_SCREEN_SHOTS to a folder to keep the frames (the
// README's pictures of these screens are made this way).

#include <gtest/gtest.h>

#if TEMPOLANE_HAS_GLES && TEMPOLANE_HAS_SDL

#include <cstdlib>
#include <functional>
#include <string>

#include "app/level_session.h"
#include "app/png_file.h"
#include "core/data_manager.h"
#include "core/global.h"
#include "core/language_manager.h"
#include "core/save_keys.h"
#include "engine/gles/gles_device.h"
#include "engine/sdl/sdl_window.h"
#include "meta/car/car_manager.h"
#include "meta/reward/reward_roll.h"
#include "meta/shop/shop_manager.h"
#include "support/virtual_display.h"
#include "ui/framework/ui_manager.h"
#include "ui/views/car_view.h"
#include "ui/views/game_over_view.h"
#include "ui/views/game_view.h"
#include "ui/views/new_car_tips_view.h"
#include "ui/views/reward_view.h"
#include "ui/views/shop_view.h"

namespace {

using tempolane::UIManager;

struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    // The share of pixels whose mean channel is within [lo, hi].
    double Share(int lo, int hi) const {
        size_t count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const int mean = (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3;
            if (mean >= lo && mean <= hi) ++count;
        }
        return rgba.empty() ? 0.0 : static_cast<double>(count) / static_cast<double>(rgba.size() / 4);
    }
};

class ScreensLook : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tempolane::test::VirtualDisplay::Ensure()) GTEST_SKIP() << "no Xvfb to draw in";
        window_ = Window();
        if (!window_) GTEST_SKIP() << "no SDL window with an OpenGL ES 3 context";
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = 1.0f / 60.0f;
        config.renderDevice = engine::CreateGlesDevice(window_->drawableSize());
        ASSERT_NE(config.renderDevice, nullptr);
        // The canvas follows the window's pixels, as the windowed run makes it.
        const engine::ScreenSize size = window_->drawableSize();
        auto opened = tempolane::LevelSession::Open(
            std::move(config), {.song = 1, .car = 1}, [size](engine::Engine& engine) {
                engine.renderer().Resize(size);
                engine.device().SetScreenSize(
                    {static_cast<float>(size.width), static_cast<float>(size.height)});
            });
        ASSERT_NE(opened.session, nullptr) << opened.error;
        session_ = std::move(opened.session);
        int loaded = 0;
        tempolane::ShopManager::Instance().Init([&loaded] { ++loaded; });
        tempolane::LanguageManager::Instance().Init([&loaded] { ++loaded; });
        for (int i = 0; i < 100 && loaded < 2; ++i) session_->Step();
        ASSERT_EQ(loaded, 2);
        tempolane::Global::Instance().guideId = 6;
    }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) session_->Step();
    }

    Frame Draw(const char* name) {
        session_->Step();
        Frame frame;
        EXPECT_TRUE(session_->engine().renderer().ReadPixels(frame.rgba, frame.width, frame.height));
        if (const char* keep = std::getenv("TEMPOLANE_SCREEN_SHOTS")) {
            std::string reason;
            EXPECT_TRUE(tempolane::WritePng(std::filesystem::path(keep) / ("screen_" + std::string(name) + ".png"),
                                            frame.rgba, frame.width, frame.height, reason))
                << reason;
        }
        return frame;
    }

    // Light text and controls on dark panels: some of the frame is near white,
    // more of it dark, and neither fills it.
    static void ExpectReadable(const Frame& frame, const char* name) {
        const double light = frame.Share(200, 255);
        const double dark = frame.Share(0, 60);
        EXPECT_GT(light, 0.001) << name << ": no light text or controls";
        EXPECT_LT(light, 0.5) << name << ": washed out";
        EXPECT_GT(dark, 0.3) << name << ": no dark panels";
    }

    static engine::Window* Window() {
        static engine::Window* window =
            engine::OpenSdlWindow({.width = 540, .height = 960, .vsync = false, .hidden = true}).release();
        return window;
    }

    UIManager& ui() { return *UIManager::instance(); }

    engine::Window* window_ = nullptr;
    std::unique_ptr<tempolane::LevelSession> session_;
};

TEST_F(ScreensLook, ResultRewardGarageAndShopPutLightTextOnDarkPanels) {
    tempolane::DataManager::Instance().SetData(tempolane::keys::kBoxProgress, 0.75f);
    tempolane::CarManager::Instance().AddCard(2, 10);
    ui().ShowUI<tempolane::GameOverView>(
        [](tempolane::GameOverView* view) { view->Init(true, 39015, 115, 120, 140); });
    Run(1.2f);
    ExpectReadable(Draw("result"), "result");
    // The fourth win's box: it opens on a tap and lays its cards out.
    Run(1.5f);
    auto* reward = ui().FindUI<tempolane::RewardView>();
    ASSERT_NE(reward, nullptr);
    reward->OnTouch();
    Run(2.0f);
    ExpectReadable(Draw("reward"), "reward");
    reward->OnTouch();
    Run(0.5f);
    // Car 2's cards are complete: the popup points to it, and the garage pulses its tile.
    auto* newCar = ui().FindUI<tempolane::NewCarTipsView>();
    ASSERT_NE(newCar, nullptr);
    EXPECT_EQ(newCar->carId, 2);
    newCar->OnClose();
    ui().HideUI<tempolane::GameOverView>(nullptr, false);
    ui().HideUI<tempolane::GameView>(nullptr, false);
    ui().ShowUI<tempolane::CarView>();
    Run(1.5f);
    ExpectReadable(Draw("garage"), "garage");
    ui().HideUI<tempolane::CarView>(nullptr, false);
    ui().ShowUI<tempolane::ShopView>();
    Run(1.5f);
    ExpectReadable(Draw("shop"), "shop");
}

}  // namespace

#endif
