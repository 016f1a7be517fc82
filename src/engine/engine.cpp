#include "engine/engine.h"

#include <chrono>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/physics/collider.h"
#include "engine/render/frame_extraction.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_frame.h"

namespace engine {

Engine::Engine(EngineConfig config) : random_(config.seed) {
    time_.SetFixedStep(config.fixedStep);
    RegisterAudioComponents(components_);
    RegisterPhysicsComponents(components_);
    RegisterRenderComponents(components_);
    RegisterUiComponents(components_);
    renderDevice_ =
        config.renderDevice ? std::move(config.renderDevice) : std::make_unique<NullRenderDevice>();
    audioBackend_ =
        config.audioBackend ? std::move(config.audioBackend) : std::make_unique<NullAudioBackend>();
    http_ = std::make_unique<HttpClient>(mainThread_);
    assets_ = std::make_unique<AssetCatalog>(config.assetsDir, mainThread_, config.assetWorkers);
    // Nothing is decoded for a device that never draws a pixel.
    assets_->SetDecodesPixels(renderDevice_->drawsFrames());
    prefs_ = std::make_unique<Preferences>(config.dataDir.empty() ? std::filesystem::path{}
                                                                  : config.dataDir / "prefs.json");
    device_ = std::make_unique<Device>(prefs_.get());
    input_ = std::make_unique<TouchInput>();
    physics_ = std::make_unique<PhysicsWorld>();
    tweens_ = std::make_unique<TweenManager>();
    scene_ = std::make_unique<Scene>();
    ProvideServices();
}

void Engine::ProvideServices() {
    Services& services = scene_->services();
    services.Provide(&time_);
    services.Provide(&wallClock_);
    services.Provide(&random_);
    services.Provide(&tasks_);
    services.Provide(&mainThread_);
    services.Provide(&components_);
    services.Provide(&renderSettings_);
    services.Provide(renderDevice_.get());
    services.Provide(audioBackend_.get());
    services.Provide(http_.get());
    services.Provide(assets_.get());
    services.Provide<AssetResolver>(assets_.get());
    services.Provide(prefs_.get());
    services.Provide(device_.get());
    services.Provide(input_.get());
    services.Provide(&keys_);
    services.Provide(physics_.get());
    services.Provide(tweens_.get());
    // The scene goes before the services, so these connections need no owner of their own.
    scene_->componentDisabled.Connect([this](const Component& c) { tasks_.StopAll(&c); });
    scene_->componentDestroyed.Connect([this](const Component& c) {
        tasks_.StopAll(&c);
        tweens_->KillTweens(&c);
    });
}

Engine::~Engine() {
    // Cleared while every service is alive, since the handlers above reach into tasks_ and
    // tweens_.
    scene_->Clear();
    scene_.reset();
    // Workers may still post; stop them before the queue goes.
    http_.reset();
    assets_.reset();
}

void Engine::Step(float wallSeconds) {
    time_.BeginFrame(wallSeconds);
    float dt = time_.deltaTime();
    mainThread_.Drain();
    // Before the touches: key controls that stand in for a finger read them.
    keys_.BeginFrame();
    input_->BeginFrame(time_.unscaledTime());
    physics_->Step();
    scene_->Update(dt);
    tasks_.Update(dt);
    tweens_->Update(dt, time_.unscaledDeltaTime());
    scene_->LateUpdate(dt);
    // A device plays at its own pace, not at the game clock's trimmed one; the
    // silent backend plays at the same nominal pace.
    audioBackend_->Update(time_.untrimmedDeltaTime());
    Render();
    scene_->FlushDestroyed();
}

void Engine::Render() {
    // A device that draws nothing spares the whole extraction of scene and UI.
    if (!renderDevice_->drawsFrames()) {
        renderDevice_->SkipFrame();
        return;
    }
    ExtractFrame(*scene_, renderSettings_, renderDevice_->screenSize(), frame_);
    uiExtractor_.Extract(*scene_, frame_.ui);
    renderDevice_->Draw(frame_);
}

// Runs at most `frames` steps and returns how many ran. A quit asked for during a step lets that
// step finish.
uint64_t Engine::Run(uint64_t frames) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    uint64_t ran = 0;
    while (ran < frames && !quitRequested_) {
        auto now = Clock::now();
        Step(std::chrono::duration<float>(now - last).count());
        // Taken from before the step, so the time the step itself took counts toward the next one.
        // The first step gets almost zero.
        last = now;
        ++ran;
    }
    return ran;
}

}  // namespace engine
