#include "app/level_session.h"

#include "core/asset_manager.h"
#include "core/game_services.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "core/global.h"
#include "game/level/game_manager.h"
#include "game/level/level_components.h"
#include "meta/car/car_manager.h"
#include "meta/music/music_manager.h"
#include "platform/brisol_sdk.h"
#include "ui/framework/ui_manager.h"
#include "ui/framework/view_components.h"
#include "ui/views/game_view.h"

namespace tempolane {

namespace {

constexpr const char* kLevelScene = "Assets/Prefabs/Level/LevelScene.prefab";
// Bounds each wait of the set-up separately, not the set-up as a whole.
constexpr int kSetUpFrameLimit = 3000;

}  // namespace

void BuildGameScene(engine::Scene& scene) {
    AddGameServices(scene);
    engine::GameObject* uiRoot = scene.CreateObject("UIRoot");
    // Every screen lives in a 9:16 column, the reference canvas fitted to the
    // window and centred, running the window's whole height; the world behind
    // it fills the window. The column clips, so what slides out of it (the
    // back button, the top bar before play) is gone on a wide window too.
    uiRoot->AddComponent<engine::Canvas>()->screenMatchMode = engine::ScreenMatchMode::Expand;
    engine::GameObject* manager = scene.CreateObject("UIManager", uiRoot);
    auto* rect = manager->AddComponent<engine::RectTransform>();
    rect->anchorMin = {0.5f, 0.0f};
    rect->anchorMax = {0.5f, 1.0f};
    rect->sizeDelta = {engine::Canvas::kReferenceResolution.x, 0.0f};
    manager->AddComponent<engine::RectMask>();
    manager->AddComponent<UIManager>();
}

namespace {

// Song 0 asks for the song the order opens with, as a first run plays it.
int FirstOfTheSongOrder() {
    // Falls back from the song order to the first song of the list, and to id 1 when both are
    // empty.
    const std::vector<int>& order = Global::Instance().songSort;
    if (!order.empty()) return order.front();
    const auto& list = MusicManager::Instance().GetMusicList();
    return list.empty() ? 1 : list.front().id;
}

}  // namespace

std::vector<int> LevelSession::ShippedSongs() const {
    std::vector<int> ids;
    for (const MusicData& song : MusicManager::Instance().GetMusicList())
        if (song.HasChart() && song.area != address::kImportedArea) ids.push_back(song.id);
    return ids;
}

LevelSession::LevelSession(engine::EngineConfig config, const Choice& choice)
    : choice_(choice), game_(std::make_unique<GameInstance>(std::move(config))) {}

LevelSession::~LevelSession() = default;

LevelSession::Opened LevelSession::Open(engine::EngineConfig config, const Choice& choice,
                                        const std::function<void(engine::Engine&)>& prepare) {
    Opened opened;
    // Plain new, because the constructor is private and std::make_unique could not call it.
    opened.session.reset(new LevelSession(std::move(config), choice));
    if (prepare) prepare(opened.session->engine());
    opened.error = opened.session->SetUp();
    // A failed set-up destroys the session, so the caller gets either a session or an error text,
    // not both.
    if (!opened.error.empty()) opened.session.reset();
    return opened;
}

GameManager* LevelSession::level() const {
    return GameManager::instance();
}

void LevelSession::Step(float wallSeconds) {
    // Waiting before the frame, not after it, lets the frame start with its pending loads
    // finished.
    if (choice_.waitForLoads) engine().assets().WaitIdle();
    engine().Step(wallSeconds);
    ++frames_;
}

// Set-up waits for every load it asked for, even when play does not: set-up
// frames are quick, and without the wait they could all pass before a song
// has loaded.
template <typename Done>
bool LevelSession::RunUntil(Done done) {
    // The condition is tested before each frame, so one that already holds costs no frame. It is
    // asked once more after the loop, so that a condition met by the very last frame still counts.
    for (int i = 0; i < kSetUpFrameLimit && !done(); ++i) {
        engine().assets().WaitIdle();
        Step();
    }
    return done();
}

std::string LevelSession::SetUp() {
    engine::Engine& engine = game_->engine();
    RegisterViewComponents(engine.components());
    RegisterLevelComponents(engine.components());
    BuildGameScene(engine.scene());
    BrisolSdk::Instance();

    int catalogs = 0;
    MusicManager::Instance().Init([&catalogs] { ++catalogs; });
    CarManager::Instance().Init([&catalogs] { ++catalogs; });
    if (!RunUntil([&catalogs] { return catalogs == 2; }))
        return "the song and car lists did not load";
    if (choice_.song == 0) choice_.song = FirstOfTheSongOrder();
    MusicData* song = MusicManager::Instance().GetMusicData(choice_.song);
    if (!song || !song->HasChart()) return "unknown song " + std::to_string(choice_.song);
    if (!CarManager::Instance().GetCarData(choice_.car))
        return "unknown car " + std::to_string(choice_.car);

    std::shared_ptr<const engine::Template> levelScene;
    bool sceneLoaded = false;
    engine.assets().LoadTemplate(kLevelScene, [&](std::shared_ptr<const engine::Template> t) {
        levelScene = std::move(t);
        sceneLoaded = true;
    });
    if (!RunUntil([&sceneLoaded] { return sceneLoaded; }) || !levelScene)
        return std::string("the level scene ") + kLevelScene + " did not load";
    levelScene->Instantiate(engine);
    // The device readies its shaders while the workers decode the level's
    // images and read the song.
    engine.renderer().Prepare();

    Global& global = Global::Instance();
    global.musicId = choice_.song;
    global.selectCarId = choice_.car;
    global.guideId = 1;  // a returning player: the HUD shows its buttons

    bool audio = false;
    MusicManager::Instance().PreloadMusic(choice_.song, [&audio](bool) { audio = true; });
    RunUntil([&audio] { return audio; });
    UIManager::instance()->ShowUI<GameView>([](GameView* view) { view->Reset(true); });
    if (!RunUntil([] { return GameManager::instance() != nullptr; }))
        return "the level controller is missing from the level scene";
    return "";
}

}  // namespace tempolane
