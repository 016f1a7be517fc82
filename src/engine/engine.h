#pragma once
// The engine context: owns the scene and every engine service, and runs the
// frame loop. One Engine per game run; tests make a fresh one per case.
// Components never include this: the engine fills the scene's service slots
// (scene().Get<PhysicsWorld>(), ...) and they reach what they need there. The
// accessors below are for the app and for tests.
//
// Frame order (Step):
//   1. time advances (fixed step or the wall clock, scaled)
//   2. the main-thread queue is drained (asset loads, HTTP answers)
//   3. the keys, then the touch list are taken for the frame
//   4. physics reports the contacts that started (OnTriggerEnter)
//   5. components: Start for new ones, then Update
//   6. timed tasks that are due
//   7. tweens
//   8. components: LateUpdate
//   9. audio, then the frame is extracted and drawn (unless the device draws nothing)
//  10. deferred destroys are carried out

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/assets/asset_catalog.h"
#include "engine/audio/audio_backend.h"
#include "engine/device/device.h"
#include "engine/input/key_input.h"
#include "engine/input/touch_input.h"
#include "engine/net/http_client.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preferences.h"
#include "engine/render/render_device.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_settings.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene.h"
#include "engine/tasks/tasks.h"
#include "engine/time/main_thread_queue.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "engine/time/wall_clock.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_frame.h"

namespace engine {

struct EngineConfig {
    std::filesystem::path assetsDir = "assets";
    // Where the preferences file lives; empty keeps preferences in memory only.
    std::filesystem::path dataDir;
    std::optional<float> fixedStep;
    uint64_t seed = 1;
    // Worker threads of the asset catalog; 0 loads inside each request (its
    // callback still waits for the next frame), so a headless run is repeatable.
    size_t assetWorkers = AssetCatalog::kDefaultWorkers;
    // Null devices are used when these are left empty.
    std::unique_ptr<RenderDevice> renderDevice;
    std::unique_ptr<AudioBackend> audioBackend;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    WallClock& wallClock() { return wallClock_; }
    Device& device() { return *device_; }
    Random& random() { return random_; }
    TaskScheduler& tasks() { return tasks_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    Scene& scene() { return *scene_; }
    PhysicsWorld& physics() { return *physics_; }
    TweenManager& tweens() { return *tweens_; }
    TouchInput& input() { return *input_; }
    // The platform reports keys and controller buttons here; Step takes them.
    KeyInput& keys() { return keys_; }
    AssetCatalog& assets() { return *assets_; }
    ComponentRegistry& components() { return components_; }
    HttpClient& http() { return *http_; }
    Preferences& prefs() { return *prefs_; }
    RenderSettings& renderSettings() { return renderSettings_; }
    RenderDevice& renderer() { return *renderDevice_; }
    // The frame last handed to the render device (empty while it draws nothing).
    const RenderFrame& renderFrame() const { return frame_; }
    AudioBackend& audio() { return *audioBackend_; }

    // Runs one frame that lasted `wallSeconds` (ignored under a fixed step).
    void Step(float wallSeconds = 0.0f);
    // Runs frames until `frames` have passed or Quit is called; returns the frames run.
    uint64_t Run(uint64_t frames);
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    void ProvideServices();
    void Render();

    Time time_;
    WallClock wallClock_;
    Random random_;
    MainThreadQueue mainThread_;
    TaskScheduler tasks_;
    ComponentRegistry components_;
    RenderSettings renderSettings_;
    std::unique_ptr<RenderDevice> renderDevice_;
    // Refilled every frame, so its lists keep their capacity.
    RenderFrame frame_;
    UiFrameExtractor uiExtractor_;
    std::unique_ptr<AudioBackend> audioBackend_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<AssetCatalog> assets_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<TouchInput> input_;
    KeyInput keys_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<TweenManager> tweens_;
    // Last, so it is torn down first while the services its components use still exist.
    std::unique_ptr<Scene> scene_;
    bool quitRequested_ = false;
};

}  // namespace engine
