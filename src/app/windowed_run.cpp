#include "app/windowed_run.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/app_lifecycle.h"
#include "app/autoplay_finger.h"
#include "app/level_session.h"
#include "app/player_controls.h"
#include "app/png_file.h"
#include "app/timed_render_device.h"
#include "core/data_manager.h"
#include "core/save_keys.h"
#include "engine/log/log.h"
#include "game/level/game_manager.h"
#include "game/level/level_hud.h"

#if defined(TEMPOLANE_HAS_SDL) && defined(TEMPOLANE_HAS_GLES)
#include "engine/gles/gles_device.h"
#include "engine/sdl/sdl_audio_backend.h"
#include "engine/sdl/sdl_window.h"
#define TEMPOLANE_WINDOWED 1
#endif

namespace tempolane {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The frame log: frame, logic, render and present time in milliseconds, and
// draw calls. Render is the device's submission; a software renderer does
// most of its work at the swap, which present covers.
class FrameLog {
  public:
    explicit FrameLog(const std::filesystem::path& file) {
        if (file.empty()) return;
        out_.open(file, std::ios::trunc);
        if (!out_) engine::Log::Warning("the frame log " + file.string() + " cannot be written");
    }
    void Write(double frame, double logic, double render, double present, int drawCalls) {
        if (!out_) return;
        char line[160];
        std::snprintf(line, sizeof line,
                      "frame_ms=%.3f logic_ms=%.3f render_ms=%.3f present_ms=%.3f draw_calls=%d\n",
                      frame * 1e3, logic * 1e3, render * 1e3, present * 1e3, drawCalls);
        out_ << line;
    }

  private:
    std::ofstream out_;
};

#ifdef TEMPOLANE_WINDOWED

constexpr float kScreenshotOvertime = 60.0f;

struct Platform {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderDevice> device;
};

std::optional<Platform> OpenPlatform(const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    Platform platform;
    platform.window = engine::OpenSdlWindow({.vsync = !screenshot, .allowOffscreen = screenshot});
    if (!platform.window) return std::nullopt;
    engine::GlesOptions look;
    look.samples = options.multisampling ? 4 : 1;
    look.glow = options.glow;
    platform.device = engine::CreateGlesDevice(platform.window->drawableSize(), std::move(look));
    if (!platform.device) return std::nullopt;
    return platform;
}

// The drawable's pixels set the canvas: the device's screen (UI scaling, touches) and the renderer.
void FollowDrawable(engine::Window& window, engine::Engine& engine) {
    const engine::ScreenSize size = window.drawableSize();
    if (size.width <= 0 || size.height <= 0) return;
    const engine::Vec2 pixels{static_cast<float>(size.width), static_cast<float>(size.height)};
    if (size != engine.renderer().screenSize()) engine.renderer().Resize(size);
    if (pixels != engine.device().screenSize()) engine.device().SetScreenSize(pixels);
}

bool WriteScreenshot(engine::RenderDevice& device, const std::filesystem::path& file) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!device.ReadPixels(rgba, width, height)) {
        engine::Log::Error("no frame to write to " + file.string());
        return false;
    }
    if (!WritePng(file, rgba, width, height)) {
        engine::Log::Error("the screenshot " + file.string() + " cannot be written");
        return false;
    }
    engine::Log::Info("screenshot " + file.string() + " (" + std::to_string(width) + "x" +
                      std::to_string(height) + ")");
    return true;
}

class WindowedRun {
  public:
    WindowedRun(const Options& options, Platform platform)
        : options_(options), window_(std::move(platform.window)) {
        auto timed = std::make_unique<TimedRenderDevice>(std::move(platform.device));
        timed_ = timed.get();
        config_.renderDevice = std::move(timed);
        // A screenshot is silent: the null backend's clock keeps its picture repeatable.
        if (options_.screenshot.empty()) config_.audioBackend = engine::OpenSdlAudio();
    }

