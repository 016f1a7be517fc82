/*
 * Starts the game from its main scene and drives it frame by frame. Open builds the engine and
 * context, lets the caller adjust the engine, then runs set-up, which loads and instantiates the
 * scene and needs its Main component to be there. After that the caller advances with Step or
 * RunUntil and asks which views are on screen.
 */
#include "app/main_session.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "game/level/level_components.h"
#include "ui/boot/main.h"
#include "ui/framework/layer.h"
#include "ui/framework/ui_manager.h"
#include "ui/framework/view_components.h"

namespace tempolane {

namespace {

constexpr int kTemplateFrameLimit = 600;

}  // namespace

MainSession::MainSession(engine::EngineConfig config, const Choice& choice)
    : choice_(choice), game_(std::make_unique<GameInstance>(std::move(config))) {}

MainSession::~MainSession() = default;

MainSession::Opened MainSession::Open(engine::EngineConfig config, const Choice& choice,
                                      const std::function<void(engine::Engine&)>& prepare) {
    Opened opened;
    opened.session.reset(new MainSession(std::move(config), choice));
    if (prepare) prepare(opened.session->engine());
    opened.error = opened.session->SetUp();
    // On a failed set-up the caller gets a null session along with the error text.
    if (!opened.error.empty()) opened.session.reset();
    return opened;
}

Main* MainSession::main() const {
    return Main::instance();
}

void MainSession::Step(float wallSeconds) {
    if (choice_.waitForLoads) engine().assets().WaitIdle();
    engine().Step(wallSeconds);
    ++frames_;
}

bool MainSession::RunUntil(const std::function<bool()>& done, int limit) {
    // The condition is tested before each frame, so one that already holds runs none; the test
    // after the loop counts a condition met by the last frame.
    for (int i = 0; i < limit && !done(); ++i) Step();
    return done();
}

std::string MainSession::SetUp() {
    engine::Engine& engine = game_->engine();
    RegisterViewComponents(engine.components());
    RegisterLevelComponents(engine.components());
    std::shared_ptr<const engine::Template> scene;
    bool arrived = false;
    engine.assets().LoadTemplate(kMainScene, [&](std::shared_ptr<const engine::Template> t) {
        scene = std::move(t);
        arrived = true;
    });
    // The device readies its shaders while the worker reads the scene.
    engine.renderer().Prepare();
    // These frames go straight to the engine: they wait for loads even when waitForLoads is off,
    // and frames_ does not count them.
    for (int i = 0; i < kTemplateFrameLimit && !arrived; ++i) {
        engine.assets().WaitIdle();
        engine.Step();
    }
    // A null scene covers both a load that delivered nothing and one that never arrived within the
    // limit.
    if (!scene) return std::string("the main scene ") + kMainScene + " did not load";
    scene->Instantiate(engine);
    Main* boot = Main::instance();
    if (!boot) return std::string("the main scene ") + kMainScene + " has no Main component";
    if (choice_.probeAddress) boot->probeAddress = choice_.probeAddress;
    return "";
}

std::vector<std::string> MainSession::ShownViews() const {
    std::vector<std::string> shown;
    UIManager* ui = UIManager::instance();
    if (!ui) return shown;
    // Names come out in layer order, then child order; inactive views are left out.
    for (int layer = 0; layer < kLayerCount; ++layer) {
        engine::GameObject* node = ui->LayerNode(static_cast<Layer>(layer));
        for (size_t i = 0; i < node->childCount(); ++i) {
            engine::GameObject* child = node->child(i);
            auto* view = child->GetComponent<ViewBase>();
            if (view && child->activeInHierarchy()) shown.push_back(view->viewName());
        }
    }
    return shown;
}

bool MainSession::Shows(const std::string& view) const {
    const std::vector<std::string> shown = ShownViews();
    return std::find(shown.begin(), shown.end(), view) != shown.end();
}

}  // namespace tempolane
