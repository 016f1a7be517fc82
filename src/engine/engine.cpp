#include "engine/engine.h"

#include <chrono>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/physics/collider.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine* Engine::Current() {
    return g_current;
}

Engine::Engine(EngineConfig config) : previous_(g_current), random_(config.seed) {
    g_current = this;
    time_.SetFixedStep(config.fixedStep);
    RegisterAudioComponents(components_);
    RegisterPhysicsComponents(components_);
    RegisterRenderComponents(components_);
    RegisterUiComponents(components_);
    renderBackend_ = config.renderBackend ? std::move(config.renderBackend)
                                          : std::make_unique<NullRenderBackend>();
    audioBackend_ =
        config.audioBackend ? std::move(config.audioBackend) : std::make_unique<NullAudioBackend>();
    http_ = std::make_unique<HttpClient>(mainThread_);
    assets_ = std::make_unique<AssetCatalog>(config.assetsDir, mainThread_, config.assetWorkers);
    prefs_ = std::make_unique<Preferences>(config.dataDir.empty() ? std::filesystem::path{}
                                                                  : config.dataDir / "prefs.json");
    device_ = std::make_unique<Device>(prefs_.get());
    input_ = std::make_unique<TouchInput>();
    physics_ = std::make_unique<PhysicsWorld>();
    tweens_ = std::make_unique<TweenManager>();
    scene_ = std::make_unique<Scene>(this);
}

Engine::~Engine() {
    scene_->Clear();
    scene_.reset();
    // Workers may still post; stop them before the queue goes.
    http_.reset();
    assets_.reset();
    g_current = previous_;
}

void Engine::Step(float wallSeconds) {
    time_.BeginFrame(wallSeconds);
    float dt = time_.deltaTime();
    mainThread_.Drain();
    input_->BeginFrame(time_.unscaledTime());
    physics_->Step();
    scene_->Update(dt);
    tasks_.Update(dt);
    tweens_->Update(dt, time_.unscaledDeltaTime());
    scene_->LateUpdate(dt);
    audioBackend_->Update(dt);
    renderBackend_->Render(*scene_, renderSettings_);
    scene_->FlushDestroyed();
}

uint64_t Engine::Run(uint64_t frames) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    uint64_t ran = 0;
    while (ran < frames && !quitRequested_) {
        auto now = Clock::now();
        Step(std::chrono::duration<float>(now - last).count());
        last = now;
        ++ran;
    }
    return ran;
}

}  // namespace engine