    int Run(const RunPaths& paths) {
        const bool screenshot = !options_.screenshot.empty();
        config_.assetsDir = paths.assets;
        config_.dataDir = paths.data;
        config_.seed = options_.seed;
        if (screenshot) config_.fixedStep = step_ = 1.0f / static_cast<float>(options_.fps);
        LevelSession::Opened opened = LevelSession::Open(
            std::move(config_),
            {static_cast<int>(options_.song), static_cast<int>(options_.car), screenshot},
            [this](engine::Engine& engine) { FollowDrawable(*window_, engine); });
        if (!opened.session) {
            std::cerr << "tempolane: " << opened.error << "\n";
            return 3;
        }
        session_ = std::move(opened.session);
        if (options_.latencyMs) {
            DataManager::Instance().SetData(keys::kLatencyMs, *options_.latencyMs);
            DataManager::Instance().SaveData();
        }
        InstallControls(screenshot);
        window_->OnLifecycle([this, screenshot](engine::Lifecycle event) {
            if (event == engine::Lifecycle::Quit) quitSeen_ = true;
            OnAppLifecycle(event, !screenshot);
        });
        int code = Loop(screenshot);
        if (!quitSeen_) OnAppLifecycle(engine::Lifecycle::Quit);
        // The device's GL objects go while the window's context still exists.
        session_.reset();
        return code;
    }

  private:
    void InstallControls(bool screenshot) {
        engine::Engine& engine = session_->engine();
        controls_ = std::make_shared<PlayerControls>(keys_, engine.device());
        if (options_.autoplay != AutoplayMode::Off) {
            finger_ = MakeAutoplayFinger(options_.autoplay == AutoplayMode::Reckless);
            finger_->SetStep(step_ > 0.0f ? step_ : 1.0f / 60.0f);
            engine.input().AddSource(finger_);
        } else {
            engine.input().AddSource(controls_);
            if (screenshot) controls_->StartWhenReady();
        }
        InstallPauseStandIn(controls_);
        if (!screenshot) {
            InstallResultStandIn(controls_);
            return;
        }
        LevelScreens::Instance().showResult = [this](bool, int, int, int, int) { over_ = true; };
    }

    bool ScreenshotDue() const {
        const GameManager* level = session_->level();
        return level && level->startTime >= static_cast<float>(options_.at);
    }

    int Loop(bool screenshot) {
        engine::Engine& engine = session_->engine();
        FrameLog log(options_.fpsLog);
        const uint64_t screenshotLimit =
            session_->frames() +
            static_cast<uint64_t>((options_.at + kScreenshotOvertime) * options_.fps);
        uint64_t frames = 0;
        Clock::time_point last = Clock::now();
        while (window_->Pump(engine.input(), keys_)) {
            if (window_->paused()) {
                last = Clock::now();
                continue;
            }
            FollowDrawable(*window_, engine);
            keys_.BeginFrame();
            const Clock::time_point start = Clock::now();
            const float wall = static_cast<float>(Seconds(start - last));
            last = start;
            if (finger_ && step_ == 0.0f) finger_->SetStep(std::min(wall, engine::Time::kMaxFrame));
            session_->Step(wall);
            const double stepSeconds = Seconds(Clock::now() - start);
            const double drawSeconds = timed_->TakeDrawSeconds();
            if (screenshot && ScreenshotDue())
                return WriteScreenshot(*timed_, options_.screenshot) ? 0 : 3;
            if (screenshot && (over_ || session_->frames() > screenshotLimit)) {
                std::cerr << "tempolane: the level ended before its clock reached " << options_.at
                          << " s\n";
                return 3;
            }
            if (engine.quitRequested()) break;
            window_->SetTargetFrameRate(screenshot ? 0 : engine.time().targetFrameRate());
            const Clock::time_point presentStart = Clock::now();
            window_->Present();
            log.Write(wall, stepSeconds - drawSeconds, drawSeconds,
                      Seconds(Clock::now() - presentStart), timed_->lastFrameStats().drawCalls);
            if (options_.frames && ++frames >= *options_.frames) break;
        }
        return 0;
    }

    const Options& options_;
    std::unique_ptr<engine::Window> window_;
    engine::EngineConfig config_;
    TimedRenderDevice* timed_ = nullptr;
    std::unique_ptr<LevelSession> session_;
    engine::KeyInput keys_;
    std::shared_ptr<PlayerControls> controls_;
    std::shared_ptr<AutoplayFinger> finger_;
    float step_ = 0.0f;
    bool over_ = false;
    bool quitSeen_ = false;
};

#endif

}  // namespace

std::optional<int> RunWindowed(const Options& options, const RunPaths& paths) {
#ifdef TEMPOLANE_WINDOWED
    std::optional<Platform> platform = OpenPlatform(options);
    if (!platform) return std::nullopt;
    WindowedRun run(options, std::move(*platform));
    return run.Run(paths);
#else
    (void)options, (void)paths;
    return std::nullopt;
#endif
}

}  // namespace tempolane
