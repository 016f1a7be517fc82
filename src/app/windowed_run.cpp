/*
 * Plays the game in an SDL window drawn with GLES. OpenPlatform makes the window and the device,
 * and WindowedRun takes them through Begin, then Frame until it gives an exit code, then End; a
 * native build loops over Frame, the browser calls it back. A screenshot run plays one
 * LevelSession with a fixed step, other runs a MainSession in measured time. Code 2 means the
 * script could not be read, 3 that the game, the frame log or the screenshot failed.
 */
#include "app/windowed_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "app/app_lifecycle.h"
#include "app/autoplay_finger.h"
#include "app/level_session.h"
#include "app/main_session.h"
#include "app/script_runner.h"
#include "app/app.h"
#include "app/player_controls.h"
#include "app/png_file.h"
#include "app/run_settings.h"
#include "app/song_drop.h"
#include "app/timed_render_device.h"
#include "engine/fs/regular_file.h"
#include "engine/log/log.h"
#include "game/level/game_manager.h"
#include "game/level/level_hud.h"

#if defined(TEMPOLANE_HAS_SDL) && defined(TEMPOLANE_HAS_GLES)
#include "engine/gles/gles_device.h"
#include "engine/sdl/sdl_audio_backend.h"
#include "engine/sdl/sdl_window.h"
// The window needs both SDL and GLES; without either, RunWindowed has nothing to open and returns
// nullopt.
#define TEMPOLANE_WINDOWED 1
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tempolane {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The frame log: frame, logic, render and present time in milliseconds, and
// draw calls. Render is the device's submission; a software renderer does
// most of its work at the swap, which present covers. Lines are written in batches; a file that cannot be opened or written fails
// the run, which says so when it ends.
class FrameLog {
  public:
    // An empty path leaves the descriptor at -1 and error_ empty, which the other methods read as
    // no log asked for.
    explicit FrameLog(const std::filesystem::path& file)
        : file_(file), fd_(file.empty() ? -1 : engine::OpenRegularForWrite(file, error_)) {}

    // Times come in seconds and are written in milliseconds: 0.0167 becomes 16.700. After a failed
    // write the descriptor is closed, and further lines are dropped here.
    void Write(double frame, double logic, double render, double present, int drawCalls) {
        if (fd_.get() < 0) return;
        char line[160];
        std::snprintf(line, sizeof line,
                      "frame_ms=%.3f logic_ms=%.3f render_ms=%.3f present_ms=%.3f draw_calls=%d\n",
                      frame * 1e3, logic * 1e3, render * 1e3, present * 1e3, drawCalls);
        pending_ += line;
        if (pending_.size() >= kBatchBytes) Flush();
    }

    // True while lines can be written, or when no log was asked for.
    bool open() const { return file_.empty() || fd_.get() >= 0; }

    // Writes what is left and closes; false (with a message on stderr) when
    // the log could not be written whole.
    bool Finish() {
        if (file_.empty()) return true;
        if (fd_.get() >= 0) {
            Flush();
            // Flush may just have closed the descriptor, hence the second test. Close is checked
            // too, since a delayed write error can show up only there.
            if (fd_.get() >= 0 && fd_.Close() != 0) error_ = std::strerror(errno);
        }
        if (error_.empty()) return true;
        std::cerr << "tempolane: the frame log " << file_.string() << " cannot be written ("
                  << error_ << ")\n";
        return false;
    }

  private:
    static constexpr size_t kBatchBytes = 64 * 1024;

    void Flush() {
        if (!engine::WriteAll(fd_.get(), pending_)) {
            // errno is read before Close, which may change it. Closing stops later writes, while
            // error_ stays for Finish to report.
            error_ = std::strerror(errno);
            fd_.Close();
        }
        pending_.clear();
    }

    std::filesystem::path file_;
    std::string error_;  // before fd_: the open sets it
    engine::FileDescriptor fd_;
    std::string pending_;
};

#ifdef TEMPOLANE_WINDOWED

// Seconds of game time a screenshot run may go past the moment asked for before it gives up.
constexpr float kScreenshotOvertime = 60.0f;

// Members are destroyed in reverse order, so the device goes while the window and its context
// still exist.
struct Platform {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::RenderDevice> device;
};

// Nullopt when either part fails; a window already opened closes with the local Platform. A
// screenshot turns vsync off and may do without a visible window.
std::optional<Platform> OpenPlatform(const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    engine::SdlWindowOptions window{.vsync = !screenshot, .allowOffscreen = screenshot};
    if (options.window) {
        window.width = options.window->width;
        window.height = options.window->height;
    }
    Platform platform;
    platform.window = engine::OpenSdlWindow(window);
    if (!platform.window) return std::nullopt;
    engine::GlesOptions look;
    look.antiAliasing = options.antiAliasing;
    look.glow = options.glow;
    platform.device = engine::CreateGlesDevice(platform.window->drawableSize(), std::move(look));
    if (!platform.device) return std::nullopt;
    return platform;
}

// The drawable's pixels set the canvas: the device's screen (UI scaling, touches) and the renderer.
void FollowDrawable(engine::Window& window, engine::Engine& engine) {
    const engine::ScreenSize size = window.drawableSize();
    // An empty drawable is ignored, and the last usable size stays in force.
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
    if (std::string reason; !WritePng(file, rgba, width, height, reason)) {
        std::cerr << "tempolane: the screenshot " << file.string() << " cannot be written ("
                  << reason << ")\n";
        return false;
    }
    engine::Log::Info("screenshot " + file.string() + " (" + std::to_string(width) + "x" +
                      std::to_string(height) + ")");
    return true;
}

// One run from set-up to exit code. Begin comes first; if it returns a code, the run is finished
// and End must not be called, since log_ may not exist yet or End has already run. The callbacks
// installed here capture `this`, so the object must not move.
class WindowedRun {
  public:
    WindowedRun(const Options& options, Platform platform)
        : options_(options), window_(std::move(platform.window)) {
        auto timed = std::make_unique<TimedRenderDevice>(std::move(platform.device));
        // Ownership passes on through config_ to the session, so this pointer is good only as long
        // as the session lives.
        timed_ = timed.get();
        config_.renderDevice = std::move(timed);
        // A screenshot is silent: the null backend's clock keeps its picture repeatable.
        if (options_.screenshot.empty()) config_.audioBackend = engine::OpenSdlAudio();
    }

    int Run(const RunPaths& paths) {
        if (std::optional<int> failed = Begin(paths)) return *failed;
        std::optional<int> end;
        while (!(end = Frame())) {
        }
        return End(*end);
    }

    // Sets the level up and checks the frame log; a code when the run ends here.
    std::optional<int> Begin(const RunPaths& paths) {
        const bool screenshot = !options_.screenshot.empty();
        config_.assetsDir = paths.assets;
        config_.dataDir = paths.data;
        config_.seed = options_.seed;
        config_.assetMounts = {ImportedSongsMount(options_)};
        if (!options_.script.empty()) {
            std::string error;
            // Read before the game is opened, so a bad script ends the run early.
            auto steps = ReadScript(options_.script, error);
            if (!steps) {
                std::cerr << "tempolane: " << error << "\n";
                return 2;
            }
            script_.emplace(std::move(*steps), [this](const std::filesystem::path& file,
                                                      std::string& why) {
                if (WriteScreenshot(*timed_, file)) return true;
                why = "the frame cannot be written";
                return false;
            });
        }
        if (std::string error = Open(screenshot); !error.empty()) {
            std::cerr << "tempolane: " << error << "\n";
            return 3;
        }
        SaveLatencySetting(options_);
        InstallControls(screenshot);
        window_->OnLifecycle([this, screenshot](engine::Lifecycle event) {
            if (event == engine::Lifecycle::Quit) quitSeen_ = true;
            OnAppLifecycle(event, !screenshot);
        });
        if (!screenshot) {
            songDrop_ = std::make_unique<SongDrop>(engine(), ImportedSongsDir(options_));
            window_->OnFileDropped([this](const std::string& path) { songDrop_->Start(path); });
        }
        log_.emplace(options_.fpsLog);
        if (!log_->open()) return End(3);  // the log says why
        // Counted in frames: a shot at 10 s with 60 frames a second gives up after (10 + 60) * 60
        // = 4200 further frames.
        screenshotLimit_ =
            frames() + static_cast<uint64_t>((options_.at + kScreenshotOvertime) * options_.fps);
        // Taken last, so the first frame's time does not include the loading.
        last_ = Clock::now();
        return std::nullopt;
    }

    // Closes the frame log and the game; the run's exit code.
    int End(int code) {
        // A log that could not be written whole turns a code of 0 into 3; any other code wins over
        // it.
        const bool logged = log_->Finish();
        // The window's callback has already passed on a Quit it saw, so it is sent here only for
        // runs that ended otherwise.
        if (!quitSeen_) OnAppLifecycle(engine::Lifecycle::Quit);
        // The script decides only when nothing else failed. Frame returns 0 for a script that
        // failed as well as for one that passed, and its real code comes from here.
        if (code == 0 && script_) code = ScriptExitCode(*script_, options_.script);
        songDrop_.reset();  // waits for an import in flight, before the engine goes
        // The device's GL objects go while the window's context still exists.
        level_.reset();
        main_.reset();
        return code != 0 ? code : (logged ? 0 : 3);
    }

    // One frame; the exit code once the run is over.
    std::optional<int> Frame() {
        const bool screenshot = !options_.screenshot.empty();
        engine::Engine& engine = this->engine();
        if (!window_->Pump(engine.input(), engine.keys())) return 0;
        if (window_->paused()) {
            // Keeps moving while paused, so the first frame afterwards does not count the pause as
            // elapsed time.
            last_ = Clock::now();
            return std::nullopt;
        }
        FollowDrawable(*window_, engine);
        const Clock::time_point start = Clock::now();
        const float wall = static_cast<float>(Seconds(start - last_));
        last_ = start;
        // step_ is 0 when the run follows measured time; the autoplay finger then needs each
        // frame's own step, capped at kMaxFrame. With a fixed step, InstallControls has set it
        // once.
        if (finger_ && step_ == 0.0f)
            finger_->SetStep(engine::Time::StepOf(std::min(wall, engine::Time::kMaxFrame)));
        // Runs before Step so that the frame sees the script's touches and keys. When the script
        // is over, the frame is not played.
        if (script_ && main_ &&
            script_->BeforeFrame(*main_, engine.keys(), engine.time().unscaledTime()) !=
                ScriptRunner::Status::Running)
            return 0;
        if (songDrop_) songDrop_->Update();
        Step(wall);
        // Covers the script, the song bar and the step, drawing included. The draw time is
        // subtracted for the log: 10 ms in all with 3 ms of drawing gives 7 ms of logic.
        const double stepSeconds = Seconds(Clock::now() - start);
        const double drawSeconds = timed_->TakeDrawSeconds();
        // Asked before the test for the level's end, so a shot that falls due in the very frame
        // the level ends is still written. It is read before Present, while the drawn frame is at
        // hand.
        if (screenshot && ScreenshotDue())
            return WriteScreenshot(*timed_, options_.screenshot) ? 0 : 3;
        if (screenshot && (over_ || frames() > screenshotLimit_)) {
            std::cerr << "tempolane: the level ended before its clock reached " << options_.at
                      << " s\n";
            return 3;
        }
        if (engine.quitRequested()) return 0;
        window_->SetTargetFrameRate(screenshot ? 0 : engine.time().targetFrameRate());
        const Clock::time_point presentStart = Clock::now();
        window_->Present();
        if (frames_ == 0) engine::Log::Info("the first frame is shown");
        log_->Write(wall, stepSeconds - drawSeconds, drawSeconds,
                    Seconds(Clock::now() - presentStart), timed_->lastFrameStats().drawCalls);
        if (options_.frames && ++frames_ >= *options_.frames) return 0;
        return std::nullopt;
    }

  private:
    // A screenshot plays one level as the home screen would start it; every
    // other run boots the game as the player meets it.
    std::string Open(bool screenshot) {
        auto prepare = [this](engine::Engine& engine) {
            FollowDrawable(*window_, engine);
            OpenAnalyticsLog(options_);
            OpenPlatformSim(options_, engine);
        };
        if (screenshot) {
            // Game time then depends on the number of frames and not on the machine's speed: 60
            // frames a second make each step 1/60 s. A step_ above 0 also tells Frame to leave the
            // finger's step alone.
            config_.fixedStep = step_ = 1.0f / static_cast<float>(options_.fps);
            LevelSession::Opened opened = LevelSession::Open(
                std::move(config_),
                {static_cast<int>(options_.song), static_cast<int>(options_.car), true}, prepare);
            level_ = std::move(opened.session);
            return opened.error;
        }
        MainSession::Opened opened =
            MainSession::Open(std::move(config_), {options_.networkProbe, false}, prepare);
        main_ = std::move(opened.session);
        return opened.error;
    }

    // Exactly one session is used per run, so this and the next two methods pick whichever exists.
    // They are valid only after a successful Open and until End resets the sessions.
    engine::Engine& engine() { return level_ ? level_->engine() : main_->engine(); }
    uint64_t frames() const { return level_ ? level_->frames() : main_->frames(); }
    void Step(float wall) {
        if (level_)
            level_->Step(wall);
        else
            main_->Step(wall);
    }

    void InstallControls(bool screenshot) {
        engine::Engine& engine = this->engine();
        controls_ = std::make_shared<PlayerControls>(engine.keys(), engine.device());
        // Autoplay's finger replaces the player's controls as input source; the two are not added
        // together.
        if (options_.autoplay != AutoplayMode::Off) {
            finger_ = MakeAutoplayFinger(options_.autoplay);
            // Without a fixed step, 1/60 s stands in until Frame sets the measured one.
            finger_->SetStep(engine::Time::StepOf(step_ > 0.0f ? step_ : 1.0f / 60.0f));
            engine.input().AddSource(finger_);
        } else {
            engine.input().AddSource(controls_);
            if (screenshot) controls_->StartWhenReady();
        }
        if (!screenshot) return;
        // The level's result comes here instead of to a screen and only marks the level as over,
        // which Frame reads after the step.
        LevelScreens::Instance().showResult = [this](bool, int, int, int, int) { over_ = true; };
    }

    // Measured on the level's own startTime, not on frames or wall time. While there is no level,
    // nothing is due.
    bool ScreenshotDue() const {
        const GameManager* level = level_ ? level_->level() : nullptr;
        return level && level->startTime >= static_cast<float>(options_.at);
    }

    // A reference, so the caller's Options must outlive the run.
    const Options& options_;
    // Declared before config_ and the sessions, so it is destroyed after them even when Begin
    // fails and End never runs.
    std::unique_ptr<engine::Window> window_;
    engine::EngineConfig config_;
    TimedRenderDevice* timed_ = nullptr;
    std::unique_ptr<LevelSession> level_;
    std::unique_ptr<MainSession> main_;
    std::optional<ScriptRunner> script_;
    std::unique_ptr<SongDrop> songDrop_;
    std::shared_ptr<PlayerControls> controls_;
    std::shared_ptr<AutoplayFinger> finger_;
    std::optional<FrameLog> log_;
    Clock::time_point last_;
    uint64_t frames_ = 0;
    uint64_t screenshotLimit_ = 0;
    float step_ = 0.0f;
    bool over_ = false;
    bool quitSeen_ = false;
};

#ifdef __EMSCRIPTEN__

// The browser owns the frame loop: each animation frame runs one frame of the
// run, and main() returns while the page goes on. The run lives until it ends.
struct BrowserRun {
    Options options;  // main()'s own are gone once it returns
    std::unique_ptr<WindowedRun> run;
};
// A global, because emscripten's main loop takes a plain function without an argument.
std::unique_ptr<BrowserRun> g_browserRun;

void BrowserFrame() {
    std::optional<int> end = g_browserRun->run->Frame();
    if (!end) return;
    // The loop is cancelled before the run is torn down, so no further frame can reach a run that
    // is gone.
    emscripten_cancel_main_loop();
    const int code = g_browserRun->run->End(*end);
    engine::Log::Info("the run ended with exit code " + std::to_string(code));
    g_browserRun.reset();
}

int RunInBrowser(const Options& options, Platform platform, const RunPaths& paths) {
    // The options are copied first and the run is built on that copy, because it keeps a reference
    // to them.
    g_browserRun = std::make_unique<BrowserRun>(BrowserRun{options, nullptr});
    g_browserRun->run = std::make_unique<WindowedRun>(g_browserRun->options, std::move(platform));
    if (std::optional<int> failed = g_browserRun->run->Begin(paths)) {
        g_browserRun.reset();
        return *failed;
    }
    // 0 frames a second: on the browser's animation frame.
    emscripten_set_main_loop(BrowserFrame, 0, false);
    // Returned while the run goes on, so 0 says only that it began; BrowserFrame logs the final
    // code.
    return 0;
}

#endif

#endif

}  // namespace

// Nullopt means no window or device could be had, so no run took place; a run that began and
// failed gives its exit code instead.
std::optional<int> RunWindowed(const Options& options, const RunPaths& paths) {
#ifdef TEMPOLANE_WINDOWED
    std::optional<Platform> platform = OpenPlatform(options);
    if (!platform) return std::nullopt;
#ifdef __EMSCRIPTEN__
    return RunInBrowser(options, std::move(*platform), paths);
#else
    WindowedRun run(options, std::move(*platform));
    return run.Run(paths);
#endif
#else
    (void)options, (void)paths;
    return std::nullopt;
#endif
}

}  // namespace tempolane
